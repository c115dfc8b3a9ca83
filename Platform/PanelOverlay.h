#pragma once

#include "Support/MonotonicTime.h"

#include <span>

class QImage;
class QPoint;
class QRect;

// A small window of the app's own inside one of its panels' windows, which
// the window system draws from pictures it keeps: a frame of an animation
// shows by naming which picture goes where, without the toolkit painting or
// sending pixels. It takes no input: the panel beneath it gets the pointer
// as before. Its window goes with the panel's. Main thread only.
class PanelOverlay {
public:
    virtual ~PanelOverlay() = default;

    // Shows the overlay over `area` of the panel's window (device pixels),
    // filled with `background` (the area's size); what is put afterwards
    // goes over it. Exposed parts of the overlay show the background again
    // until the next put. Where the window system cannot show it there now,
    // it stays hidden (isShown()).
    virtual void show(const QRect &area, const QImage &background) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;

    // Keeps `image` as picture `index` for put(), in place of an earlier
    // picture of that index. Pictures are small and kept by the window
    // system, so a put sends no pixels.
    virtual void setPicture(int index, const QImage &image) = 0;
    virtual bool hasPicture(int index) const = 0;
    // Forgets every picture.
    virtual void clearPictures() = 0;
    // Puts picture `index` with its top left corner at `position` of the
    // overlay (device pixels).
    virtual void put(int index, const QPoint &position) = 0;
    // Draws `image` with its top left corner at `position` of the overlay
    // (device pixels), sending its pixels: for frames that no few pictures
    // make up.
    virtual void draw(const QImage &image, const QPoint &position) = 0;
    // Whether drawMasked() composes from pictures the window system keeps
    // now; otherwise a frame that needs it is drawn whole (draw()).
    virtual bool drawsMasked() const = 0;
    // Replaces what `area` of the overlay (device pixels) shows with the
    // background there and, over it, a clear layer of the area's size that
    // holds picture `index` at each of `positions` (relative to the area),
    // the layer's alpha multiplied by picture `maskIndex`'s (its top left at
    // the area's) and by `opacity`. Pictures as for put(); premultiplied
    // ARGB, composed as the toolkit's painter composes (source over).
    virtual void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) = 0;
    // How many frames, one frame interval (1 / Scheduler::framesPerSecond)
    // apart, the overlay keeps ahead to show each at its time while the app
    // sleeps; 1 where a frame shows when it is flushed.
    virtual int framesAhead() const { return 1; }
    // Starts the frame shown at `at` (the monotonic clock, CLOCK_MONOTONIC
    // in milliseconds): what is put and drawn until the next beginFrame()
    // or flush() composes it, over the frame composed before it (or the
    // background after show()). The first beginFrame() after a flush
    // replaces every frame kept for `at` and later: once flushed, none of
    // them shows, and the last frame begun shows from its time on until a
    // later flush replaces it. Frames are begun in increasing time within a
    // pass.
    virtual void beginFrame(MonotonicTime at) {}
    // Hands what was put and drawn since the last flush to the window
    // system.
    virtual void flush() = 0;
};
