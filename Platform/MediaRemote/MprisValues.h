#pragma once

#include <dbus/dbus.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The values MPRIS players send, read from D-Bus messages. Players differ in
// what they send for the same property (integer widths, an object path as a
// string, one artist or a list): each reader takes what players send and
// gives none for what it cannot use. Iterators point at a value inside its
// variant; nothing here touches the bus.
namespace MprisValues {

// The track id MPRIS reserves for "no track".
inline constexpr const char *noTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// A double or an integer of any width.
std::optional<double> numberOf(DBusMessageIter *value);
// A string or an object path.
std::optional<std::string> stringOf(DBusMessageIter *value);
// An object path, also when sent as a string; a text that is no valid path
// gives none.
std::optional<std::string> pathOf(DBusMessageIter *value);
std::optional<bool> boolOf(DBusMessageIter *value);
// An array of strings joined with ", ", empty ones left out (a single string
// is taken as is).
std::optional<std::string> joinedStringsOf(DBusMessageIter *value);
// Calls `entry(key, value)` for each entry of an a{sv} at `array`, with
// `value` inside the variant; entries of another shape are skipped.
void forEachEntry(DBusMessageIter *array, const std::function<void(const std::string &, DBusMessageIter *)> &entry);

// A player's track, from its Metadata property.
struct Metadata {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> artUrl;
    // None for the reserved "no track" and for an invalid path.
    std::optional<std::string> trackId;
    // Seconds.
    std::optional<double> length;
};

// The whole metadata at an a{sv}: a key the player leaves out is none.
Metadata metadataOf(DBusMessageIter *array);

// A desktop entry's id as a player names its own (DesktopEntry: the file
// name without ".desktop"). The text is the player's to choose and ends up
// in a lookup of files: one that could name a file outside the entries'
// folders ("/", ".."), longer than a file name allows, or with control
// characters gives none, as does an empty one.
std::optional<std::string> desktopEntryOf(DBusMessageIter *value);

// The media framework's repeat mode (0 none, 1 track, 2 playlist) of a
// LoopStatus; none for any other text.
std::optional<int> repeatModeOf(const std::optional<std::string> &loopStatus);

} // namespace MprisValues
