#include "Settings/TileSelector.h"

#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Shared/Widgets/SettingsStyle.h"
#include "Shared/Widgets/SettingsText.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tilePadding = 12;
constexpr double tileSpacing = 10;
constexpr double tileLabelGap = 7;

QFont tileLabelFont(bool selected)
{
    return Typography::systemFont(12, selected ? QFont::DemiBold : QFont::Normal);
}

double tileLabelHeight()
{
    return std::ceil(QFontMetricsF(tileLabelFont(true)).height());
}

} // namespace

TileSelector::TileSelector(std::vector<TileOption> options, SettingsBinding<int> selection, double height, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_selection(std::move(selection))
    , m_height(height)
    , m_move(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The ring goes around the tile the keyboard is on, not the whole row.
    setProperty("drawsOwnFocus", true);
    m_move->setDuration(150);
    m_move->setEasingCurve(QEasingCurve::OutCubic);
    m_move->setStartValue(0.0);
    m_move->setEndValue(1.0);
    connect(m_move, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_shown.setBinding([read = m_selection.read] { return read(); });
    m_current = m_shown.value();
    m_repaint = m_shown.addNotifier([this] {
        m_previous = m_current;
        m_current = m_shown.value();
        if (isVisible())
            m_move->start();
        update();
    });
}

double TileSelector::highlight(int index) const
{
    const double progress = m_move->state() == QAbstractAnimation::Running ? m_move->currentValue().toDouble() : 1.0;
    return (index == m_current ? progress : 0.0) + (index == m_previous ? 1.0 - progress : 0.0);
}

QRectF TileSelector::tileRect(int index) const
{
    const int n = count();
    if (index < 0 || index >= n)
        return {};
    const double tileWidth = (width() - 2 * tilePadding - tileSpacing * (n - 1)) / n;
    return QRectF(tilePadding + index * (tileWidth + tileSpacing), tilePadding, tileWidth, m_height + tileLabelGap + tileLabelHeight());
}

QSize TileSelector::sizeHint() const
{
    return QSize(300, int(std::ceil(2 * tilePadding + m_height + tileLabelGap + tileLabelHeight())));
}

void TileSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor selectedFill = AppColors::accent();
    selectedFill.setAlphaF(0.12f);
    for (int i = 0; i < count(); ++i) {
        const double selected = highlight(i);
        const QRectF tile = tileRect(i);
        const QRectF picture(tile.left(), tile.top(), tile.width(), m_height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::blend(SettingsStyle::tile(), selectedFill, selected));
        painter.drawRoundedRect(picture, 10, 10);
        painter.save();
        painter.setClipRect(picture);
        if (m_options[std::size_t(i)].preview)
            m_options[std::size_t(i)].preview(painter, picture);
        painter.restore();
        // Strokes lie inside the picture's border.
        const double line = 1 + 1.5 * selected;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppColors::blend(AppColors::white(0.07), AppColors::accent(), selected), line));
        const QRectF inner = picture.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.drawRoundedRect(inner, 10 - line / 2, 10 - line / 2);

        const QRectF label(tile.left(), picture.bottom() + tileLabelGap, tile.width(), tileLabelHeight());
        Typography::drawLine(painter, label, m_options[std::size_t(i)].label, tileLabelFont(selected >= 0.5),
                             AppColors::blend(SettingsText::secondary(), SettingsText::primary(), selected), Qt::AlignHCenter);
        if (hasFocus() && i == m_keyboard) {
            // The focus ring, outside the picture, in the tile row's padding.
            painter.setPen(QPen(AppColors::accent(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(picture.adjusted(-3, -3, 3, 3), 12, 12);
        }
    }
}

void TileSelector::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        m_keyboard = std::max(0, m_keyboard - 1);
        update();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_keyboard = std::min(count() - 1, m_keyboard + 1);
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As a click on the tile: also the selected one is written again.
        if (m_keyboard >= 0 && m_keyboard < count())
            m_selection.write(m_keyboard);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TileSelector::focusInEvent(QFocusEvent *event)
{
    // The keyboard starts on the selected tile.
    m_keyboard = std::clamp(m_shown.value(), 0, std::max(0, count() - 1));
    QWidget::focusInEvent(event);
    update();
}

void TileSelector::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TileSelector::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < count(); ++i) {
        if (tileRect(i).contains(event->position())) {
            // Also for the selected tile: the setting is written again.
            m_selection.write(i);
            return;
        }
    }
}
