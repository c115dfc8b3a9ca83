#pragma once

#include "Shared/ItemOverlay.h"

class MarqueeText;

// A gliding marquee's frames through its panel's overlay (ItemOverlay): each
// frame is the field drawn over the scene's own pixels beneath it into a
// picture kept between frames and sent as it is, without the scene, the
// toolkit's painting, the backing store or an allocation.
class MarqueeOverlay final : public ItemOverlay {
public:
    explicit MarqueeOverlay(MarqueeText &text);

protected:
    bool prepare(const Geometry &geometry) override;
    void drawFrame(PanelOverlay &overlay, const Geometry &geometry) override;

private:
    MarqueeText &m_text;
    QImage m_frame;
};
