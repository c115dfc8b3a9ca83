#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// The id of a desktop entry (its file name without ".desktop") as other
// programs name it: notifications, players, `quib notify`. It ends up in a
// lookup of files.
namespace DesktopEntryIdentifier {

// A file name has at most 255 bytes, ".desktop" included.
inline constexpr std::size_t maximumBytes = 255 - 8;

// Whether `id` may name a desktop entry: not empty, at most `maximumBytes`,
// without control characters, and without a way out of the entries' folders
// ("/", or ".." that the dashes of a folder's id would turn into "../").
inline bool isValid(std::string_view id)
{
    if (id.empty() || id.size() > maximumBytes || id.find('/') != std::string_view::npos || id.find("..") != std::string_view::npos)
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace DesktopEntryIdentifier
