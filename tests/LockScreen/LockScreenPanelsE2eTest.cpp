// The real app under Xvfb with a scripted MPRIS player on a private session
// bus, with and without a compositing manager: the lock-screen player panel
// shows and takes only what it draws (the desktop, or the backdrop and its
// clock, show around the card; clicks there reach the window below), its
// glass shows what lies behind it also without a compositor, the backdrop
// blurs the desktop and not the card above it, the panels
// switch between shaped and translucent as a compositor starts and stops
// under the running app, and a compositor's shadows fall nowhere on their
// clear parts.

#include "LockScreen/Glass.h"
#include "LockScreen/BlurBackdrop.h"
#include "LockScreen/LockBackdropView.h"
#include "Shared/Panel.h"
#include "LockScreenAppTest.h"
#include "Rendering.h"
#include "Wait.h"

#include <QDBusMessage>

#include <algorithm>
#include <optional>

namespace {

// The share of the pixels of `area` whose grey is within `low`..`high`.
double share(const QImage &shot, const QRect &area, int low, int high)
{
    if (shot.isNull() || area.isEmpty())
        return 0;
    qint64 count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            count += grey >= low && grey <= high;
        }
    }
    return double(count) / (qint64(area.width()) * area.height());
}

class LockScreenPanelsE2eTest : public LockScreenAppTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_NO_FATAL_FAILURE(LockScreenAppTest::beforeLaunch());
        // The screen locker, which owns its name before the app starts.
        ASSERT_TRUE(locker.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        if (startsComposited) {
            ASSERT_TRUE(compositor.start());
        }
    }

    void lock(bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("ActiveChanged"));
        signal << active;
        ASSERT_TRUE(locker.send(signal));
    }
    // Asks for the preview once; whether its card shows.
    bool previewShowsTheCard()
    {
        debug(QStringLiteral("lock-preview"));
        return waitUntil([&] { return showsCard(); }, 10000);
    }
    // The card in its place, settled: its dark glass at its top edge, and
    // the song's title in light ink on it.
    bool showsCard() const
    {
        if (glassGrey().value_or(255) > 120)
            return false;
        const QRectF title = cardLayout().title;
        return share(desktopClient.screenshot(), QRect(onScreen(title.topLeft()), onScreen(title.bottomRight())), 200, 255) > 0;
    }
    // The grey of the card's glass between the artwork and the title, where
    // nothing else is drawn.
    std::optional<int> glassGrey() const
    {
        const LockScreenPlayerView::Layout layout = cardLayout();
        const QImage shot = desktopClient.screenshot();
        if (shot.isNull())
            return std::nullopt;
        return qGray(shot.pixel(onScreen(QPointF((layout.artwork.right() + layout.title.left()) / 2, layout.card.top() + 8))));
    }

    // The notch shows as itself at the top of the screen (closed, or with
    // the song at its sides), not as its window's 929 × 304 block.
    bool showsOnlyTheNotch()
    {
        return waitUntil(
            [&] {
                const QRect notch = desktopClient.notchBounds();
                return notch.top() == 0 && notch.width() >= 190 && notch.width() < 400 && notch.height() >= 30 && notch.height() < 60;
            },
            8000);
    }

    // The part of the player panel above the card, on screen, below the notch
    // and its shadow.
    static QRect aboveTheCard()
    {
        const QRectF card = cardLayout().card;
        return QRect(onScreen(QPointF(0, 0)), onScreen(QPointF(LockScreenPlayerView::size.width(), card.top() - 8))).intersected(QRect(0, 60, 1280, 800));
    }

    // Locks and turns the lyrics on: beside the card, where a blurred copy
    // of the dark card would spread, the backdrop shows the desktop dimmed
    // as it does far from the card, also once its blur is ready.
    void expectTheBackdropBesideTheCard()
    {
        // The desktop, or the backdrop over it, far from every panel's
        // drawing.
        const auto farGrey = [&] { return qGray(desktopClient.screenshot().pixel(60, 760)); };
        lock(true);
        ASSERT_TRUE(waitUntil([&] { return showsCard(); }, 10000)) << "the card of the lock-screen player";
        debug(QStringLiteral("lock-lyrics-on"));
        // The backdrop's grey once it has faded in, the same in three shots
        // in a row: the dimmed desktop.
        int backdrop = 255;
        int same = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                const int grey = farGrey();
                same = grey == backdrop ? same + 1 : 0;
                backdrop = grey;
                return grey < 250 && same >= 2;
            },
            8000))
            << farGrey();

        const QRectF card = cardLayout().card;
        const struct {
            const char *name;
            QRect area;
        } beside[] = {
            {"left of the card", QRect(onScreen(QPointF(card.left() - 24, card.top() + 40)), onScreen(QPointF(card.left() - 4, card.bottom() - 40)))},
            {"right of the card", QRect(onScreen(QPointF(card.right() + 4, card.top() + 40)), onScreen(QPointF(card.right() + 24, card.bottom() - 40)))},
        };
        const auto darkest = [&] {
            const QImage shot = desktopClient.screenshot();
            double dark = 0;
            for (const auto &strip : beside)
                dark = std::max(dark, share(shot, strip.area, 0, backdrop - 16));
            return dark;
        };
        EXPECT_FALSE(waitUntil([&] { return darkest() > 0.01; }, 3000)) << "dark: " << darkest();
        const QImage shot = desktopClient.screenshot();
        for (const auto &strip : beside)
            EXPECT_GT(share(shot, strip.area, backdrop - 6, backdrop + 6), 0.99) << strip.name;
    }

    bool startsComposited = false;
    QDBusConnection locker = bus.connect(QStringLiteral("locker"));
    Compositor compositor{display.name()};
};

class ComposedLockScreenPanelsE2eTest : public LockScreenPanelsE2eTest {
protected:
    ComposedLockScreenPanelsE2eTest() { startsComposited = true; }
};

// Under a compositor that casts shadows, as picom's sample configuration
// has it.
class ShadowingLockScreenPanelsE2eTest : public LockScreenPanelsE2eTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_NO_FATAL_FAILURE(LockScreenPanelsE2eTest::beforeLaunch());
        ASSERT_TRUE(shadowingCompositor.start());
    }

    Compositor shadowingCompositor{display.name(), Compositor::Shadows::on};
};

// The app in a Wayland session (through XWayland), where captures of the
// screen are black: the display stays the private X server.
class WaylandSessionLockScreenPanelsE2eTest : public LockScreenPanelsE2eTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_NO_FATAL_FAILURE(LockScreenPanelsE2eTest::beforeLaunch());
        quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-quib-absent"));
    }
};

// The glass of the card's regular style over an opaque grey.
int glassOn(int background)
{
    return Rendering::greyOf(Glass::fill(LockPlayerStyle::glass), background);
}

// On the white desktop: the ink of the dimmed backdrop (white under an 18 %
// dim) and of the clock's white text.
constexpr int backdropLow = 190;
constexpr int backdropHigh = 225;

} // namespace

TEST_F(LockScreenPanelsE2eTest, WithoutACompositorTheDesktopAndTheBackdropShowAroundTheCard)
{
    lock(true);
    ASSERT_TRUE(waitUntil([&] { return showsCard(); }, 10000)) << "the card of the lock-screen player";
    const QRect above = aboveTheCard();
    // The desktop's white, no black box.
    EXPECT_TRUE(waitUntil([&] { return share(desktopClient.screenshot(), above, 250, 255) > 0.99; }, 5000))
        << "white: " << share(desktopClient.screenshot(), above, 250, 255);

    // The lyrics bring the backdrop, with the clock at its top, behind the
    // card.
    debug(QStringLiteral("lock-lyrics-on"));
    EXPECT_TRUE(waitUntil([&] { return share(desktopClient.screenshot(), above, backdropLow, backdropHigh) > 0.6; }, 8000))
        << "backdrop: " << share(desktopClient.screenshot(), above, backdropLow, backdropHigh);
    const QImage shot = desktopClient.screenshot();
    EXPECT_LT(share(shot, above, 0, 40), 0.01) << "black";
    const QRect clock = QRect(playerFrame.left(), int(LockBackdropView::clockTop(QSizeF(1280, 800))), playerFrame.width(), 90);
    EXPECT_GT(share(shot, clock, 245, 255), 0.01) << "the clock's white digits";
}

TEST_F(LockScreenPanelsE2eTest, WithoutACompositorTheGlassShowsWhatLiesBehindIt)
{
    lock(true);
    ASSERT_TRUE(waitUntil([&] { return showsCard(); }, 10000)) << "the card of the lock-screen player";
    // The white desktop under the glass's tint, as a compositor shows it.
    EXPECT_TRUE(waitUntil([&] { return std::abs(glassGrey().value_or(0) - glassOn(255)) <= 6; }, 5000))
        << glassGrey().value_or(-1) << " for " << glassOn(255);

    // Over the backdrop the lyrics bring: its blurred, dimmed picture of
    // the screen.
    debug(QStringLiteral("lock-lyrics-on"));
    ASSERT_TRUE(waitUntil([&] { return share(desktopClient.screenshot(), aboveTheCard(), backdropLow, backdropHigh) > 0.6; }, 8000));
    EXPECT_TRUE(waitUntil([&] { return glassGrey().value_or(0) > glassOn(64); }, 5000)) << glassGrey().value_or(-1) << " for " << glassOn(64);
}

TEST_F(LockScreenPanelsE2eTest, TheBackdropBlursTheDesktopNotTheCardAboveIt)
{
    expectTheBackdropBesideTheCard();
}

TEST_F(ComposedLockScreenPanelsE2eTest, TheBackdropBlursTheDesktopNotTheTranslucentCardAboveIt)
{
    expectTheBackdropBesideTheCard();
}

TEST_F(LockScreenPanelsE2eTest, ALockDuringThePreviewKeepsTheGlassOnTheDesktop)
{
    ASSERT_TRUE(previewShowsTheCard());
    const QStringList preview = windowsAt(playerFrame);
    ASSERT_EQ(preview.size(), 1);
    lock(true);
    // The preview's panel fades out as the lock's appears: the new glass
    // shows the desktop, not the panel leaving.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList shown = windowsAt(playerFrame);
            return shown.size() == 1 && shown != preview;
        },
        8000));
    EXPECT_TRUE(waitUntil([&] { return showsCard(); }, 5000));
    EXPECT_NEAR(glassGrey().value_or(0), glassOn(255), 6);
}

TEST_F(LockScreenPanelsE2eTest, ClicksOnTheClearPartOfThePreviewReachTheWindowBelow)
{
    const xcb_window_t below = desktopClient.showWindow(QRect(300, 40, 680, 700), NotchDesktop::Shade::white);
    ASSERT_TRUE(previewShowsTheCard());
    const QPoint clear = onScreen(QPointF(LockScreenPlayerView::size.width() / 2, 300));
    ASSERT_TRUE(aboveTheCard().contains(clear));
    display.movePointer(clear);
    display.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return desktopClient.wasClicked(below); }, 5000));

    // The card itself still takes its clicks.
    display.movePointer(onScreen(cardLayout().buttons[2].center()));
    display.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(player.waitForCall(QStringLiteral("PlayPause")));
}

TEST_F(ComposedLockScreenPanelsE2eTest, ClicksOnTheClearPartOfTheTranslucentPreviewReachTheWindowBelow)
{
    const xcb_window_t below = desktopClient.showWindow(QRect(300, 40, 680, 700), NotchDesktop::Shade::white);
    ASSERT_TRUE(previewShowsTheCard());
    display.movePointer(onScreen(QPointF(LockScreenPlayerView::size.width() / 2, 300)));
    display.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return desktopClient.wasClicked(below); }, 5000));
}

TEST_F(ComposedLockScreenPanelsE2eTest, WhenTheCompositorStopsThePanelsTakeTheirShapes)
{
    ASSERT_TRUE(showsOnlyTheNotch()) << "the notch";
    compositor.stop();
    // No black block where the notch's window is.
    EXPECT_TRUE(showsOnlyTheNotch()) << "the notch without a compositor";
    ASSERT_TRUE(previewShowsTheCard());
    EXPECT_EQ(share(desktopClient.screenshot(), aboveTheCard(), 250, 255), 1.0);
}

TEST_F(LockScreenPanelsE2eTest, WhenACompositorStartsThePanelsTurnTranslucent)
{
    ASSERT_TRUE(previewShowsTheCard());
    // Without a compositor the glass shows the picture of the white desktop
    // taken before the panel appeared.
    EXPECT_TRUE(waitUntil([&] { return std::abs(glassGrey().value_or(0) - glassOn(255)) <= 6; }, 5000)) << glassGrey().value_or(-1);
    ASSERT_TRUE(compositor.start());
    // Over the desktop itself: a grey it takes now shows through the glass,
    // which no picture taken before has.
    constexpr int grey = 160;
    desktopClient.paintDesktop(grey);
    EXPECT_TRUE(waitUntil([&] { return std::abs(glassGrey().value_or(0) - glassOn(grey)) <= 6; }, 8000))
        << glassGrey().value_or(-1) << " for " << glassOn(grey);
    EXPECT_TRUE(showsOnlyTheNotch());
}

TEST_F(ShadowingLockScreenPanelsE2eTest, NoShadowFallsOnTheClearPartsOfThePanels)
{
    ASSERT_TRUE(previewShowsTheCard());
    const QImage shot = desktopClient.screenshot();
    // The desktop as the compositor shows it, far from every panel.
    const int desktopGrey = qGray(shot.pixel(10, 790));
    // The notch's window is 929 × 304, centred at the top; the player's
    // stands below it.
    const struct {
        const char *name;
        QRect area;
    } areas[] = {
        {"along the notch window's left edge", QRect(130, 0, 100, 340)},
        {"along its right edge", QRect(1050, 0, 100, 340)},
        {"along its bottom edge", QRect(130, 260, 1020, 80)},
        {"along the player window's left edge", QRect(380, 340, 70, 250)},
        {"along its right edge", QRect(830, 340, 70, 250)},
        {"in the player window's clear part", aboveTheCard()},
    };
    for (const auto &[name, area] : areas)
        EXPECT_GT(share(shot, area, desktopGrey - 3, desktopGrey + 3), 0.999) << name << ": " << share(shot, area, desktopGrey - 3, desktopGrey + 3);
}

// No capture of the screen: the glass and the backdrop show the dark picture
// that stands in for it, neither the white desktop a capture would show
// under Xvfb nor the black XWayland gives.
TEST_F(WaylandSessionLockScreenPanelsE2eTest, TheGlassAndTheBackdropShowADarkPictureInPlaceOfTheScreen)
{
    const QImage standIn = Panel::darkScreen(QSize(1, 800));
    lock(true);
    ASSERT_TRUE(waitUntil([&] { return showsCard(); }, 10000)) << "the card of the lock-screen player";
    const int glassRow = onScreen(QPointF(0, cardLayout().card.top() + 8)).y();
    const int beneath = qGray(standIn.pixel(0, glassRow));
    EXPECT_TRUE(waitUntil([&] { return std::abs(glassGrey().value_or(0) - glassOn(beneath)) <= 6; }, 5000))
        << glassGrey().value_or(-1) << " for " << glassOn(beneath);

    // The backdrop: the picture dimmed, with the clock's white digits.
    debug(QStringLiteral("lock-lyrics-on"));
    const QRect above = aboveTheCard();
    const int lightest = qGray(standIn.pixel(0, above.top()));
    const int darkest = int(qGray(standIn.pixel(0, above.bottom())) * (1 - BlurBackdrop::dimAlpha));
    EXPECT_TRUE(waitUntil([&] { return share(desktopClient.screenshot(), above, darkest - 4, lightest) > 0.6; }, 8000))
        << "backdrop: " << share(desktopClient.screenshot(), above, darkest - 4, lightest);
    const QImage shot = desktopClient.screenshot();
    EXPECT_LT(share(shot, above, 0, darkest - 5), 0.01) << "black";
    EXPECT_LT(share(shot, above, 100, 244), 0.05) << "the desktop";
}
