#pragma once

#include "Platform/SessionLock.h"
#include "Support/Observers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <optional>

// The lock state from the screen lockers on the session bus and logind on the
// system bus. A locker announces itself through ActiveChanged under one of
// the names org.freedesktop, org.gnome, org.mate, org.cinnamon or org.xfce
// .ScreenSaver, on the object and interface of that name; logind through this
// session's object (its Lock and Unlock signals and its LockedHint property).
// Each is heard only from the current owner of its name and on its object:
// any program can send the same signals.
//
// The last word wins, whichever source said it, the locker on the X display
// that the platform passes on too: lockers started through logind often
// leave its state as it is. A locker that announced the lock ends it by
// leaving the bus. Only changes of the state are announced.
//
// The display is kept awake through the screen saver's Inhibit (a cookie
// given back with UnInhibit) or, where no screen saver answers, through
// logind's "idle" inhibitor (a file descriptor closed to release). Every call
// is asynchronous.
class DBusSessionLock final : public QObject, public SessionLock {
    Q_OBJECT
public:
    // logind's id of this process's session: XDG_SESSION_ID, else "auto"
    // (the session logind finds for the caller).
    static QString currentSessionId();

    DBusSessionLock(const QDBusConnection &sessionBus, const QDBusConnection &systemBus, const QString &sessionId);
    ~DBusSessionLock() override;

    [[nodiscard]] Subscription observe(Handler handler) override { return m_observers.add(std::move(handler)); }
    Inhibition keepDisplayAwake(const QString &reason, std::function<void(bool)> answered) override;
    void release(Inhibition inhibition) override;

    // A locker that announces itself on the X display rather than on a bus
    // (xscreensaver) locked or unlocked; its word counts as the others' do.
    // Its end is its unlock, which it reports itself.
    void displayLockerChanged(Change change) { setLocked(change == Change::locked); }

    // The object path logind gives the session `id` (its label escaping).
    static QString sessionPath(const QString &id);

private Q_SLOTS:
    void lockerActiveChanged(bool active, const QDBusMessage &message);
    void lockerOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void loginLock();
    void loginUnlock();
    void loginPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    struct Request {
        std::function<void(bool)> answered;
        // Set once held: the screen saver's cookie, or logind's descriptor.
        std::optional<uint> cookie;
        QDBusUnixFileDescriptor descriptor;
    };

    void followLoginSession(const QString &path);
    void setLocked(bool locked);
    void inhibitThroughLogin(Inhibition inhibition, const QString &reason);
    void answer(Inhibition inhibition, bool held);
    void unInhibit(uint cookie);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    QDBusServiceWatcher m_lockerOwners;
    Observers<Change> m_observers;
    bool m_locked = false;
    // The lockers that announced the lock in force, by name.
    QSet<QString> m_announcingLockers;
    QHash<Inhibition, Request> m_requests;
    Inhibition m_nextInhibition = 1;
};
