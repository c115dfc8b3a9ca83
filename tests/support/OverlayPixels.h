#pragma once

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

// Pictures for the tests of what an overlay composes, and their comparison
// with what the toolkit's painter composes.
namespace OverlayPixels {

// Pixels of every colour and coverage, premultiplied, as a text's
// antialiased edges have.
QImage varied(const QSize &size, int seed);
// A dark card's gradient into red, opaque: what lies beneath an item.
QImage background(const QSize &size);
// A marquee's edge fades: clear at both ends, opaque between.
QImage fades(const QSize &size);

// No channel of the two pictures differs by more than `tolerance`; where
// and by how much they differ otherwise.
::testing::AssertionResult differByAtMost(const QImage &shown, const QImage &expected, int tolerance);

} // namespace OverlayPixels
