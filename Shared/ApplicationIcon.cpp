#include "Shared/ApplicationIcon.h"

#include "Support/Resources.h"

#include <QFileInfo>
#include <QPainter>
#include <QWidget>

namespace {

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
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

QWidget *ApplicationIcon::view(int size, QWidget *parent)
{
    return new IconView(size, parent);
}
