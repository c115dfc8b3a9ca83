#pragma once

#include "Shared/WaveformView.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWindow>

#include <array>
#include <memory>
#include <optional>

class PanelOverlay;

// The waveform's frames drawn through its panel's overlay while the view
// stands still on the panel (no move, scale, fade or clip between two
// frames): every bar's column at every height is a picture made once, the
// bar drawn over the scene's own pixels beneath it, and a frame puts five of
// them, without the scene, the toolkit's painting or an allocation. While the
// view moves, or where the window system offers no overlay, the scene draws
// it. Heights are an eighth of a device pixel apart: an edge differs from
// the scene's drawing by at most a sixteenth of a pixel's coverage.
class WaveformOverlay {
public:
    static constexpr int levelsPerPixel = 8;

    explicit WaveformOverlay(WaveformView &view);
    ~WaveformOverlay();
    WaveformOverlay(const WaveformOverlay &) = delete;
    WaveformOverlay &operator=(const WaveformOverlay &) = delete;

    // Shows the view's present frame through the overlay; false when the
    // scene must draw it: the view moved since the last frame, or it cannot
    // be shown this way where it stands.
    bool present();
    // The scene painted the view's rectangle. While frames go through the
    // overlay someone else repainted there, and what lies beneath the bars
    // is taken again at the next frame; otherwise the scene draws the view
    // now, and the overlay hides.
    void sceneRepainted();
    // The scene draws the view from its next paint on, when the overlay
    // hides (so the bars never vanish in between).
    void release();
    // Hides the overlay at once: the view is no longer shown.
    void hide();
    // The scene is being drawn for the overlay's background: the view
    // draws nothing of its own.
    bool isCapturing() const { return m_capturing; }

private:
    // Where the view stands in its panel's window and how it draws.
    struct Placement {
        QWindow *window = nullptr;
        // The view's origin, in device pixels of the window.
        QPointF origin;
        double devicePixelRatio = 1;
        QSizeF size;
        double opacity = 1;
        QList<QColor> colors;
        bool operator==(const Placement &) const = default;
    };
    std::optional<Placement> placement() const;
    // Takes what the scene draws beneath the view and shows the overlay
    // over it; false when the view cannot be drawn this way.
    bool prepare(const Placement &placement);
    // What the scene draws in `area` (device pixels) without the view.
    QImage capture(const QRect &area, double devicePixelRatio);
    // The picture of bar `bar` at height `level` (in 1/levelsPerPixel
    // device pixels).
    QImage barPicture(int bar, int level) const;

    WaveformView &m_view;
    std::unique_ptr<PanelOverlay> m_overlay;
    // The window the overlay was asked of, whether or not it gave one.
    QPointer<QWindow> m_overlayWindow;
    std::optional<Placement> m_lastPlacement;
    // What the pictures were made for: the placement without its whole
    // pixels, the background beneath the view and the columns.
    std::optional<Placement> m_prepared;
    QRect m_area;
    QImage m_background;
    std::array<QRect, WaveformView::barCount> m_columns;
    int m_levels = 0;
    bool m_presenting = false;
    bool m_stale = false;
    // The placement cannot be drawn through an overlay; asked again when it
    // changes.
    bool m_unusable = false;
    bool m_capturing = false;
};
