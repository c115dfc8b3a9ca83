#include "App/FirstFrame.h"
#include "Support/ManualScheduler.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A window that counts what it drew.
class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        ++paints;
    }
};

} // namespace

// The call comes once, after the window drew its first frame, not as the
// window is shown.
TEST(FirstFrame, CallsOnceTheFirstWindowIsDrawn)
{
    ManualScheduler scheduler;
    CountingWidget widget;
    widget.resize(190, 32);
    widget.show();
    int calls = 0;
    int paintsAtCall = -1;
    FirstFrame firstFrame({widget.windowHandle()}, scheduler, [&] {
        ++calls;
        paintsAtCall = widget.paints;
    });
    EXPECT_EQ(calls, 0) << "not before the window is drawn";
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_GE(paintsAtCall, 1);
    widget.hide();
    widget.show();
    ASSERT_TRUE(waitUntil([&] { return widget.paints > paintsAtCall; }));
    EXPECT_EQ(calls, 1) << "a later exposure calls nothing";
}

// A window the display server never exposes holds the call back for
// longestWait at most; without windows it comes at the next turn of the
// event loop.
TEST(FirstFrame, CallsAllTheSameWithoutADrawnWindow)
{
    ManualScheduler scheduler;
    QWindow hidden;
    int calls = 0;
    FirstFrame neverShown({&hidden}, scheduler, [&] { ++calls; });
    scheduler.advance(FirstFrame::longestWait - 0.1);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    scheduler.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));

    int noWindowCalls = 0;
    FirstFrame none({}, scheduler, [&] { ++noWindowCalls; });
    EXPECT_EQ(noWindowCalls, 0) << "never from within the constructor";
    ASSERT_TRUE(waitUntil([&] { return noWindowCalls == 1; }));
    scheduler.advance(FirstFrame::longestWait);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls + noWindowCalls, 2) << "each calls once";
}
