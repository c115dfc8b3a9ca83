#include "Settings/FullDiskAccessWarning.h"

#include "Shared/Widgets/SettingsButton.h"
#include "Shared/Widgets/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FullDiskAccessWarning::FullDiskAccessWarning(const QString &title, const QString &explanation, std::optional<Action> action, QWidget *parent)
    : WarningBox(parent)
    , m_explanation(pageNote(explanation, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(warningSymbol(this), 0, Qt::AlignVCenter);
    titleLine->addWidget(SettingsText::label(title, 13, QFont::DemiBold, SettingsText::primary(), this), 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    if (action) {
        m_button = new SettingsButton(action->title, SettingsButton::Look::standard, this);
        titleLine->addWidget(m_button, 0, Qt::AlignVCenter);
        connect(m_button, &QAbstractButton::clicked, this, [run = std::move(action->run)] {
            if (run)
                run();
        });
    }
    column->addLayout(titleLine);
    // Inside the box the explanation starts at the box's padding.
    m_explanation->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_explanation);
}
