#include "Platform/MediaRemote/MprisValues.h"
#include "Support/DesktopEntryIdentifier.h"

#include <algorithm>

namespace MprisValues {

std::optional<double> numberOf(DBusMessageIter *value)
{
    DBusBasicValue basic;
    switch (dbus_message_iter_get_arg_type(value)) {
    case DBUS_TYPE_DOUBLE:
        dbus_message_iter_get_basic(value, &basic);
        return basic.dbl;
    case DBUS_TYPE_INT64:
        dbus_message_iter_get_basic(value, &basic);
        return static_cast<double>(basic.i64);
    case DBUS_TYPE_UINT64:
        dbus_message_iter_get_basic(value, &basic);
        return static_cast<double>(basic.u64);
    case DBUS_TYPE_INT32:
        dbus_message_iter_get_basic(value, &basic);
        return basic.i32;
    case DBUS_TYPE_UINT32:
        dbus_message_iter_get_basic(value, &basic);
        return basic.u32;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> stringOf(DBusMessageIter *value)
{
    const int type = dbus_message_iter_get_arg_type(value);
    if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH)
        return std::nullopt;
    const char *text = nullptr;
    dbus_message_iter_get_basic(value, &text);
    return std::string(text);
}

std::optional<std::string> pathOf(DBusMessageIter *value)
{
    std::optional<std::string> path = stringOf(value);
    if (path && !dbus_validate_path(path->c_str(), nullptr))
        return std::nullopt;
    return path;
}

std::optional<bool> boolOf(DBusMessageIter *value)
{
    if (dbus_message_iter_get_arg_type(value) != DBUS_TYPE_BOOLEAN)
        return std::nullopt;
    dbus_bool_t flag = FALSE;
    dbus_message_iter_get_basic(value, &flag);
    return flag != FALSE;
}

std::optional<std::string> joinedStringsOf(DBusMessageIter *value)
{
    if (dbus_message_iter_get_arg_type(value) != DBUS_TYPE_ARRAY)
        return stringOf(value);
    DBusMessageIter element;
    dbus_message_iter_recurse(value, &element);
    std::string joined;
    for (; dbus_message_iter_get_arg_type(&element) == DBUS_TYPE_STRING; dbus_message_iter_next(&element)) {
        const std::string text = *stringOf(&element);
        if (text.empty())
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += text;
    }
    return joined;
}

void forEachEntry(DBusMessageIter *array, const std::function<void(const std::string &, DBusMessageIter *)> &entry)
{
    if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY)
        return;
    DBusMessageIter item;
    dbus_message_iter_recurse(array, &item);
    for (; dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&item)) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&item, &field);
        const std::optional<std::string> key = stringOf(&field);
        if (!key || !dbus_message_iter_next(&field) || dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_VARIANT)
            continue;
        DBusMessageIter value;
        dbus_message_iter_recurse(&field, &value);
        entry(*key, &value);
    }
}

Metadata metadataOf(DBusMessageIter *array)
{
    Metadata metadata;
    forEachEntry(array, [&metadata](const std::string &key, DBusMessageIter *value) {
        if (key == "xesam:title")
            metadata.title = stringOf(value);
        else if (key == "xesam:artist")
            metadata.artist = joinedStringsOf(value);
        else if (key == "xesam:album")
            metadata.album = stringOf(value);
        else if (key == "mpris:artUrl")
            metadata.artUrl = stringOf(value);
        else if (key == "mpris:trackid") {
            metadata.trackId = pathOf(value);
            if (metadata.trackId == noTrack)
                metadata.trackId.reset();
        }
        else if (key == "mpris:length") {
            if (const auto microseconds = numberOf(value))
                metadata.length = *microseconds / 1e6;
        }
    });
    return metadata;
}

std::optional<std::string> desktopEntryOf(DBusMessageIter *value)
{
    // An object path, always with a "/", is refused with the other paths.
    std::optional<std::string> id = stringOf(value);
    if (!id || !DesktopEntryIdentifier::isValid(*id))
        return std::nullopt;
    return id;
}

std::optional<int> repeatModeOf(const std::optional<std::string> &loopStatus)
{
    if (loopStatus == "None")
        return 0;
    if (loopStatus == "Track")
        return 1;
    if (loopStatus == "Playlist")
        return 2;
    return std::nullopt;
}

} // namespace MprisValues
