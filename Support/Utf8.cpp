#include "Support/Utf8.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <optional>

namespace {

constexpr char32_t replacement = 0xFFFD;

struct Decoded {
    char32_t character;
    std::size_t length;
};

// The well-formed sequence at the start of `text` (the table of
// well-formed byte sequences in the Unicode standard), or none.
std::optional<Decoded> decode(std::string_view text)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const auto continues = [&](std::size_t index, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return index < text.size() && byte(index) >= low && byte(index) <= high;
    };
    if (text.empty())
        return std::nullopt;
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return Decoded{lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF && continues(1))
        return Decoded{char32_t(lead & 0x1F) << 6 | (byte(1) & 0x3F), 2};
    if (lead >= 0xE0 && lead <= 0xEF) {
        // Over-long forms below E0 A0, surrogates from ED A0.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (continues(1, low, high) && continues(2))
            return Decoded{char32_t(lead & 0x0F) << 12 | char32_t(byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
        return std::nullopt;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // Over-long forms below F0 90, past U+10FFFF from F4 90.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (continues(1, low, high) && continues(2) && continues(3))
            return Decoded{char32_t(lead & 0x07) << 18 | char32_t(byte(1) & 0x3F) << 12 | char32_t(byte(2) & 0x3F) << 6 | (byte(3) & 0x3F), 4};
    }
    return std::nullopt;
}

void append(std::string &text, char32_t character)
{
    if (character < 0x80) {
        text.push_back(char(character));
    } else if (character < 0x800) {
        text.push_back(char(0xC0 | character >> 6));
        text.push_back(char(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        text.push_back(char(0xE0 | character >> 12));
        text.push_back(char(0x80 | (character >> 6 & 0x3F)));
        text.push_back(char(0x80 | (character & 0x3F)));
    } else {
        text.push_back(char(0xF0 | character >> 18));
        text.push_back(char(0x80 | (character >> 12 & 0x3F)));
        text.push_back(char(0x80 | (character >> 6 & 0x3F)));
        text.push_back(char(0x80 | (character & 0x3F)));
    }
}

// The C library's Unicode character tables, whatever locale the process
// runs in; none where the system lacks the locale (then only ASCII is
// lowered).
locale_t unicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

char32_t lowerCase(char32_t character)
{
    // Roman numerals and circled letters have lower-case forms but are no
    // letters: g_utf8_strdown keeps them.
    if ((character >= 0x2160 && character <= 0x216F) || (character >= 0x24B6 && character <= 0x24CF))
        return character;
    if (const locale_t locale = unicodeLocale())
        return char32_t(towlower_l(wint_t(character), locale));
    return character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
}

bool isLetter(char32_t character)
{
    const locale_t locale = unicodeLocale();
    return locale ? iswalpha_l(wint_t(character), locale) != 0 : (character | 0x20) >= 'a' && (character | 0x20) <= 'z';
}

} // namespace

std::string Utf8::repaired(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        if (const auto decoded = decode(text)) {
            valid.append(text.substr(0, decoded->length));
            text.remove_prefix(decoded->length);
        } else {
            append(valid, replacement);
            text.remove_prefix(1);
        }
    }
    return valid;
}

std::string Utf8::lowered(std::string_view text)
{
    // Names are ASCII nearly always: then the C library's Unicode tables,
    // a file to load, are not needed.
    if (std::all_of(text.begin(), text.end(), [](char character) { return static_cast<unsigned char>(character) < 0x80; })) {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char character) { return character >= 'A' && character <= 'Z' ? char(character + ('a' - 'A')) : character; });
        return lower;
    }
    constexpr char32_t capitalSigma = 0x03A3;
    std::string lower;
    lower.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = decode(text);
        if (!decoded) {
            lower.push_back(text.front());
            text.remove_prefix(1);
            continue;
        }
        text.remove_prefix(decoded->length);
        if (decoded->character == 0x0130) {
            lower.append("i\xCC\x87");
        } else if (decoded->character == capitalSigma) {
            const auto next = decode(text);
            append(lower, next && isLetter(next->character) ? 0x03C3 : 0x03C2);
        } else {
            append(lower, lowerCase(decoded->character));
        }
    }
    return lower;
}
