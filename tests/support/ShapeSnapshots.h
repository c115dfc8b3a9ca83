#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

// Pictures of a private display's screen taken the moment a window's shape
// changes (the shape extension's notification), with the server grabbed:
// each shows the window as that change left it, whatever its owner sends
// next. Without a compositor the screen shows a window only inside its
// shape, so these are the moments a window can show what it drew before.
class ShapeSnapshots {
public:
    explicit ShapeSnapshots(const QString &display);
    ~ShapeSnapshots();
    ShapeSnapshots(const ShapeSnapshots &) = delete;
    ShapeSnapshots &operator=(const ShapeSnapshots &) = delete;

    // Follows the shape of the topmost mapped window at `point` of the
    // screen; false when there is none.
    bool follow(const QPoint &point);
    // Waits (bounded) for the next change of the followed window's shape
    // and gives `area` of the screen then (changes that came together give
    // one picture); a null image when none came in time.
    QImage next(const QRect &area, int milliseconds = 5000);
    // Forgets the changes that came so far.
    void skipPending();

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_shapeEvent = 0;
};
