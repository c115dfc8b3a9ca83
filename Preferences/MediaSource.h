#pragma once

#include "Support/RawEnum.h"

// Which players the now-playing model follows (a user setting).
enum class MediaSource { any, spotify, music };

template <>
inline constexpr std::array rawEnumCases<MediaSource>{std::pair{MediaSource::any, "any"}, std::pair{MediaSource::spotify, "spotify"},
                                                      std::pair{MediaSource::music, "music"}};
