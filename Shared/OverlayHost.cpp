#include "Shared/OverlayHost.h"

#include "Platform/PanelOverlay.h"
#include "Platform/WindowServer.h"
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
    if (QGraphicsScene *scene = m_panel.scene())
        scene->installEventFilter(this);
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
