#include "Notch/CopyButton.h"

#include "NowPlaying/NowPlayingModel.h"
#include "Notch/PlayerSection.h"

CopyButton::CopyButton(NowPlayingModel &nowPlaying, Scheduler &scheduler, double size, QGraphicsItem *parent)
    : MediaButton(
          scheduler, QStringLiteral("link"), size, false,
          [this, &nowPlaying] {
              nowPlaying.copyToPasteboard();
              m_confirmation.confirm();
          },
          parent)
    , m_confirmation(scheduler, [this] {
        const auto look = PlayerSection::extraButtonLook(ExtraButton::copy, 0, 0, m_confirmation.isShown());
        setSymbol(look->symbol);
        setActive(look->active);
    })
{
}
