#include "Settings/PickerRow.h"

#include "Settings/SettingsControls.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Shared/Widgets/SettingsStyle.h"
#include "Shared/Widgets/SettingsText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The pop-up menu of a PickerRow: the style sheet's box with a painted
// up-and-down chevron, the mark of a menu.
class MenuButton : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SettingsText::secondary(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF centre(width() - 12, height() / 2.0);
        painter.drawPolyline(QPolygonF{centre + QPointF(-3, -1.5), centre + QPointF(0, -4.5), centre + QPointF(3, -1.5)});
        painter.drawPolyline(QPolygonF{centre + QPointF(-3, 1.5), centre + QPointF(0, 4.5), centre + QPointF(3, 1.5)});
    }
};

} // namespace

PickerRow::PickerRow(const QString &title, QStringList labels, SettingsBinding<int> selection, std::optional<QString> icon, QWidget *parent)
    : QWidget(parent)
    , m_menu(new MenuButton(this))
{
    setMinimumHeight(42);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(SettingsText::label(title, 13, QFont::Normal, SettingsText::primary(), this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (icon)
        row->addWidget(symbolView(*icon, 12, SettingsText::secondary(), 14, this), 0, Qt::AlignVCenter);
    m_menu->addItems(labels);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_menu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu->setFont(Typography::systemFont(13));
    // Reached with Tab; the arrows choose as the menu does.
    m_menu->setFocusPolicy(Qt::TabFocus);
    m_menu->setProperty("focusRingRadius", 5.0);
    // Dark, like the rest of the window, whatever the desktop's theme.
    m_menu->setStyleSheet(QStringLiteral("QComboBox { color: %1; background: rgba(255,255,255,20); border: 1px solid rgba(255,255,255,26);"
                                         " border-radius: 5px; padding: 2px 22px 2px 8px; }"
                                         "QComboBox::drop-down { border: none; width: 0; }"
                                         "QComboBox QAbstractItemView { color: %1; background: %2; selection-background-color: %3;"
                                         " selection-color: black; border: 1px solid rgba(255,255,255,30); }")
                              .arg(SettingsText::primary().name(QColor::HexArgb), SettingsStyle::detailBackground().name(),
                                   AppColors::accent().name()));
    row->addWidget(m_menu, 0, Qt::AlignVCenter);

    m_shown.setBinding([read = selection.read] { return read(); });
    m_menu->setCurrentIndex(m_shown.value());
    m_follow = m_shown.addNotifier([this] { m_menu->setCurrentIndex(m_shown.value()); });
    connect(m_menu, &QComboBox::activated, this, [this, write = selection.write](int index) {
        write(index);
        m_menu->setCurrentIndex(m_shown.value());
    });
}
