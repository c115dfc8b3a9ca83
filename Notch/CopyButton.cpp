#include "Notch/CopyButton.h"

#include "Model/AppModel.h"
#include "Notch/PlayerSection.h"

CopyButton::CopyButton(AppModel &app, double size, QGraphicsItem *parent)
    : MediaButton(
          app.services().scheduler, QStringLiteral("link"), size, false,
          [this, &app] {
              app.nowPlaying.copyToPasteboard();
              m_confirmation.confirm();
          },
          parent)
    , m_confirmation(app.services().scheduler, [this] {
        const auto look = PlayerSection::extraButtonLook(ExtraButton::copy, 0, 0, m_confirmation.isShown());
        setSymbol(look->symbol);
        setActive(look->active);
    })
{
}
