#include "Platform/Linux/KeyFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// Files as GLib's key-file parser reads them: whether it is a key file at
// all, and Exec and NoDisplay of its [Desktop Entry].
TEST(KeyFile, ReadsFilesAsTheDesktopDoes)
{
    struct Case {
        const char *name;
        std::string text;
        bool parses;
        std::string exec;
        bool noDisplay;
    };
    const Case cases[] = {
        {"Plain", "[Desktop Entry]\nExec=foo bar\n", true, "foo bar", false},
        {"BlanksAroundKeyAndBeforeValue", "[Desktop Entry]\n  Exec =   foo  \n", true, "foo  ", false},
        {"KnownEscapes", "[Desktop Entry]\nExec=a\\sb\\tc\\\\d\n", true, "a b\tc\\d", false},
        {"UnknownEscapeKept", "[Desktop Entry]\nExec=foo\\x bar\\;\n", true, "foo\\x bar\\;", false},
        {"BackslashAtTheEndDropped", "[Desktop Entry]\nExec=foo\\\n", true, "foo", false},
        {"ValueNotUtf8", "[Desktop Entry]\nExec=caf\xC3\n", true, "", false},
        {"CommentNotUtf8", "# caf\xC3\n[Desktop Entry]\nExec=x\n", true, "x", false},
        {"LaterKeyWins", "[Desktop Entry]\nExec=x\nExec=y\n", true, "y", false},
        {"GroupsOfOneNameMerge", "[Desktop Entry]\nExec=x\n[Other]\nA=b\n[Desktop Entry]\nExec=z\nNoDisplay=true\n", true, "z", true},
        {"CarriageReturns", "[Desktop Entry]\r\nExec=x\r\nNoDisplay=true\r\n", true, "x", true},
        {"IndentedGroup", "\t[Desktop Entry]  \nExec=x", true, "x", false},
        {"BooleanWithBlanks", "[Desktop Entry]\nNoDisplay=true  \n", true, "", true},
        {"BooleanOne", "[Desktop Entry]\nNoDisplay=1\n", true, "", true},
        {"BooleanCapitalised", "[Desktop Entry]\nNoDisplay=True\n", true, "", false},
        {"KeyWithInnerBlank", "[Desktop Entry]\nExec x =y\n", true, "", false},
        {"Empty", "", true, "", false},
        {"KeyBeforeAnyGroup", "Exec=x\n[Desktop Entry]\n", false, "", false},
        {"LineOfNothing", "[Desktop Entry]\nhello\n", false, "", false},
        {"KeyWithoutName", "[Desktop Entry]\n=x\n", false, "", false},
        {"GroupWithBracket", "[Desk[top]\nExec=x\n", false, "", false},
        {"GroupWithControl", "[Desk\x01top]\nExec=x\n", false, "", false},
        {"TextAfterGroup", "[Desktop Entry] x\nExec=x\n", false, "", false},
        {"LocaleWithBlank", "[Desktop Entry]\nName[p t]=x\n", false, "", false},
        {"TextAfterLocale", "[Desktop Entry]\nName[pt]x=a\n", false, "", false},
        {"ClosingBracketInKey", "[Desktop Entry]\nEx]ec=a\n", false, "", false},
    };
    for (const Case &testCase : cases) {
        const std::optional<KeyFile> file = KeyFile::parse(testCase.text);
        ASSERT_EQ(file.has_value(), testCase.parses) << testCase.name;
        if (!file)
            continue;
        EXPECT_EQ(file->string("Desktop Entry", "Exec"), testCase.exec) << testCase.name;
        EXPECT_EQ(file->boolean("Desktop Entry", "NoDisplay"), testCase.noDisplay) << testCase.name;
    }
}

// The cache of programs is a key file of lists; what is written reads back,
// blanks, separators and backslashes inside values included.
TEST(KeyFile, ListsReadBackAsWritten)
{
    const std::vector<std::string> values{"/usr/share/applications", " leading blank", "a;b", "back\\slash", "tab\there", ""};
    const auto file = KeyFile::parse("[Cache]\nList=" + KeyFile::listValue(values) + "\nNumber=2\nBad=2x\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->stringList("Cache", "List"), values);
    EXPECT_EQ(file->integer("Cache", "Number"), 2);
    EXPECT_EQ(file->integer("Cache", "Bad"), 0);
    EXPECT_EQ(KeyFile::parse("[Cache]\nList=a;b\n")->stringList("Cache", "List"), (std::vector<std::string>{"a", "b"}));
}

// Translated names follow the user's language settings, longest form first.
TEST(KeyFile, TranslationsFollowTheLanguageSettings)
{
    const auto file = KeyFile::parse("[Desktop Entry]\nName=Mail\nName[pt]=Correio\nName[pt_BR]=Correio eletrônico\nName[de]=Post\n");
    ASSERT_TRUE(file);
    struct Case {
        const char *language;
        const char *lang;
        std::string name;
    };
    const Case cases[] = {
        {"", "pt_BR.UTF-8", "Correio eletrônico"},
        {"", "pt_PT.UTF-8@euro", "Correio"},
        {"fr:de", "pt_BR.UTF-8", "Post"},
        {"", "C.UTF-8", "Mail"},
    };
    const std::optional<std::string> language = std::getenv("LANGUAGE") ? std::optional<std::string>(std::getenv("LANGUAGE")) : std::nullopt;
    const std::optional<std::string> lang = std::getenv("LANG") ? std::optional<std::string>(std::getenv("LANG")) : std::nullopt;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES"})
        ASSERT_EQ(std::getenv(variable), nullptr) << variable << " is set for the tests";
    for (const Case &testCase : cases) {
        ::setenv("LANGUAGE", testCase.language, 1);
        ::setenv("LANG", testCase.lang, 1);
        EXPECT_EQ(file->localeString("Desktop Entry", "Name", KeyFile::languageNames()), testCase.name) << testCase.lang;
    }
    ::setenv("LANGUAGE", "", 1);
    ::setenv("LANG", "pt_BR.UTF-8@x", 1);
    EXPECT_EQ(KeyFile::languageNames(), (std::vector<std::string>{"pt_BR.UTF-8@x", "pt_BR@x", "pt.UTF-8@x", "pt@x", "pt_BR.UTF-8", "pt_BR", "pt.UTF-8", "pt", "C"}));
    language ? ::setenv("LANGUAGE", language->c_str(), 1) : ::unsetenv("LANGUAGE");
    lang ? ::setenv("LANG", lang->c_str(), 1) : ::unsetenv("LANG");
}
