#pragma once

#include "Settings/MonitorPageParts.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

// The yellow box that says what keeps a page from seeing its data: a title
// line with the warning symbol and, when there is something to do about
// it, a button; `explanation` under it.
class FullDiskAccessWarning : public WarningBox {
    Q_OBJECT
public:
    struct Action {
        QString title;
        std::function<void()> run;
    };

    FullDiskAccessWarning(const QString &title, const QString &explanation, std::optional<Action> action, QWidget *parent = nullptr);

    // None when the box has no action.
    QAbstractButton *actionButton() const { return m_button; }
    QLabel *explanation() const { return m_explanation; }

private:
    QAbstractButton *m_button = nullptr;
    QLabel *m_explanation;
};
