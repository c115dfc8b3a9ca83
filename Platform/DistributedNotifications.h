#pragma once

#include "Support/Subscription.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// Notifications between processes of the same user: the command line's alert
// requests and usage announcements, and the diagnostic channel. A name is the
// reverse-domain identifier and a member, "com.brenvask.Quib.notify".
//
// Also answers the one question the command line asks of the app's side:
// whether the app runs. The app claims its name once at launch; a second
// launch finds the name taken and asks the running app to reopen instead.
class DistributedNotifications {
public:
    using UserInfo = QMap<QString, QString>;
    // Any local process may post: a notification whose object and user
    // information together pass 64 KB (in UTF-8) is not read further, and its
    // user information counts as malformed.
    static constexpr qsizetype maximumSize = 64 * 1024;

    struct Notification {
        QString name;
        QString object;
        // None when the sender's user information was not a dictionary of
        // strings, or was too large.
        std::optional<UserInfo> userInfo;
    };
    using Handler = std::function<void(const Notification &)>;

    virtual ~DistributedNotifications() = default;

    // Sends a notification; delivery is not confirmed.
    virtual void post(const QString &name, const QString &object, const UserInfo &userInfo) = 0;
    // Returns once every notification posted so far has left this process, so
    // a short-lived command can exit right after.
    virtual void flush() = 0;

    // Calls `handler` on the main thread for each notification of that name
    // from any sender, until the subscription ends.
    [[nodiscard]] virtual Subscription observe(const QString &name, Handler handler) = 0;

    // The app's claim to be the one running instance. False when another
    // process holds it (or there is no way to claim it).
    [[nodiscard]] virtual bool claimApplication(const QString &identifier) = 0;
    // The process id of the running instance holding `identifier`, if any.
    virtual std::optional<qint64> applicationProcessId(const QString &identifier) const = 0;

    // A later launch of the app asks the running instance holding
    // `identifier` to reopen. False when no instance answered.
    [[nodiscard]] virtual bool reopenApplication(const QString &identifier) = 0;
    // Calls `handler` on the main thread whenever a later launch asks this
    // instance to reopen, until the subscription ends. A request that
    // arrives after the claim while no handler is set is handed to the next
    // one set.
    [[nodiscard]] virtual Subscription observeReopen(std::function<void()> handler) = 0;

    // Calls `handler` on the main thread whenever another program asks the
    // running app to toggle the microphone's mute (a keyboard shortcut of the
    // desktop, where the app's own key cannot be taken), until the
    // subscription ends.
    [[nodiscard]] virtual Subscription observeMicrophoneToggle(std::function<void()> handler) = 0;
};
