#pragma once

#include "Settings/SettingsPageID.h"
#include "Shared/Widgets/SettingsCard.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame of every settings page: a pinned header (the page's icon and
// title, 52 points tall) over a scrolling column of section labels, cards
// and explanatory texts on the page background.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // The width of the page's scroll bar, its handle and margins included.
    static constexpr int scrollBarWidth = 8;

    explicit SettingsPage(SettingsPageID page, QWidget *parent = nullptr);

    SettingsPageID page() const { return m_page; }

    QLabel *addSectionLabel(const QString &text);
    SettingsCard *addCard();
    // A secondary text under a card; wraps.
    QLabel *addText(const QString &text);
    // Any other child of the column.
    void addWidget(QWidget *widget);

    QScrollArea *scrollArea() const { return m_scroll; }

private:
    const SettingsPageID m_page;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
};
