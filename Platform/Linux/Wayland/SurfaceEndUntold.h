#pragma once

// What the app logs where the toolkit does not tell it that a window's
// Wayland surface goes (WaylandNative::whenSurfaceGoes fails): whatever the
// app holds on that surface (a layer surface, a subsurface) then outlives
// it. Every message of that kind holds this text, so a test that looks for
// it sees each of them.
inline constexpr char surfaceEndUntold[] = "the toolkit does not tell when a Wayland surface goes";
