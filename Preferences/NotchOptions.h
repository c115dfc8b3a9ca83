#pragma once

#include "Support/RawEnum.h"

// The notch's choices among the user settings, with the raw values they are
// kept under.

// On which screens the notch shows.
enum class DisplayMode { all, notched, main };
// The drawn shape on a screen without a camera housing.
enum class SimulatedStyle { notch, pill };
// What the open panel shows beside the player.
enum class SideColumn { calendar, claude, both };
// What the closed notch shows while nothing else asks for it.
enum class IdleActivity { none, playing, calendar, duo };
// The player's button beside the transport controls.
enum class ExtraButton { none, shuffle, repeatMode, copy };

template <>
inline constexpr std::array rawEnumCases<DisplayMode>{std::pair{DisplayMode::all, "all"}, std::pair{DisplayMode::notched, "notched"},
                                                      std::pair{DisplayMode::main, "main"}};
template <>
inline constexpr std::array rawEnumCases<SimulatedStyle>{std::pair{SimulatedStyle::notch, "notch"}, std::pair{SimulatedStyle::pill, "pill"}};
template <>
inline constexpr std::array rawEnumCases<SideColumn>{std::pair{SideColumn::calendar, "calendar"}, std::pair{SideColumn::claude, "claude"},
                                                     std::pair{SideColumn::both, "both"}};
template <>
inline constexpr std::array rawEnumCases<IdleActivity>{std::pair{IdleActivity::none, "none"}, std::pair{IdleActivity::playing, "playing"},
                                                       std::pair{IdleActivity::calendar, "calendar"}, std::pair{IdleActivity::duo, "duo"}};
template <>
inline constexpr std::array rawEnumCases<ExtraButton>{std::pair{ExtraButton::none, "none"}, std::pair{ExtraButton::shuffle, "shuffle"},
                                                      std::pair{ExtraButton::repeatMode, "repeat"}, std::pair{ExtraButton::copy, "copy"}};
