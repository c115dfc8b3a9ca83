#pragma once

#include "Support/FileError.h"
#include "Support/Worker.h"

#include <QBindable>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserDefaults;

// The app's two footholds outside itself, which the user switches on and off:
// the command link ~/.local/bin/quib (so that `quib ...` runs from any
// shell) and the coding agent's hook and status-line entries in
// ~/.claude/settings.json. Everything else in the agent's file is carried
// through; before the first change the file is copied once beside it.
//
// Main thread only. The file work runs in call order on a thread of its own
// and its results (the flags, `lastError`) are applied on the main thread in
// the same order, so an action's refresh shows its own write. Until then the
// flags keep their previous values.
class Integrations {
public:
    // The actions whose failure `lastError` reports.
    enum class Action { installCommand, uninstallCommand, connectClaudeCode, disconnectClaudeCode, disconnectStatusLine };

    static const QStringList hookEvents;
    static const QString hookMarker;
    static const QString statusLineMarker;
    // The user default that holds the command of the agent's former status
    // line, which `quib claude-statusline` runs after its own; inline, so
    // that the command words read it without the rest of this class.
    static inline const QString previousStatusLineKey = QStringLiteral("claudePreviousStatusLine");
    // The user default that holds the agent's former `statusLine` member as
    // JSON data (never written by this program).
    static const QString previousStatusLineJSONKey;

    // Paths under the user's home folder.
    QString commandPath() const;
    QString claudeSettingsPath() const;
    QString claudeSettingsBackupPath() const;
    // The running executable with symbolic links resolved, or none.
    static std::optional<QString> runningExecutable();

    // Works on the files under `homeFolder`.
    Integrations(UserDefaults &defaults, QString homeFolder, std::optional<QString> executable = runningExecutable());
    // Waits for the file work in progress; results not yet applied are dropped.
    ~Integrations();
    Integrations(const Integrations &) = delete;
    Integrations &operator=(const Integrations &) = delete;

    // ~/.local/bin/quib is a symbolic link to a program named quib, or is
    // this very program (installed into ~/.local, or a link to it).
    bool commandInstalled() const { return m_commandInstalled.value(); }
    QBindable<bool> bindableCommandInstalled() { return &m_commandInstalled; }
    // The command is this very program installed there (`cmake --install`
    // into ~/.local puts it so), not a link: uninstallCommand leaves it.
    bool commandIsProgram() const { return m_commandIsProgram.value(); }
    QBindable<bool> bindableCommandIsProgram() { return &m_commandIsProgram; }
    // Both hooks are in the agent's settings file.
    bool claudeConnected() const { return m_claudeConnected.value(); }
    QBindable<bool> bindableClaudeConnected() { return &m_claudeConnected; }
    // The agent's status line runs `quib claude-statusline`.
    bool statusLineConnected() const { return m_statusLineConnected.value(); }
    QBindable<bool> bindableStatusLineConnected() { return &m_statusLineConnected; }
    // The message of the last failed action; each action clears it.
    std::optional<QString> lastError() const { return m_lastError.value(); }
    QBindable<std::optional<QString>> bindableLastError() { return &m_lastError; }
    // The action that failed with `lastError`; none while there is no
    // message. Both change together.
    std::optional<Action> lastErrorAction() const { return m_lastErrorAction.value(); }
    QBindable<std::optional<Action>> bindableLastErrorAction() { return &m_lastErrorAction; }

    // Some action's results are still to be applied.
    bool isBusy() const { return m_pending > 0; }

    // Recomputes the three flags from the disk.
    void refresh();
    // Creates or replaces the command link; a failure sets `lastError`.
    void installCommand();
    // Removes the command link when it is the program's own or leads to this
    // program; the program itself installed there is never removed (a
    // failure says so).
    void uninstallCommand();
    // Points an existing link of the program's own at this executable;
    // never creates one, and changes neither the flags nor `lastError`.
    void repairCommandLink();
    // Installs the command link when needed and adds the two hooks.
    void connectClaudeCode();
    // Removes the program's hooks, keeping every other command.
    void disconnectClaudeCode();
    // Puts the agent's previous status line back, or removes the status line.
    void disconnectStatusLine();

private:
    struct Flags {
        bool commandInstalled = false;
        bool commandIsProgram = false;
        bool claudeConnected = false;
        bool statusLineConnected = false;
    };
    // What the file work of one action hands back to the main thread.
    struct Outcome {
        std::optional<QString> lastError;
        std::optional<Flags> flags;
        // The settings file was read, so the saved status line goes.
        bool forgetPreviousStatusLine = false;
    };

    // Runs `work` after every earlier action's work; applies its outcome on
    // the main thread after theirs. The outcome of an `action` replaces
    // `lastError`; refresh and repair, which have none, leave it.
    void enqueue(std::optional<Action> action, std::function<Outcome()> work);
    void apply(std::optional<Action> action, const Outcome &outcome);

    // The steps below run on the file thread; a failure says why.
    Flags readFlags() const;
    // Why the command link was not made: in the user's words and for the log.
    struct LinkFailure {
        QString reason;
        QString description;
    };
    [[nodiscard]] std::optional<LinkFailure> linkCommand(const std::optional<QString> &executable) const;
    std::optional<QString> linkTarget() const;
    // The program's own link is there, or the program itself is.
    bool isCommandInstalled() const;
    // The command path names this program's executable file.
    bool isThisProgram() const;
    [[nodiscard]] bool readClaudeSettings(QJsonObject &settings, FileError &error) const;
    [[nodiscard]] bool writeClaudeSettings(const QJsonObject &settings, FileError &error) const;
    // An event's entries without the program's hooks; a value that is not
    // an array of objects counts as no entries.
    static QJsonArray removingOurHooks(const QJsonValue &entries);
    bool claudeHooksInstalled() const;
    bool statusLineInstalled() const;
    // An action's end: `error` (none clears `lastError`) and the flags as
    // they are now.
    Outcome finished(std::optional<QString> error = std::nullopt) const;
    // Reads the agent's file, lets `change` edit it and writes it, unless
    // `change` returns false (then nothing is written or refreshed).
    Outcome changeClaudeSettings(const std::function<bool(QJsonObject &)> &change) const;
    Outcome connectHooks(const std::optional<QString> &executable) const;
    // The two failures of an action, in the user's words.
    QString linkError(const QString &reason) const;
    QString settingsError(const FileError &error) const;

    UserDefaults &m_defaults;
    // Read on the file thread too: never changed.
    const QString m_home;
    const std::optional<QString> m_executable;

    QProperty<bool> m_commandInstalled{false};
    QProperty<bool> m_commandIsProgram{false};
    QProperty<bool> m_claudeConnected{false};
    QProperty<bool> m_statusLineConnected{false};
    QProperty<std::optional<QString>> m_lastError;
    QProperty<std::optional<Action>> m_lastErrorAction;

    int m_pending = 0;
    // Actions reach the disk in call order. Declared last: ends its work
    // before what the work reads goes.
    Worker m_files{QStringLiteral("quib.integrations.files")};
};
