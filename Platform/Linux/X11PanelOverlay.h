#pragma once

#include "Platform/PanelOverlay.h"

#include <QPointer>
#include <QSize>
#include <QWindow>

#include <xcb/xcb.h>

#include <map>
#include <memory>

// A child window of the panel's X window, of the panel's depth, with no
// input shape (the pointer's events go to the panel). Its background pixmap
// is the background, so the X server itself repairs an exposure with it;
// each picture is a pixmap on the server, and a put is one copy between
// them on the toolkit's own connection: a frame of a few pictures sends a
// few hundred bytes.
class X11PanelOverlay final : public PanelOverlay {
public:
    // None when the panel's window is no X window, or its depth has no
    // 32-bit, least-significant-byte-first image format (the toolkit's
    // premultiplied ARGB, sent as it is).
    static std::unique_ptr<X11PanelOverlay> create(xcb_connection_t *connection, QWindow &panel);
    ~X11PanelOverlay() override;
    X11PanelOverlay(const X11PanelOverlay &) = delete;
    X11PanelOverlay &operator=(const X11PanelOverlay &) = delete;

    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    void setPicture(int index, const QImage &image) override;
    bool hasPicture(int index) const override { return m_pictures.count(index) != 0; }
    void clearPictures() override;
    void put(int index, const QPoint &position) override;
    void draw(const QImage &image, const QPoint &position) override;
    void flush() override;

private:
    struct Picture {
        xcb_pixmap_t pixmap = XCB_NONE;
        QSize size;
    };

    X11PanelOverlay(xcb_connection_t *connection, QWindow &panel, xcb_window_t parent, quint8 depth);
    // A pixmap of the panel's depth holding `image`.
    xcb_pixmap_t upload(const QImage &image);
    // Sends `image` (premultiplied ARGB) into `drawable` at `position`.
    void putImage(xcb_drawable_t drawable, const QImage &image, const QPoint &position);
    // The panel's X window still exists: the overlay's window went with it
    // otherwise.
    bool parentExists() const;

    xcb_connection_t *const m_connection;
    const QPointer<QWindow> m_panel;
    const xcb_window_t m_parent;
    const quint8 m_depth;
    xcb_window_t m_window = XCB_NONE;
    xcb_gcontext_t m_gc = XCB_NONE;
    xcb_pixmap_t m_background = XCB_NONE;
    std::map<int, Picture> m_pictures;
    bool m_shown = false;
};
