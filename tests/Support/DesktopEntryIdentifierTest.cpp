#include "Support/DesktopEntryIdentifier.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// Ids come from other programs; only one that names a file in the entries'
// folders may be looked up.
TEST(DesktopEntryIdentifier, IsValidOnlyWhenItStaysInTheEntriesFolders)
{
    struct Case {
        const char *name;
        std::string id;
        bool accepted;
    };
    const Case cases[] = {
        {"ReverseDomainName", "org.gnome.Music", true},
        {"PlainName", "spotify", true},
        {"FolderAndName", "kde4-konsole", true},
        {"Underscores", "spotify_spotify", true},
        {"NonAsciiLetters", "org.example.Café", true},
        {"LongestFileName", std::string(DesktopEntryIdentifier::maximumBytes, 'a'), true},
        {"Empty", "", false},
        {"OneByteTooLong", std::string(DesktopEntryIdentifier::maximumBytes + 1, 'a'), false},
        {"KilobytesLong", std::string(16 * 1024, 'a'), false},
        {"ParentFolder", "..", false},
        {"ClimbingOut", "../../../../../tmp/x", false},
        {"ClimbingOutThroughAFoldersDash", "..-..-tmp-x", false},
        {"ClimbingOutAtTheEnd", "kde4-..", false},
        {"AbsolutePath", "/tmp/x", false},
        {"IntoAFolder", "kde4/konsole", false},
        {"NullCharacter", "spotify\0x"s, false},
        {"LineBreak", "spotify\nx", false},
        {"Tab", "spoti\tfy", false},
        {"Delete", "spotify\x7f", false},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(DesktopEntryIdentifier::isValid(testCase.id), testCase.accepted) << testCase.name;
}
