#pragma once

#include "Platform/Linux/X11/X11PresentQueue.h"
#include "Platform/OverlayPictures.h"
#include "Platform/PanelOverlay.h"

#include <QPointer>
#include <QSize>
#include <QWindow>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class PresentClocks;

// A child window of the panel's X window, of the panel's depth, with no
// input shape (the pointer's events go to the panel). Its background pixmap
// is the background, so the X server itself repairs an exposure with it;
// each picture is a pixmap on the server, and a put is one copy between
// them on the toolkit's own connection: a frame of a few pictures sends a
// few hundred bytes. A masked layer is composed on the server by the
// rendering extension (X Render) in a pixmap of the area's size and copied
// to the window in one piece, where the panel's depth is 32 bits (the
// toolkit's premultiplied ARGB, with alpha).
//
// Where the server offers the Present extension, frames are kept ahead
// (X11PresentQueue): each frame begun is composed on the server in a pixmap
// of its own, a copy of the frame before it with the frame's puts and layer
// over it, and presented for the refresh at its time. Per span of a second
// the main thread then composes the span's frames in one pass (some ten
// requests a frame, no pixels) and writes them to the socket once, and the
// app sleeps until the next span: no event, reply or timer comes per frame.
// Every minute (a second after the first at first) the app's own connection
// is told the time of one refresh of the panel's window, read in one
// wake-up, for all the overlays of the panel (PresentClocks). hide(), and
// show() while frames are kept, put a new window in place of the overlay's:
// the server drops the frames it keeps only with their window. Without
// Present, framesAhead() is 1 and frames are drawn into the window as they
// come.
class X11PanelOverlay final : public PanelOverlay {
public:
    // None when the panel's window is no X window, or its depth has no
    // 32-bit, least-significant-byte-first image format (the toolkit's
    // premultiplied ARGB, sent as it is). Frames are kept ahead where
    // `clocks`, on the app's own connection to the same server (which
    // outlive the overlay), learn the times of the refreshes.
    static std::unique_ptr<X11PanelOverlay> create(xcb_connection_t *connection, QWindow &panel, PresentClocks *clocks);
    // The same in `parent`, an X window of `depth` that outlives the
    // overlay.
    static std::unique_ptr<X11PanelOverlay> create(xcb_connection_t *connection, xcb_window_t parent, quint8 depth, PresentClocks *clocks);
    ~X11PanelOverlay() override;
    X11PanelOverlay(const X11PanelOverlay &) = delete;
    X11PanelOverlay &operator=(const X11PanelOverlay &) = delete;

    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    void setPicture(int index, const QImage &image) override;
    bool hasPicture(int index) const override { return m_pictures.find(index) != nullptr; }
    void clearPictures() override;
    void put(int index, const QPoint &position) override;
    void draw(const QImage &image, const QPoint &position) override;
    bool drawsMasked() const override;
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override;
    void flush() override;
    int framesAhead() const override;
    void beginFrame(MonotonicTime at) override;

private:
    struct Picture {
        xcb_pixmap_t pixmap = XCB_NONE;
        QSize size;
        // The pixmap as the rendering extension names it, made when first
        // composed.
        xcb_render_picture_t picture = XCB_NONE;
    };

    X11PanelOverlay(xcb_connection_t *connection, QWindow *panel, xcb_window_t parent, quint8 depth, PresentClocks *clocks);
    // Makes the overlay's window in the panel's, unmapped.
    void makeWindow();
    // The server drops the frames it keeps for a window only with the
    // window (an unmapped one still shows them, unseen, and would show the
    // later ones once mapped again; one about to show cannot be replaced):
    // whether frames are kept that hide() or show() must drop.
    bool dropsFrames() const;
    // Puts a new window, unmapped, in place of the overlay's; the one it
    // replaces, for the caller to destroy.
    xcb_window_t replaceWindow();
    // Where puts and layers go: the frame begun, else the window. Draws
    // while frames are kept begin a frame for the next refresh, which
    // replaces them.
    xcb_drawable_t target();
    // A pixmap of the panel's depth and `size`.
    xcb_pixmap_t createPixmap(const QSize &size);
    // A pixmap of the panel's depth holding `image`.
    xcb_pixmap_t upload(const QImage &image);
    // Sends `image` (premultiplied ARGB) into `drawable` at `position`.
    void putImage(xcb_drawable_t drawable, const QImage &image, const QPoint &position);
    // The panel's X window still exists: the overlay's window went with it
    // otherwise.
    bool parentExists() const;
    // The rendering extension's name of `pixmap`, of the panel's format.
    xcb_render_picture_t renderPicture(xcb_pixmap_t pixmap);
    // Makes the area and layer pixmaps of `size` unless they are.
    void prepareScratch(const QSize &size);
    void freeScratch();
    void freePicture(Picture &picture);

    xcb_connection_t *const m_connection;
    // The parent is a panel's window, which may go before the overlay;
    // otherwise it outlives the overlay.
    const bool m_followsPanel;
    const QPointer<QWindow> m_panel;
    const xcb_window_t m_parent;
    const quint8 m_depth;
    xcb_window_t m_window = XCB_NONE;
    xcb_gcontext_t m_gc = XCB_NONE;
    xcb_pixmap_t m_background = XCB_NONE;
    OverlayPictures<Picture> m_pictures;
    bool m_shown = false;
    QSize m_size;
    // None without the clocks.
    std::unique_ptr<X11PresentQueue> m_queue;
    // The frames begun since the last flush, each composed in a pixmap of
    // its own.
    std::vector<X11PresentQueue::Frame> m_pass;
    // The last frame composed before them, where the next pass starts (the
    // background when none).
    xcb_pixmap_t m_lastFrame = XCB_NONE;
    // The rendering extension's picture format of 32-bit ARGB, asked for
    // when the overlay is made and read once the answer has come (none
    // until then, or where the panel's depth is not 32 bits).
    mutable std::optional<xcb_render_query_pict_formats_cookie_t> m_formatsAsked;
    mutable xcb_render_pictformat_t m_format = XCB_NONE;
    // The area composed before it is copied to the window, and the layer
    // composed before it goes over the area's background; both kept
    // between frames.
    struct Scratch {
        xcb_pixmap_t pixmap = XCB_NONE;
        xcb_render_picture_t picture = XCB_NONE;
    };
    Scratch m_area;
    Scratch m_layer;
    QSize m_scratchSize;
    // The layer's alpha at an opacity below one.
    xcb_render_picture_t m_opacityPicture = XCB_NONE;
    double m_opacity = 1;
};
