#pragma once

#include "Platform/Fake/FakeWindowServer.h"
#include "Shared/Panel.h"
#include "Support/ManualScheduler.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QProperty>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

// A dark card in a panel whose window server offers overlays, for the items
// that draw their frames through one: what the overlay shows is checked
// against what the scene itself draws.
class OverlayPanelTest : public ::testing::Test {
protected:
    static inline const QColor cardColor{30, 30, 36};

    void SetUp() override
    {
        windowServer.offersOverlays = true;
        card->setBrush(cardColor);
        card->setPen(Qt::NoPen);
        scene.addItem(card);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // Frames of the animations, with the paints they cause.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            scheduler.advance(1 / Scheduler::framesPerSecond);
            // The scene's repaint and the window's paint are posted.
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
        }
    }
    // Time up to the overlay's (the last one made unless given) next frame
    // and not beyond, so the scene draws at the moment the frame was drawn
    // for; false when none comes within two frames.
    bool nextOverlayFrame() { return nextFrameOf(overlay()); }
    bool nextFrameOf(const FakePanelOverlay::State &state)
    {
        const int flushes = state.flushes;
        for (int millisecond = 0; millisecond < 2 * 17 && state.flushes == flushes; ++millisecond)
            scheduler.advance(0.001);
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        return state.flushes > flushes;
    }
    const FakePanelOverlay::State &overlay() const { return *windowServer.overlays.back().second; }
    bool overlayShown() const { return !windowServer.overlays.empty() && overlay().shown; }

    // What the scene itself draws in `area` of the window, the item's own
    // paint included.
    QImage sceneDrawing(const QRect &area)
    {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(panel.renderHints());
        scene.render(&painter, QRectF(image.rect()), QRectF(area));
        return image;
    }
    // What the window shows: its last paint (no new one), with the pictures
    // of the overlays shown over it.
    QImage seen() const
    {
        QImage image = panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto &[window, state] : windowServer.overlays) {
            if (state->shown)
                painter.drawImage(state->area.topLeft(), state->picture());
        }
        return image;
    }
    // The largest difference of a channel between two pictures of a size.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                    std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        return largest;
    }
    // The overlay (the last one made unless given) shows what the scene
    // draws now, within `tolerance` a channel, and more than the background
    // alone.
    ::testing::AssertionResult showsTheScenesDrawing(int tolerance) { return showsTheScenesDrawing(tolerance, overlay()); }
    ::testing::AssertionResult showsTheScenesDrawing(int tolerance, const FakePanelOverlay::State &state)
    {
        if (!state.shown)
            return ::testing::AssertionFailure() << "the overlay is not shown";
        const QImage shown = state.picture();
        const QImage drawn = sceneDrawing(state.area);
        if (shown.size() != drawn.size())
            return ::testing::AssertionFailure() << "sizes differ";
        if (const int difference = largestDifference(shown, drawn); difference > tolerance)
            return ::testing::AssertionFailure() << "differs by " << difference;
        if (shown == state.background)
            return ::testing::AssertionFailure() << "nothing over the background";
        return ::testing::AssertionSuccess();
    }
    // Every pixel of `image` is the card's.
    static bool isCard(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != cardColor)
                    return false;
            }
        }
        return !image.isNull();
    }

    ManualScheduler scheduler;
    FakeWindowServer windowServer;
    QProperty<bool> hasCompositor{true};
    QGraphicsScene scene;
    QGraphicsRectItem *card = new QGraphicsRectItem(0, 0, 200, 40);
    Panel panel{QRect(0, 0, 200, 40), &scene, windowServer, QBindable<bool>(&hasCompositor), Panel::Input::none};
};
