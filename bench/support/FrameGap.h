#pragma once

// Two outputs of a process (damage reports on X11, surface commits on
// Wayland) closer than this belong to the same frame: half a frame of the
// animations' 60 a second. What one pass of a frame sends (the panel and
// its overlay) comes within a millisecond; two frames that close would
// show on the same refresh of a screen.
constexpr long long frameGapMilliseconds = 8;
