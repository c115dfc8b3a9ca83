#pragma once

#include "Agent/ClaudeUsage.h"
#include "Agent/Integrations.h"
#include "Alerts/NotchBanner.h"
#include "Settings/ActionRow.h"
#include "Settings/SettingsPage.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class AppModel;
class Workspace;

// The "Avisos" page: the banners that scripts and the coding agent ask for,
// the agent's hooks, its usage limits and the `quib` command link.
class MessagesSettingsPage : public SettingsPage {
    Q_OBJECT
public:
    // The agent's desktop app, whose icon and name the demo banner shows.
    static const QString claudeAppBundleID;
    // The shell lines shown under the command link, in order.
    static const QStringList commandExamples;

    // Refreshes the integrations' state from the disk.
    explicit MessagesSettingsPage(AppModel &model, QWidget *parent = nullptr);

    // The usage row's status: the first rule that applies to the poller's
    // state, else the windows' percentages as of `now`.
    static QString claudeUsageStatus(const ClaudeUsage::Status &status, const std::optional<ClaudeUsageWindow> &fiveHour,
                                     const std::optional<ClaudeUsageWindow> &sevenDay, const QDateTime &now);
    // The rows whose status and button follow a state.
    static ActionRowContent claudeCodeRow(bool connected);
    static ActionRowContent claudeUsageRow(bool enabled, const QString &status);
    // What stands at the command's path.
    enum class CommandInPlace {
        none,
        // A link to the program, which the row's button removes.
        link,
        // The program itself, installed there: nothing the row can remove.
        program,
    };
    // The command's row; while the command is in a folder that is not on
    // this session's PATH, it says so.
    static ActionRowContent commandRow(CommandInPlace command, bool onPath = true);
    // The status line's row. It is shown while connected and, without its
    // status, while it stays to show the failure of its own action.
    static ActionRowContent statusLineRow(bool connected);
    // `content` with `error`, when there is one, in red under the row in
    // place of any warning.
    static ActionRowContent withError(ActionRowContent content, const std::optional<QString> &error);
    // Whether `folder` is one of the folders of `path`, a PATH value.
    static bool isOnPath(const QString &folder, const QString &path);
    // The row that lets the keyring ask the user for the agent's login.
    static bool showsPermissionRow(bool enabled, const ClaudeUsage::Status &status);
    // The banner of "Testar", shown for `duration` seconds.
    static NotchBanner demoBanner(const Workspace &workspace, double duration);

    // The usage status as of now.
    QString claudeUsageStatus() const;

private:
    void addAlertsCard();
    void addClaudeCodeSection();
    void addClaudeUsageSection();
    void addCommandSection();
    void showDemo();
    // The integrations' last error when one of `actions` failed with it.
    std::optional<QString> errorOf(std::initializer_list<Integrations::Action> actions) const;

    AppModel &m_model;
};
