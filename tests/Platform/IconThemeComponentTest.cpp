#include "Platform/Linux/IconTheme.h"

#include "Fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <list>
#include <ostream>
#include <vector>

namespace {

// "quibtest", the chosen theme: fixed sizes and one scalable folder; it
// inherits "quibparent".
const char *const chosenIndex = "[Icon Theme]\nName=quibtest\nInherits=quibparent\n"
                                "Directories=16x16/apps,48x48/apps,scalable/apps\n\n"
                                "[16x16/apps]\nSize=16\nType=Fixed\n\n"
                                "[48x48/apps]\nSize=48\nType=Fixed\n\n"
                                "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n";
const char *const parentIndex = "[Icon Theme]\nName=quibparent\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n";
const char *const hicolorIndex = "[Icon Theme]\nName=Hicolor\nDirectories=128x128/apps\n\n[128x128/apps]\nSize=128\nType=Fixed\n";
// A theme that inherits itself through its parent.
const char *const circularIndex = "[Icon Theme]\nName=quibtest\nInherits=quibloop\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n";
const char *const loopIndex = "[Icon Theme]\nName=quibloop\nInherits=quibtest\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n";
// Indexes that describe no usable folder: not a key file, no size, a size
// that is no number or not above zero.
const char *const garbageIndex = "\x01\xff<svg>not an index";
const char *const sizelessIndex = "[Icon Theme]\nName=quibtest\nDirectories=a,b,c,d\n\n[a]\nType=Fixed\n\n[b]\nSize=big\n\n[c]\nSize=0\n\n"
                                  "[d]\nSize=-48\nType=Scalable\nMinSize=-100\nMaxSize=1000\n";
// An index whose folders climb out of the theme.
const char *const climbingIndex = "[Icon Theme]\nName=quibtest\nDirectories=../../outside\n\n[../../outside]\nSize=128\nType=Fixed\n";

// A file planted under the test's folder: an index or an icon (any bytes:
// the lookup reads no icon), or a FIFO.
struct Planted {
    const char *path;
    const char *contents;
};
const char *const fifo = nullptr;
const char *const icon = "icon";

struct Lookup {
    const char *name;
    std::vector<Planted> files;
    const char *iconName;
    // Relative to the test's folder; null for none.
    const char *expected;
};

void PrintTo(const Lookup &lookup, std::ostream *out)
{
    *out << lookup.name;
}

// Two folders of themes, the user's ("user/icons") before the system's
// ("system/icons"), and a folder of loose icons ("pixmaps"); the icon is
// looked up for 128 pixels.
class IconThemeLookup : public ::testing::TestWithParam<Lookup> {
protected:
    void plant(const Planted &file)
    {
        const QString path = folder.filePath(QString::fromUtf8(file.path));
        QDir().mkpath(QFileInfo(path).path());
        if (file.contents == fifo) {
            fifos.emplace_back(path);
            ASSERT_TRUE(fifos.back().isCreated());
            return;
        }
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.contents);
    }

    QTemporaryDir folder;
    std::list<Fifo> fifos;
};

TEST_P(IconThemeLookup, FindsTheFileTheThemesName)
{
    for (const Planted &file : GetParam().files)
        ASSERT_NO_FATAL_FAILURE(plant(file));
    const IconTheme theme = IconTheme::load({QStringLiteral("quibtest"),
                                             {folder.filePath(QStringLiteral("user/icons")), folder.filePath(QStringLiteral("system/icons"))},
                                             {folder.filePath(QStringLiteral("pixmaps"))}});
    const std::optional<QString> found = theme.find(QString::fromUtf8(GetParam().iconName), 128);
    if (!GetParam().expected) {
        EXPECT_FALSE(found) << found->toStdString();
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, folder.filePath(QString::fromUtf8(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(
    , IconThemeLookup,
    ::testing::Values(
        Lookup{"ScalableFolderCoversTheSize",
               {{"system/icons/quibtest/index.theme", chosenIndex},
                {"system/icons/quibtest/48x48/apps/player.png", icon},
                {"system/icons/quibtest/scalable/apps/player.svg", icon}},
               "player",
               "system/icons/quibtest/scalable/apps/player.svg"},
        Lookup{"NearestSizeWithoutAMatch",
               {{"system/icons/quibtest/index.theme", chosenIndex},
                {"system/icons/quibtest/16x16/apps/player.png", icon},
                {"system/icons/quibtest/48x48/apps/player.png", icon}},
               "player",
               "system/icons/quibtest/48x48/apps/player.png"},
        // The theme's index in the system's folder describes its files in
        // the user's too.
        Lookup{"TheUsersFolderOfTheTheme",
               {{"system/icons/quibtest/index.theme", chosenIndex},
                {"user/icons/quibtest/48x48/apps/player.png", icon},
                {"system/icons/quibtest/16x16/apps/player.png", icon}},
               "player",
               "user/icons/quibtest/48x48/apps/player.png"},
        Lookup{"TheInheritedTheme",
               {{"system/icons/quibtest/index.theme", chosenIndex},
                {"system/icons/quibparent/index.theme", parentIndex},
                {"system/icons/quibparent/32x32/apps/player.png", icon},
                {"system/icons/hicolor/index.theme", hicolorIndex},
                {"system/icons/hicolor/128x128/apps/player.png", icon}},
               "player",
               "system/icons/quibparent/32x32/apps/player.png"},
        Lookup{"HicolorAfterTheChain",
               {{"system/icons/quibtest/index.theme", chosenIndex},
                {"system/icons/quibparent/index.theme", parentIndex},
                {"system/icons/hicolor/index.theme", hicolorIndex},
                {"system/icons/hicolor/128x128/apps/player.png", icon},
                {"pixmaps/player.png", icon}},
               "player",
               "system/icons/hicolor/128x128/apps/player.png"},
        Lookup{"ALooseIconLast",
               {{"system/icons/quibtest/index.theme", chosenIndex}, {"pixmaps/player.xpm", icon}},
               "player",
               "pixmaps/player.xpm"},
        Lookup{"NoThemeHasIt", {{"system/icons/quibtest/index.theme", chosenIndex}}, "player", nullptr},
        Lookup{"ThemesThatInheritEachOther",
               {{"system/icons/quibtest/index.theme", circularIndex},
                {"system/icons/quibloop/index.theme", loopIndex},
                {"system/icons/quibloop/16x16/apps/player.png", icon}},
               "player",
               "system/icons/quibloop/16x16/apps/player.png"},
        Lookup{"AFolderOutsideTheThemeIsNotLookedIn",
               {{"system/icons/quibtest/index.theme", climbingIndex}, {"system/outside/player.png", icon}},
               "player",
               nullptr},
        Lookup{"AnIndexThatIsNoKeyFile", {{"system/icons/quibtest/index.theme", garbageIndex}, {"system/icons/quibtest/player.png", icon}}, "player",
               nullptr},
        Lookup{"FoldersWithoutAUsableSize",
               {{"system/icons/quibtest/index.theme", sizelessIndex},
                {"system/icons/quibtest/a/player.png", icon},
                {"system/icons/quibtest/b/player.png", icon},
                {"system/icons/quibtest/c/player.png", icon},
                {"system/icons/quibtest/d/player.png", icon}},
               "player",
               nullptr},
        Lookup{"ANameWithASlashIsNotLookedUp",
               {{"system/icons/quibtest/index.theme", chosenIndex}, {"system/icons/quibtest/48x48/apps/sub/player.png", icon}},
               "sub/player",
               nullptr},
        // What another program puts in place of a theme's file is passed
        // over without being opened.
        Lookup{"AFifoUnderTheIconsNameIsPassedOver",
               {{"system/icons/quibtest/index.theme", chosenIndex},
                {"system/icons/quibtest/scalable/apps/player.svg", fifo},
                {"system/icons/quibtest/16x16/apps/player.png", icon}},
               "player",
               "system/icons/quibtest/16x16/apps/player.png"},
        Lookup{"AFifoForTheUsersIndexLeavesTheSystemsIndex",
               {{"user/icons/quibtest/index.theme", fifo},
                {"system/icons/quibtest/index.theme", chosenIndex},
                {"user/icons/quibtest/48x48/apps/player.png", icon}},
               "player",
               "user/icons/quibtest/48x48/apps/player.png"},
        Lookup{"AFifoForTheOnlyIndexLeavesNoTheme",
               {{"system/icons/quibtest/index.theme", fifo}, {"system/icons/quibtest/48x48/apps/player.png", icon}},
               "player",
               nullptr}),
    [](const ::testing::TestParamInfo<Lookup> &info) { return std::string(info.param.name); });

} // namespace
