#include "Settings/SettingsControls.h"

#include "Platform/Symbols.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QProperty>

#include <cmath>

namespace {

// A symbol drawn centred in its own box.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, double size, QColor color, double boxWidth, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_size(size)
        , m_color(std::move(color))
    {
        setFixedSize(int(boxWidth), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPointF centre = QRectF(rect()).center();
        Symbols::draw(painter, QRectF(centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size), m_name, m_color);
    }

private:
    QString m_name;
    double m_size;
    QColor m_color;
};

// Keeps a predicate's result in a property and applies it to the widget at
// once and whenever anything the predicate reads changes; owned by the
// widget.
class PredicateFollower : public QObject {
public:
    using Apply = std::function<void(QWidget *, bool)>;

    PredicateFollower(QWidget *widget, std::function<bool()> predicate, Apply apply)
        : QObject(widget)
    {
        m_holds.setBinding(std::move(predicate));
        m_follow = m_holds.addNotifier([this, widget, apply] { apply(widget, m_holds.value()); });
        apply(widget, m_holds.value());
    }

private:
    QProperty<bool> m_holds;
    QPropertyNotifier m_follow;
};

} // namespace

void showWhile(QWidget *widget, std::function<bool()> predicate)
{
    new PredicateFollower(widget, std::move(predicate), [](QWidget *shown, bool holds) {
        // A row not placed yet would open as a window of its own: showing it
        // is left to the layout it joins.
        if (holds && shown->isWindow())
            return;
        shown->setVisible(holds);
    });
}

void enableWhile(QWidget *widget, std::function<bool()> predicate)
{
    auto *dimming = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(dimming);
    new PredicateFollower(widget, std::move(predicate), [dimming](QWidget *enabled, bool holds) {
        enabled->setEnabled(holds);
        dimming->setOpacity(holds ? 1.0 : 0.5);
    });
}

QWidget *symbolView(const QString &name, double size, const QColor &color, double boxWidth, QWidget *parent)
{
    return new SymbolView(name, size, color, boxWidth, parent);
}

QString secondsText(double value)
{
    return QString::number(value, 'f', 1) + u's';
}
