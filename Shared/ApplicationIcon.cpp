#include "Shared/ApplicationIcon.h"

#include "Support/Resources.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <memory>

namespace {

// Draws the SVG with QtSvg's renderer at whatever size is asked. A QIcon
// made from the file's path would need Qt's SVG icon and image plugins,
// which some releases ship in a package of their own that may be missing.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer)
        : m_renderer(std::move(renderer))
    {
    }

    QIconEngine *clone() const override { return new SvgIconEngine(m_renderer); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        m_renderer->render(painter, rect);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Clear first: the SVG leaves its corners empty.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

private:
    // Shared by the icon's copies, all on the GUI thread.
    const std::shared_ptr<QSvgRenderer> m_renderer;
};

class IconView : public QWidget {
public:
    IconView(int size, QWidget *parent)
        : QWidget(parent)
        , m_icon(ApplicationIcon::icon())
    {
        setFixedSize(size, size);
        setObjectName(QStringLiteral("applicationIcon"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_icon.paint(&painter, rect());
    }

private:
    const QIcon m_icon;
};

} // namespace

QIcon ApplicationIcon::icon()
{
    const QString path = Resources::sharePath(QStringLiteral("icons/") + QLatin1String(name) + QStringLiteral(".svg"));
    if (!QFileInfo::exists(path))
        return {};
    auto renderer = std::make_shared<QSvgRenderer>(path);
    return renderer->isValid() ? QIcon(new SvgIconEngine(std::move(renderer))) : QIcon();
}

QWidget *ApplicationIcon::view(int size, QWidget *parent)
{
    return new IconView(size, parent);
}
