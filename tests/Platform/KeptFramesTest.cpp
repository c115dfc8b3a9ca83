#include "Platform/Linux/Wayland/KeptFrames.h"
#include "Platform/Linux/Wayland/OverlayComposer.h"
#include "Platform/Linux/Wayland/OverlayFramePass.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The frames an overlay keeps ahead: a pass recorded on the main thread
// (OverlayFramePass), handed to the overlay's thread, which takes each frame
// as the clock reaches it (KeptFrames) and composes it over the frame
// before (OverlayComposer).

namespace {

constexpr qint64 interval = 17;

MonotonicTime at(qint64 milliseconds)
{
    return MonotonicTime::fromMSecs(milliseconds);
}

QImage filled(const QColor &colour, const QSize &size = QSize(4, 4))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A pass of one frame a colour, the first at `from`, one interval apart:
// each puts a picture of its colour at the top left; none begun for a frame
// shown at once.
std::vector<OverlayFrame> pass(std::optional<qint64> from, const std::vector<QColor> &colours)
{
    OverlayFramePass recorded;
    for (std::size_t frame = 0; frame < colours.size(); ++frame) {
        if (from)
            recorded.beginFrame(at(*from + qint64(frame) * interval));
        recorded.add(OverlayFrame::Replace{filled(colours[frame]), QPoint()});
    }
    return recorded.take();
}

// The colour each frame puts, "at once" for a frame shown at once: what a
// list of frames would show, in order.
std::vector<std::string> colours(const std::vector<OverlayFrame> &frames)
{
    std::vector<std::string> names;
    for (const OverlayFrame &frame : frames) {
        const auto &replace = std::get<OverlayFrame::Replace>(frame.steps.front());
        names.push_back(replace.image.pixelColor(0, 0).name().toStdString() + (frame.at ? "" : " at once"));
    }
    return names;
}

const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);

} // namespace

// Frames show at their times and not before: none before the first one's
// time, every frame due by a time (in order, so each composes over the one
// before), and the next time to wake at is the next frame's, none once the
// last one is taken (it stays on screen).
TEST(KeptFramesTest, FramesComeDueAtTheirTimesInOrder)
{
    KeptFrames kept;
    EXPECT_EQ(kept.nextTime(), std::nullopt);
    kept.replaceWith(pass(1000, {red, green, blue, white}));
    EXPECT_TRUE(kept.takeDue(at(999)).empty());
    EXPECT_EQ(kept.nextTime(), std::optional(at(1000)));
    EXPECT_EQ(colours(kept.takeDue(at(1000))), (std::vector<std::string>{"#ff0000"}));
    // The app slept through two frames: both come, the later one shows.
    EXPECT_EQ(colours(kept.takeDue(at(1000 + 2 * interval + 5))), (std::vector<std::string>{"#00ff00", "#0000ff"}));
    EXPECT_EQ(kept.nextTime(), std::optional(at(1000 + 3 * interval)));
    EXPECT_EQ(colours(kept.takeDue(at(5000))), (std::vector<std::string>{"#ffffff"}));
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(kept.nextTime(), std::nullopt);
}

// A pass replaces every frame kept for its first frame's time and later,
// none before it; what is drawn without a frame begun shows at once, in
// place of every frame kept.
TEST(KeptFramesTest, APassReplacesTheFramesKeptFromItsFirstFramesTimeOn)
{
    struct Case {
        const char *name;
        std::optional<qint64> from;
        std::vector<std::string> shown;
    };
    // Kept: red at 1000, green at 1017, blue at 1034.
    const Case cases[] = {
        {"from the second frame's time", 1000 + interval, {"#ff0000", "#ffffff", "#ffffff"}},
        {"between two frames' times", 1000 + interval + 3, {"#ff0000", "#00ff00", "#ffffff", "#ffffff"}},
        {"before every frame kept", 900, {"#ffffff", "#ffffff"}},
        {"after every frame kept", 2000, {"#ff0000", "#00ff00", "#0000ff", "#ffffff", "#ffffff"}},
        {"drawn without a frame begun", std::nullopt, {"#ffffff at once"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        KeptFrames kept;
        kept.replaceWith(pass(1000, {red, green, blue}));
        kept.replaceWith(pass(row.from, {white, white}));
        if (!row.from) {
            // Due at once, at any time.
            EXPECT_EQ(colours(kept.takeDue(at(0))), row.shown);
            EXPECT_TRUE(kept.isEmpty());
            continue;
        }
        EXPECT_EQ(colours(kept.takeDue(at(10000))), row.shown);
    }
}

// Within a pass, what is drawn before the first frame begun shows at once
// and the frames after it at their times; a frame begun and left empty
// still replaces what was kept for its time, and shows the frame before it
// again.
TEST(KeptFramesTest, DrawsBeforeTheFirstFrameBegunShowAtOnceAndAnEmptyFrameStillReplaces)
{
    OverlayFramePass recorded;
    recorded.add(OverlayFrame::Replace{filled(red), QPoint()});
    recorded.beginFrame(at(1000));
    recorded.add(OverlayFrame::Replace{filled(green), QPoint()});
    KeptFrames kept;
    kept.replaceWith(recorded.take());
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(colours(kept.takeDue(at(0))), (std::vector<std::string>{"#ff0000 at once"}));
    EXPECT_EQ(colours(kept.takeDue(at(1000))), (std::vector<std::string>{"#00ff00"}));

    kept.replaceWith(pass(2000, {red, green, blue}));
    recorded.beginFrame(at(2000 + interval));
    kept.replaceWith(recorded.take());
    const std::vector<OverlayFrame> due = kept.takeDue(at(3000));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[1].at, std::optional(at(2000 + interval)));
    EXPECT_TRUE(due[1].steps.empty());
}

// The frames of a pass compose each over the one before, from the
// background of the placement: a later frame's picture replaces only what
// lies beneath it.
TEST(KeptFramesTest, EachFrameComposesOverTheOneBefore)
{
    OverlayComposer composer;
    composer.start(filled(white, QSize(8, 2)), QRect(0, 0, 8, 2));
    OverlayFramePass recorded;
    recorded.beginFrame(at(1000));
    recorded.add(OverlayFrame::Replace{filled(red, QSize(2, 2)), QPoint(0, 0)});
    recorded.beginFrame(at(1000 + interval));
    recorded.add(OverlayFrame::Replace{filled(green, QSize(2, 2)), QPoint(4, 0)});
    KeptFrames kept;
    kept.replaceWith(recorded.take());
    for (const OverlayFrame &frame : kept.takeDue(at(2000)))
        composer.compose(frame);
    const QImage &frame = composer.frame();
    EXPECT_EQ(frame.pixelColor(0, 1), red);
    EXPECT_EQ(frame.pixelColor(2, 1), white);
    EXPECT_EQ(frame.pixelColor(5, 1), green);
    EXPECT_EQ(frame.pixelColor(7, 1), white);
}
