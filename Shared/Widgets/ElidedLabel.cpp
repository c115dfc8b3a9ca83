#include "Shared/Widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>

ElidedLabel::ElidedLabel(QString text, QWidget *parent)
    : QLabel(parent)
    , m_full(std::move(text))
{
    setTextFormat(Qt::PlainText);
    setText(m_full);
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: the text is cut at any width short of its exact advance,
    // which a whole number of pixels rounded to the nearest may be.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_full)));
    return QSize(width + contentsMargins().left() + contentsMargins().right(), QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + contentsMargins().left() + contentsMargins().right(),
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width()));
    setToolTip(isElided() ? m_full : QString());
}
