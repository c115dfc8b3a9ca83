#pragma once

#include "Shared/OverlayDrawing.h"

#include <QImage>

class MarqueeText;

// A gliding marquee's frames through its panel's overlay (OverlayPresenter).
// Where the overlay composes from pictures it keeps
// (PanelOverlay::drawsMasked), the text and the edge fades are pictures given
// once, and a frame names where the two copies of the text stand: no pixels
// sent. Otherwise each frame is the field drawn over the scene's own pixels
// beneath it into a picture kept between frames and sent whole. Neither uses
// the scene, the toolkit's painting, the backing store or an allocation.
class MarqueeOverlayDrawing final : public OverlayDrawing {
public:
    explicit MarqueeOverlayDrawing(MarqueeText &text);

    bool prepare(const Geometry &geometry) override;
    void drawFrame(PanelOverlay &overlay, const Geometry &geometry, MonotonicTime frame) override;

private:
    enum Picture { label, fade };

    MarqueeText &m_text;
    QImage m_frame;
    // The text's and the fades' pictures as the overlay keeps them.
    qint64 m_labelKey = 0;
    qint64 m_fadeKey = 0;
};
