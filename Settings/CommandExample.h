#pragma once

#include "Shared/CopyConfirmation.h"

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class Workspace;

// A line of shell text in a monospaced font with a button that copies it to
// the clipboard. After a copy the button shows a check mark for a while
// (CopyConfirmation).
class CommandExample : public QWidget {
    Q_OBJECT
public:
    CommandExample(const QString &command, Workspace &workspace, Scheduler &scheduler, QWidget *parent = nullptr);
    ~CommandExample() override;

    QString command() const { return m_command; }
    QToolButton *copyButton() const { return m_copy; }
    // The check mark is shown.
    bool isCopied() const { return m_confirmation.isShown(); }
    // The text as drawn: cut with an ellipsis when the line is too narrow.
    QString shownText() const;

    // Puts the command on the clipboard and shows the check mark.
    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showCopyState();

    const QString m_command;
    Workspace &m_workspace;
    QLabel *m_text;
    QToolButton *m_copy;
    CopyConfirmation m_confirmation;
};
