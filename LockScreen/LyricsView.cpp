#include "LockScreen/LyricsView.h"

#include "NowPlaying/NowPlayingModel.h"
#include "Shared/Typography.h"

#include <QPainter>

LyricsView::LyricsView(LyricsModel &lyrics, NowPlayingModel &nowPlaying, Scheduler &scheduler, const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_nowPlaying(nowPlaying)
    , m_scheduler(scheduler)
    , m_size(size)
{
    m_content.setBinding([&lyrics] { return lyrics.content(); });
    m_contentNotifier = m_content.addNotifier([this] { show(m_content.value()); });
    show(m_content.value());
}

LyricsView::~LyricsView()
{
    // The scroller calls into the column.
    m_scroller.reset();
}

void LyricsView::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    if (m_layer)
        m_layer->setSize(size);
}

void LyricsView::show(const LyricsContent &content)
{
    m_scroller.reset();
    delete m_layer;
    m_layer = nullptr;
    m_message.clear();
    switch (content.kind) {
    case LyricsContent::Kind::synced:
    case LyricsContent::Kind::plain: {
        const bool synced = content.kind == LyricsContent::Kind::synced;
        m_layer = new LyricsLayerView(m_scheduler, m_size, this);
        m_scroller = std::make_unique<LyricsScroller>(m_scheduler, m_nowPlaying, content.lines,
                                                      [this, lines = content.lines, synced](int current) {
                                                          m_layer->update(lines, synced, current);
                                                      });
        break;
    }
    case LyricsContent::Kind::none:
    case LyricsContent::Kind::loading:
        m_message = QStringLiteral("Buscando a letra…");
        break;
    case LyricsContent::Kind::notFound:
        m_message = QStringLiteral("Letra não encontrada para esta música");
        break;
    }
    update();
}

void LyricsView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_message.isEmpty())
        return;
    painter->setPen(QColor::fromRgbF(1, 1, 1, 0.6));
    painter->setFont(Typography::systemFont(messageSize, QFont::DemiBold));
    painter->drawText(boundingRect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
}
