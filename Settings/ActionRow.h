#pragma once

#include "Shared/Widgets/SettingsButton.h"

#include <QProperty>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// What an ActionRow shows: a title, an optional status line with a green
// dot, the title of its button, and optionally a line about the action's
// result under them: a warning, in yellow, or its failure, in red.
struct ActionRowContent {
    enum class Tone { warning, failure };
    struct Message {
        QString text;
        Tone tone = Tone::warning;
        bool operator==(const Message &) const = default;
    };

    QString title;
    std::optional<QString> status;
    QString button;
    std::optional<Message> message = std::nullopt;
    bool operator==(const ActionRowContent &) const = default;
};

// A row with a title, an optional status line and a small button that runs
// `action`, hidden while its text is empty. The content is read through a binding, so the row follows
// whatever it reads.
class ActionRow : public QWidget {
    Q_OBJECT
public:
    ActionRow(std::function<ActionRowContent()> content, std::function<void()> action, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    // Hidden while there is no status.
    QLabel *status() const { return m_status; }
    // Hidden while there is no message.
    QLabel *message() const { return m_message; }
    SettingsButton *button() const { return m_button; }

private:
    void apply();

    QLabel *m_title;
    QWidget *m_statusLine;
    QLabel *m_status;
    QLabel *m_message;
    SettingsButton *m_button;
    QProperty<ActionRowContent> m_content;
    QPropertyNotifier m_follow;
};
