#include "Shared/Widgets/FocusRing.h"

#include "Shared/AppColors.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

// The accent outline, `radius` at the control's corners.
class Outline : public QWidget {
public:
    Outline(double radius, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr double line = 2;
        const double radius = m_radius + FocusRing::outset - line / 2;
        painter.setPen(QPen(AppColors::accent(), line));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), radius, radius);
    }

private:
    const double m_radius;
};

} // namespace

FocusRing::FocusRing(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusRing::follow(QWidget *focused)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = nullptr;
    delete m_outline;
    const bool ringed = focused && focused != m_window && m_window->isAncestorOf(focused) && focused->parentWidget()
                     && !focused->property("drawsOwnFocus").toBool();
    if (!ringed)
        return;
    m_target = focused;
    m_target->installEventFilter(this);
    const QVariant radius = focused->property("focusRingRadius");
    m_outline = new Outline(radius.isValid() ? radius.toDouble() : 6.0, focused->parentWidget());
    place();
}

void FocusRing::place()
{
    if (!m_outline)
        return;
    if (!m_target || !m_target->isVisible()) {
        m_outline->hide();
        return;
    }
    m_outline->setGeometry(m_target->geometry().adjusted(-outset, -outset, outset, outset));
    m_outline->show();
    m_outline->raise();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
