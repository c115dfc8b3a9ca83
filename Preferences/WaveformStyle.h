#pragma once

#include "Support/RawEnum.h"

// How the waveform beside a playing song is coloured (a user setting).
enum class WaveformStyle { monochrome, colored, gradient };

template <>
inline constexpr std::array rawEnumCases<WaveformStyle>{std::pair{WaveformStyle::monochrome, "monochrome"},
                                                        std::pair{WaveformStyle::colored, "colored"},
                                                        std::pair{WaveformStyle::gradient, "gradient"}};
