#include "Platform/MediaRemote/MprisValues.h"
#include "Support/DesktopEntryIdentifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Append = std::function<void(DBusMessageIter *)>;

// A message in memory holding one value the way a player sends a property:
// inside a variant of `signature`. value() points inside the variant.
class Variant {
public:
    Variant(const char *signature, const Append &append)
        : m_message(dbus_message_new_signal("/test", "org.example.Test", "Value"), &dbus_message_unref)
    {
        DBusMessageIter arguments;
        DBusMessageIter variant;
        dbus_message_iter_init_append(m_message.get(), &arguments);
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, signature, &variant);
        append(&variant);
        dbus_message_iter_close_container(&arguments, &variant);
        DBusMessageIter read;
        dbus_message_iter_init(m_message.get(), &read);
        dbus_message_iter_recurse(&read, &m_value);
    }

    DBusMessageIter *value() { return &m_value; }

private:
    std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)> m_message;
    DBusMessageIter m_value;
};

template <typename T>
Append basic(int type, T value)
{
    return [type, value](DBusMessageIter *into) { dbus_message_iter_append_basic(into, type, &value); };
}

Append text(const char *value)
{
    return basic(DBUS_TYPE_STRING, value);
}

Append path(const char *value)
{
    return basic(DBUS_TYPE_OBJECT_PATH, value);
}

Append strings(std::vector<const char *> values)
{
    return [values](DBusMessageIter *into) {
        DBusMessageIter array;
        dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "s", &array);
        for (const char *value : values)
            dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &value);
        dbus_message_iter_close_container(into, &array);
    };
}

// An a{sv}: each entry's value inside a variant of its signature.
struct Entry {
    const char *key;
    const char *signature;
    Append value;
};

Append dictionary(std::vector<Entry> entries)
{
    return [entries](DBusMessageIter *into) {
        DBusMessageIter array;
        dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "{sv}", &array);
        for (const Entry &entry : entries) {
            DBusMessageIter item;
            DBusMessageIter variant;
            dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &item);
            dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &entry.key);
            dbus_message_iter_open_container(&item, DBUS_TYPE_VARIANT, entry.signature, &variant);
            entry.value(&variant);
            dbus_message_iter_close_container(&item, &variant);
            dbus_message_iter_close_container(&array, &item);
        }
        dbus_message_iter_close_container(into, &array);
    };
}

TEST(MprisValuesTest, NumbersOfEveryWidth)
{
    const struct {
        const char *name;
        const char *signature;
        Append value;
        std::optional<double> number;
    } cases[] = {
        {"double", "d", basic(DBUS_TYPE_DOUBLE, 1.5), 1.5},
        {"negative 64-bit integer", "x", basic(DBUS_TYPE_INT64, dbus_int64_t(-2)), -2.0},
        {"64-bit integer past 32 bits", "x", basic(DBUS_TYPE_INT64, dbus_int64_t(300000000000)), 300000000000.0},
        {"unsigned 64-bit integer", "t", basic(DBUS_TYPE_UINT64, dbus_uint64_t(1) << 53), 9007199254740992.0},
        {"negative 32-bit integer", "i", basic(DBUS_TYPE_INT32, dbus_int32_t(-7)), -7.0},
        {"unsigned 32-bit integer past the signed range", "u", basic(DBUS_TYPE_UINT32, dbus_uint32_t(4000000000u)), 4000000000.0},
        {"a number as text", "s", text("12"), std::nullopt},
        {"a byte", "y", basic(DBUS_TYPE_BYTE, uint8_t(7)), std::nullopt},
        {"a Boolean", "b", basic(DBUS_TYPE_BOOLEAN, dbus_bool_t(TRUE)), std::nullopt},
    };
    for (const auto &row : cases) {
        Variant variant(row.signature, row.value);
        EXPECT_EQ(MprisValues::numberOf(variant.value()), row.number) << row.name;
    }
}

TEST(MprisValuesTest, TextsPathsAndFlags)
{
    const struct {
        const char *name;
        const char *signature;
        Append value;
        std::optional<std::string> string;
        std::optional<std::string> path;
        std::optional<std::string> joined;
        std::optional<bool> flag;
    } cases[] = {
        {"text", "s", text("Título"), "Título", std::nullopt, "Título", std::nullopt},
        {"empty text", "s", text(""), "", std::nullopt, "", std::nullopt},
        {"object path", "o", path("/org/example/Track/1"), "/org/example/Track/1", "/org/example/Track/1", "/org/example/Track/1", std::nullopt},
        {"a path sent as text", "s", text("/org/example/Track/2"), "/org/example/Track/2", "/org/example/Track/2", "/org/example/Track/2", std::nullopt},
        {"text that is no path", "s", text("track-2"), "track-2", std::nullopt, "track-2", std::nullopt},
        {"text with a trailing slash", "s", text("/org/example/"), "/org/example/", std::nullopt, "/org/example/", std::nullopt},
        {"list of texts", "as", strings({"Ana", "", "Bia"}), std::nullopt, std::nullopt, "Ana, Bia", std::nullopt},
        {"empty list", "as", strings({}), std::nullopt, std::nullopt, "", std::nullopt},
        {"true", "b", basic(DBUS_TYPE_BOOLEAN, dbus_bool_t(TRUE)), std::nullopt, std::nullopt, std::nullopt, true},
        {"false", "b", basic(DBUS_TYPE_BOOLEAN, dbus_bool_t(FALSE)), std::nullopt, std::nullopt, std::nullopt, false},
        {"a number", "i", basic(DBUS_TYPE_INT32, dbus_int32_t(1)), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &row : cases) {
        Variant variant(row.signature, row.value);
        EXPECT_EQ(MprisValues::stringOf(variant.value()), row.string) << row.name;
        EXPECT_EQ(MprisValues::pathOf(variant.value()), row.path) << row.name;
        EXPECT_EQ(MprisValues::joinedStringsOf(variant.value()), row.joined) << row.name;
        EXPECT_EQ(MprisValues::boolOf(variant.value()), row.flag) << row.name;
    }
}

TEST(MprisValuesTest, DesktopEntriesThatNameAFileOfTheEntriesFoldersOnly)
{
    const std::string longest(DesktopEntryIdentifier::maximumBytes, 'v');
    const std::string tooLong = longest + 'v';
    const std::string tenKilobytes(10 * 1024, 'v');
    const struct {
        const char *name;
        const char *signature;
        Append value;
        std::optional<std::string> entry;
    } cases[] = {
        {"a plain id", "s", text("vlc"), "vlc"},
        {"a reverse-domain id", "s", text("org.videolan.VLC"), "org.videolan.VLC"},
        {"an id of an entry in a subfolder", "s", text("kde4-kmplayer"), "kde4-kmplayer"},
        {"an id beyond ASCII", "s", text("reprodução"), "reprodução"},
        {"an id as long as a file name allows", "s", text(longest.c_str()), longest},
        {"one byte longer", "s", text(tooLong.c_str()), std::nullopt},
        {"ten kilobytes", "s", text(tenKilobytes.c_str()), std::nullopt},
        {"empty", "s", text(""), std::nullopt},
        {"a way up", "s", text("../x"), std::nullopt},
        {"dots that a folder's dash would make a way up", "s", text("x-..-y"), std::nullopt},
        {"a path", "s", text("/usr/share/applications/vlc"), std::nullopt},
        {"a folder inside", "s", text("a/b"), std::nullopt},
        {"a control character", "s", text("vlc\x01"), std::nullopt},
        {"a line break", "s", text("vlc\nfirefox"), std::nullopt},
        {"a delete character", "s", text("vlc\x7f"), std::nullopt},
        {"an object path", "o", path("/vlc"), std::nullopt},
        {"a list", "as", strings({"vlc"}), std::nullopt},
        {"a number", "i", basic(DBUS_TYPE_INT32, dbus_int32_t(1)), std::nullopt},
    };
    for (const auto &row : cases) {
        Variant variant(row.signature, row.value);
        EXPECT_EQ(MprisValues::desktopEntryOf(variant.value()), row.entry) << row.name;
    }
}

bool operator==(const MprisValues::Metadata &a, const MprisValues::Metadata &b)
{
    return a.title == b.title && a.artist == b.artist && a.album == b.album && a.artUrl == b.artUrl && a.trackId == b.trackId && a.length == b.length;
}

// Metadata with only what `set` sets.
MprisValues::Metadata only(const std::function<void(MprisValues::Metadata &)> &set)
{
    MprisValues::Metadata metadata;
    set(metadata);
    return metadata;
}

TEST(MprisValuesTest, Metadata)
{
    using MprisValues::Metadata;
    const struct {
        const char *name;
        const char *signature;
        Append value;
        Metadata metadata;
    } cases[] = {
        {"a whole track",
         "a{sv}",
         dictionary({{"xesam:title", "s", text("Canção")},
                     {"xesam:artist", "as", strings({"Ana", "Bia"})},
                     {"xesam:album", "s", text("Disco")},
                     {"mpris:artUrl", "s", text("file:///tmp/cover.png")},
                     {"mpris:trackid", "o", path("/org/example/Track/7")},
                     {"mpris:length", "x", basic(DBUS_TYPE_INT64, dbus_int64_t(241500000))}}),
         {"Canção", "Ana, Bia", "Disco", "file:///tmp/cover.png", "/org/example/Track/7", 241.5}},
        {"nothing", "a{sv}", dictionary({}), {}},
        {"the track id that names no track", "a{sv}", dictionary({{"mpris:trackid", "o", path(MprisValues::noTrack)}}), {}},
        {"the no-track id sent as text", "a{sv}", dictionary({{"mpris:trackid", "s", text(MprisValues::noTrack)}}), {}},
        {"a track id sent as text", "a{sv}", dictionary({{"mpris:trackid", "s", text("/org/example/Track/8")}}),
         only([](Metadata &m) { m.trackId = "/org/example/Track/8"; })},
        {"a track id that is no path", "a{sv}", dictionary({{"mpris:trackid", "s", text("spotify:track:8")}}), {}},
        {"one artist as text", "a{sv}", dictionary({{"xesam:artist", "s", text("Ana")}}), only([](Metadata &m) { m.artist = "Ana"; })},
        {"a length in unsigned microseconds", "a{sv}", dictionary({{"mpris:length", "t", basic(DBUS_TYPE_UINT64, dbus_uint64_t(3000000))}}),
         only([](Metadata &m) { m.length = 3.0; })},
        {"a length in 32 bits", "a{sv}", dictionary({{"mpris:length", "i", basic(DBUS_TYPE_INT32, dbus_int32_t(1500000))}}), only([](Metadata &m) { m.length = 1.5; })},
        {"a length as text", "a{sv}", dictionary({{"mpris:length", "s", text("3000000")}}), {}},
        {"a title that is no text", "a{sv}", dictionary({{"xesam:title", "i", basic(DBUS_TYPE_INT32, dbus_int32_t(5))}}), {}},
        {"keys of another namespace", "a{sv}", dictionary({{"title", "s", text("Canção")}, {"xesam:url", "s", text("file:///a.ogg")}}), {}},
        {"the last of a repeated key", "a{sv}", dictionary({{"xesam:title", "s", text("Um")}, {"xesam:title", "s", text("Dois")}}),
         only([](Metadata &m) { m.title = "Dois"; })},
        {"a dictionary without variants",
         "a{ss}",
         [](DBusMessageIter *into) {
             DBusMessageIter array;
             DBusMessageIter item;
             const char *key = "xesam:title";
             const char *value = "Canção";
             dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "{ss}", &array);
             dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &item);
             dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &key);
             dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &value);
             dbus_message_iter_close_container(&array, &item);
             dbus_message_iter_close_container(into, &array);
         },
         {}},
        {"no dictionary", "s", text("Canção"), {}},
    };
    for (const auto &row : cases) {
        Variant variant(row.signature, row.value);
        EXPECT_TRUE(MprisValues::metadataOf(variant.value()) == row.metadata) << row.name;
    }
}

} // namespace
