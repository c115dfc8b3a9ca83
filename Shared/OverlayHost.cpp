#include "Shared/OverlayHost.h"

#include "Platform/PanelOverlay.h"
#include "Platform/WindowServer.h"
#include "Shared/OverlaidItem.h"
#include "Shared/Panel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>

namespace {

// An item's question to its scene: which panel's host shows it. Every panel
// of the scene answers.
class HostRequest : public QEvent {
public:
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    HostRequest()
        : QEvent(eventType())
    {
    }

    OverlayHost *host = nullptr;
    int answers = 0;
};

} // namespace

OverlayHost::OverlayHost(Panel &panel)
    : m_panel(panel)
{
    m_panel.installEventFilter(this);
    if (QGraphicsScene *scene = m_panel.scene()) {
        scene->installEventFilter(this);
        tellItems();
    }
}

OverlayHost::~OverlayHost()
{
    // The host answers no more before the items ask again; their ticks leave
    // the clock as it goes.
    if (QGraphicsScene *scene = m_panel.scene()) {
        scene->removeEventFilter(this);
        tellItems();
    }
    m_frameClock.reset();
}

void OverlayHost::tellItems()
{
    for (QGraphicsItem *item : m_panel.scene()->items()) {
        if (auto *overlaid = dynamic_cast<OverlaidItem *>(item))
            overlaid->hostChanged();
    }
}

FrameClock &OverlayHost::frameClock(Scheduler &scheduler)
{
    if (!m_frameClock) {
        m_frameClock = std::make_unique<FrameClock>(scheduler);
        panelChanged();
    }
    return *m_frameClock;
}

void OverlayHost::panelChanged()
{
    ++m_generation;
    QWindow *window = m_panel.windowHandle();
    if (window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window)
            m_window->installEventFilter(this);
    }
    if (m_frameClock)
        m_frameClock->setVisible(m_panel.isVisible() && m_window && m_window->isExposed());
}

OverlayHost *OverlayHost::of(QGraphicsScene &scene)
{
    HostRequest request;
    QCoreApplication::sendEvent(&scene, &request);
    return request.answers == 1 ? request.host : nullptr;
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == HostRequest::eventType() && watched == m_panel.scene()) {
        auto *request = static_cast<HostRequest *>(event);
        request->host = this;
        ++request->answers;
        return false;
    }
    if (watched == &m_panel || watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WinIdChange:
        case QEvent::ScreenChangeInternal:
        case QEvent::Expose:
            panelChanged();
            break;
        default:
            break;
        }
    }
    return false;
}

std::optional<OverlayHost::Placement> OverlayHost::placementOf(const QGraphicsItem &item) const
{
    QWindow *window = m_panel.windowHandle();
    // handle() first: winId() would make the window system's window.
    if (!window || !window->handle() || !m_panel.isVisible())
        return std::nullopt;
    const QTransform transform = item.deviceTransform(m_panel.viewportTransform());
    if (transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const double ratio = window->devicePixelRatio();
    const QPointF origin = (QPointF(transform.dx(), transform.dy()) + m_panel.viewport()->pos()) * ratio;
    return Placement{window, window->winId(), origin, ratio};
}

std::unique_ptr<PanelOverlay> OverlayHost::createOverlay() const
{
    QWindow *window = m_panel.windowHandle();
    return window ? m_panel.windowServer().createOverlay(*window) : nullptr;
}

QImage OverlayHost::render(const QRect &area, double ratio) const
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(m_panel.renderHints());
    painter.translate(-area.topLeft());
    painter.scale(ratio, ratio);
    painter.translate(m_panel.viewport()->pos());
    painter.setTransform(m_panel.viewportTransform(), true);
    const QRectF source = painter.transform().inverted().mapRect(QRectF(image.rect()));
    if (QGraphicsScene *scene = m_panel.scene())
        scene->render(&painter, source, source);
    return image;
}

QPainter::RenderHints OverlayHost::renderHints() const
{
    return m_panel.renderHints();
}
