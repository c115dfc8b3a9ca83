#pragma once

#include "Support/RawEnum.h"

// How the brightness and volume indicator draws its bar (a user setting).
enum class HUDStyle { white, accent, glow };

template <>
inline constexpr std::array rawEnumCases<HUDStyle>{std::pair{HUDStyle::white, "white"}, std::pair{HUDStyle::accent, "accent"},
                                                   std::pair{HUDStyle::glow, "glow"}};
