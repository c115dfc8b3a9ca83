#pragma once

#include "Shared/OverlayDrawing.h"
#include "Shared/WaveformView.h"

#include <QColor>
#include <QList>

#include <array>

// The waveform's frames through its panel's overlay (OverlayPresenter): every
// bar's column at every height is a picture made the first time it is
// needed, the bar drawn over the scene's own pixels beneath it, and a frame
// puts five of them: no pixels sent, no allocation. Heights are an eighth
// of a device pixel apart: an edge differs from the scene's drawing by at
// most a sixteenth of a pixel's coverage.
class WaveformOverlayDrawing final : public OverlayDrawing {
public:
    static constexpr int levelsPerPixel = 8;

    explicit WaveformOverlayDrawing(WaveformView &view);

    bool prepare(const Geometry &geometry) override;
    void drawFrame(PanelOverlay &overlay, const Geometry &geometry, MonotonicTime frame) override;

private:
    // The picture of bar `bar` at height `level` (in 1/levelsPerPixel
    // device pixels).
    QImage barPicture(const Geometry &geometry, int bar, int level) const;

    WaveformView &m_view;
    std::array<QRect, WaveformView::barCount> m_columns;
    int m_levels = 0;
    // The colours the pictures were made with.
    QList<QColor> m_colors;
};
