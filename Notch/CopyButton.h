#pragma once

#include "Shared/CopyConfirmation.h"
#include "Shared/MediaButton.h"

class NowPlayingModel;
class Scheduler;

// The copy button of the transport row: puts the song line on the
// clipboard and shows a check mark for a while (CopyConfirmation).
class CopyButton : public MediaButton {
    Q_OBJECT
public:
    CopyButton(NowPlayingModel &nowPlaying, Scheduler &scheduler, double size, QGraphicsItem *parent = nullptr);

    bool isCopied() const { return m_confirmation.isShown(); }

private:
    CopyConfirmation m_confirmation;
};
