#pragma once

#include "LockScreen/LyricsLayerView.h"
#include "LockScreen/LyricsScroller.h"
#include "NowPlaying/LyricsModel.h"
#include "Support/Scheduler.h"

#include <QGraphicsObject>
#include <QProperty>
#include <QPropertyNotifier>

#include <memory>

class NowPlayingModel;

// The lyrics of the current song as the lyrics model has them: the scrolling
// column for timed and untimed lines, a message while they load or when the
// song has none.
class LyricsView : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double messageSize = 22;

    LyricsView(LyricsModel &lyrics, NowPlayingModel &nowPlaying, Scheduler &scheduler, const QSizeF &size, QGraphicsItem *parent = nullptr);
    ~LyricsView() override;

    void setSize(const QSizeF &size);
    // The message shown instead of lines; empty while lines show.
    QString message() const { return m_message; }
    // The column while lines show.
    LyricsLayerView *layerView() const { return m_layer; }

    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void show(const LyricsContent &content);

    NowPlayingModel &m_nowPlaying;
    Scheduler &m_scheduler;
    QSizeF m_size;
    QString m_message;
    LyricsLayerView *m_layer = nullptr;
    std::unique_ptr<LyricsScroller> m_scroller;
    QProperty<LyricsContent> m_content;
    QPropertyNotifier m_contentNotifier;
};
