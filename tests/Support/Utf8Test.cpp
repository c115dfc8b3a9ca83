#include "Support/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string replacement = "\xEF\xBF\xBD";

std::string replaced(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text += replacement;
    return text;
}

} // namespace

// What the session bus would refuse becomes U+FFFD, one for each byte that
// starts no well-formed sequence, as GLib's g_utf8_make_valid gives it;
// everything well-formed, noncharacters included, stays.
TEST(Utf8, RepairedReplacesEachByteThatStartsNoWellFormedSequence)
{
    struct Case {
        const char *name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"Ascii", "Build pronto", "Build pronto"},
        {"EveryLength", "é ✓ \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF", "é ✓ \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF"},
        {"Noncharacter", "\xEF\xBF\xBE", "\xEF\xBF\xBE"},
        {"OverlongTwoBytes", "\xC0\xAF" "a", replaced(2) + "a"},
        {"OverlongThreeBytes", "\xE0\x80\xAF", replaced(3)},
        {"OverlongFourBytes", "\xF0\x80\x80\xAF", replaced(4)},
        {"HighSurrogate", "\xED\xA0\x80", replaced(3)},
        {"LowSurrogate", "x\xED\xBF\xBFy", "x" + replaced(3) + "y"},
        {"PastTheLastCharacter", "\xF4\x90\x80\x80", replaced(4)},
        {"LeadByteBeyondF4", "\xF5\x80\x80\x80", replaced(4)},
        {"TruncatedAtTheEnd", "caf\xC3", "caf" + replacement},
        {"TruncatedBeforeAnotherCharacter", "a\xE2\x82" "b", "a" + replaced(2) + "b"},
        {"TruncatedFourBytes", "\xF0\x9F\x8E", replaced(3)},
        {"LoneContinuation", "\x80", replacement},
        {"ByteNeverInUtf8", "\xFF\xFE", replaced(2)},
        {"Empty", "", ""},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(Utf8::repaired(testCase.text), testCase.expected) << testCase.name;
}

// Program names are matched in lower case, as GLib's g_utf8_strdown gives
// them in the C locale.
TEST(Utf8, LoweredLowersLettersAsTheDesktopDoes)
{
    struct Case {
        const char *name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"Ascii", "Firefox-ESR", "firefox-esr"},
        {"Latin", "ÄÖÜ Ç", "äöü ç"},
        {"Cyrillic", "ТЕЛЕГРАМ", "телеграм"},
        {"TitleCase", "ǅ", "ǆ"},
        {"DottedCapitalI", "İx", "i\xCC\x87x"},
        {"SigmaBeforeALetter", "ΣΑ", "σα"},
        {"SigmaAtTheEnd", "ΑΣ", "ας"},
        {"SigmaBeforeANonLetter", "Σ1 Σ-", "ς1 ς-"},
        // Letter-like symbols with lower-case forms that are no letters.
        {"RomanNumeral", "Ⅻ", "Ⅻ"},
        {"CircledLetter", "Ⓐ", "Ⓐ"},
        {"InvalidBytesKept", "A\xFF" "B\xC3", "a\xFF" "b\xC3"},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(Utf8::lowered(testCase.text), testCase.expected) << testCase.name;
}
