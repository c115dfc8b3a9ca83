#include "Shared/Panel.h"

#include "Platform/WindowServer.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

namespace {

Panel::Transparency transparencyFor(bool hasCompositor)
{
    return hasCompositor ? Panel::Transparency::translucent : Panel::Transparency::shapedToSilhouette;
}

} // namespace

Panel::Panel(const QRect &frame, QGraphicsScene *scene, WindowServer &windowServer, QBindable<bool> hasCompositor, Input input)
    : QGraphicsView(scene)
    , m_windowServer(windowServer)
    , m_hasCompositor(hasCompositor)
    , m_input(input)
    , m_transparency(transparencyFor(hasCompositor.value()))
    , m_region(QRect(QPoint(), frame.size()))
{
    if (m_transparency == Transparency::shapedToSilhouette)
        m_shape = m_region;
    m_silhouette.addRect(QRectF(QPointF(), frame.size()));
    // Not a tool window: compositors cast a shadow of a tool window's whole
    // rectangle, not of what it draws.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    setWindowFlag(Qt::WindowTransparentForInput, input == Input::none);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::NoBrush);
    // Clear where the scene draws nothing. Not through a style sheet: its
    // style matches rules at every paint, and animations paint 60 times a
    // second.
    viewport()->setAutoFillBackground(false);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSceneRect(QRectF(QPointF(0, 0), frame.size()));
    setGeometry(frame);
    setFixedSize(frame.size());
    m_compositorNotifier = m_hasCompositor.addNotifier([this] { setTransparency(transparencyFor(m_hasCompositor.value())); });
}

Panel::~Panel()
{
    if (m_placed && windowHandle())
        m_windowServer.hidePanel(*windowHandle());
}

void Panel::setVisible(bool visible)
{
    if (!visible) {
        if (std::exchange(m_placed, false) && windowHandle())
            m_windowServer.hidePanel(*windowHandle());
        QGraphicsView::setVisible(false);
        return;
    }
    if (m_placed) {
        QGraphicsView::setVisible(true);
        return;
    }
    m_placed = true;
    // The window exists, unshown, for the window server to place it.
    create();
    // The panel lives as long as its window: the window server drops the call
    // of a window destroyed before it is placed.
    m_windowServer.showPanel(*windowHandle(), geometry(), [this] { QGraphicsView::setVisible(true); });
}

QImage Panel::grabScreen(WindowServer &windowServer, const QRect &area)
{
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        return {};
    if (!windowServer.canCaptureScreen())
        return darkScreen(area.size());
    const QRect onScreen = area.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height()).toImage();
}

QImage Panel::darkScreen(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(58, 58, 64));
    gradient.setColorAt(1, QColor(24, 24, 28));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QRegion Panel::silhouetteRegion() const
{
    return QRegion(m_silhouette.toFillPolygon().toPolygon());
}

bool Panel::followsSilhouette() const
{
    return m_transparency == Transparency::shapedToSilhouette || m_input == Input::silhouette;
}

void Panel::setSilhouette(const QPainterPath &silhouette)
{
    m_silhouette = silhouette;
    // A translucent panel that takes clicks everywhere needs no region.
    if (!followsSilhouette())
        return;
    const QRegion region = silhouetteRegion();
    if (region == m_region)
        return;
    m_region = region;
    applyShape();
    applyInputRegion();
}

void Panel::setTransparency(Transparency transparency)
{
    if (transparency == m_transparency)
        return;
    m_transparency = transparency;
    m_region = silhouetteRegion();
    applyShape();
}

void Panel::applyShape()
{
    if (m_transparency == Transparency::translucent) {
        if (m_shape) {
            setShape(std::nullopt);
            // A compositor may show nothing of the window where its shape
            // was (picom 12 does) until the window draws there again: it
            // draws all of itself.
            viewport()->update();
        }
    } else if (m_region.isEmpty()) {
        // Nothing to show: the window goes, and draws and takes nothing.
        if (isVisible()) {
            hide();
            m_hiddenForShape = true;
        }
        return;
    } else if (isVisible() && m_shape && !(m_region - *m_shape).isEmpty()) {
        // A shape that uncovers part of the window waits for the frame drawn
        // for it (paintEvent): the window system keeps no picture of a
        // window outside its shape, and would show there at once whatever
        // the window held before (earlier frames, an earlier panel). One
        // that only takes parts away applies at once.
        viewport()->update(m_region - *m_shape);
        return;
    } else {
        setShape(m_region);
    }
    if (std::exchange(m_hiddenForShape, false))
        show();
}

void Panel::setShape(const std::optional<QRegion> &shape)
{
    m_shape = shape;
    if (windowHandle())
        m_windowServer.setShape(*windowHandle(), shape);
}

void Panel::paintEvent(QPaintEvent *event)
{
    QGraphicsView::paintEvent(event);
    // Only a frame that draws all the shape would uncover lets it follow.
    if (m_transparency == Transparency::translucent || !m_shape || m_region == *m_shape || !(m_region - *m_shape - event->region()).isEmpty())
        return;
    m_painted = m_region;
    // The toolkit puts the frame out once every paint of it is done.
    if (!std::exchange(m_shapeQueued, true))
        QMetaObject::invokeMethod(this, &Panel::followPaintedFrame, Qt::QueuedConnection);
}

void Panel::followPaintedFrame()
{
    m_shapeQueued = false;
    // The shape of the frame on screen, even where the silhouette has moved
    // on since: the next frame brings the next shape.
    if (m_transparency == Transparency::translucent || !isVisible() || !m_shape || m_painted == *m_shape)
        return;
    const QRegion uncovered = m_painted - *m_shape;
    setShape(m_painted);
    // What the shape uncovers, from the frame put out, right behind it: the
    // window showed its own picture there only inside the old shape.
    if (!uncovered.isEmpty())
        backingStore()->flush(uncovered, windowHandle());
}

void Panel::applyInputRegion()
{
    // The window's shape bounds its input too; with a compositor the input
    // region alone keeps clicks off the clear parts.
    if (m_input == Input::silhouette && isVisible() && windowHandle())
        m_windowServer.setInputRegion(*windowHandle(), m_region);
}

void Panel::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // Before the window is mapped, so no compositor shades it even once, and
    // it shows its shape from the start.
    if (windowHandle()) {
        m_windowServer.excludeFromShadows(*windowHandle());
        m_windowServer.setShape(*windowHandle(), m_shape);
    }
    applyInputRegion();
}
