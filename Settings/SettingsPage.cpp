#include "Settings/SettingsPage.h"

#include "Settings/SidebarIcon.h"
#include "Shared/Widgets/SettingsStyle.h"
#include "Shared/Widgets/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

void fillBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

SettingsPage::SettingsPage(SettingsPageID page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_scroll(new QScrollArea(this))
{
    fillBackground(this, SettingsStyle::detailBackground());

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("settingsPageHeader"));
    header->setFixedHeight(52);
    fillBackground(header, SettingsStyle::detailBackground());
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 16, 0);
    headerRow->setSpacing(9);
    headerRow->addWidget(new SidebarIcon(page, 22, header), 0, Qt::AlignVCenter);
    headerRow->addWidget(SettingsText::label(SettingsPages::title(page), 15, QFont::Bold, SettingsText::primary(), header), 0,
                         Qt::AlignVCenter);
    headerRow->addStretch(1);

    auto *content = new QWidget;
    fillBackground(content, SettingsStyle::detailBackground());
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 4, 16, 22);
    m_column->setSpacing(10);
    m_column->addStretch(1);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls, and the page scrolls to the one it reaches.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A thin bar without arrows that suits the dark page.
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 3px 2px 3px 0; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,64); border-radius: 3px; min-height: 32px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: rgba(255,255,255,110); }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(scrollBarWidth));
    m_scroll->setWidget(content);
    fillBackground(m_scroll->viewport(), SettingsStyle::detailBackground());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_scroll, 1);
}

QLabel *SettingsPage::addSectionLabel(const QString &text)
{
    QLabel *label = SettingsText::label(text, 13, QFont::DemiBold, SettingsText::secondary());
    label->setContentsMargins(6, 8, 0, 0);
    addWidget(label);
    return label;
}

SettingsCard *SettingsPage::addCard()
{
    auto *card = new SettingsCard;
    addWidget(card);
    return card;
}

QLabel *SettingsPage::addText(const QString &text)
{
    QLabel *label = SettingsText::label(text, 12, QFont::Normal, SettingsText::secondary());
    label->setWordWrap(true);
    label->setContentsMargins(6, 0, 6, 0);
    addWidget(label);
    return label;
}

void SettingsPage::addWidget(QWidget *widget)
{
    // Before the closing stretch, which keeps the column at the top.
    m_column->insertWidget(m_column->count() - 1, widget);
}
