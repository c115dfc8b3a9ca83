#pragma once

#include "Support/RawEnum.h"

// The lock-screen player's choices among the user settings, with the raw
// values they are kept under.

// The player card's material.
enum class LockPlayerStyle { glass, clear };
// What the weather pill tells.
enum class LockWeatherInfo { conditions, sun, precipitation };

template <>
inline constexpr std::array rawEnumCases<LockPlayerStyle>{std::pair{LockPlayerStyle::glass, "glass"}, std::pair{LockPlayerStyle::clear, "clear"}};
template <>
inline constexpr std::array rawEnumCases<LockWeatherInfo>{std::pair{LockWeatherInfo::conditions, "conditions"},
                                                          std::pair{LockWeatherInfo::sun, "sun"},
                                                          std::pair{LockWeatherInfo::precipitation, "precipitation"}};
