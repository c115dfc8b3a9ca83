#pragma once

#include "Platform/KeyCapture.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

// Global key combinations through KDE's shortcut service (org.kde.kglobalaccel
// on the session bus, on Plasma's X11 and Wayland sessions alike), which
// hears them whichever window has the keyboard focus, Wayland windows
// included, where a grab of the X server hears nothing. A combination is
// registered as an action of the component "com.brenvask.Quib", named after
// the combination; the service reports each press as the component's
// globalShortcutPressed, and presses are taken only from the name's owner
// now. The service forgets its clients' actions when it stops (it runs in
// the desktop's shell, which may crash and be started again): each new owner
// of its name gets every held action registered again. Keys taken with any
// modifiers (the media keys) are not the service's to give: they go to
// `fallback`, as do the releases of its grabs. Main thread only.
class KGlobalAccelKeyCapture final : public QObject, public KeyCapture {
    Q_OBJECT
public:
    static const QString service;
    static const QString component;

    // Whether the service runs on `bus` now (it is not started for the
    // asking: on other desktops it could not take keys anyway).
    static bool isAvailable(const QDBusConnection &bus);

    KGlobalAccelKeyCapture(const QDBusConnection &bus, std::unique_ptr<KeyCapture> fallback);
    ~KGlobalAccelKeyCapture() override;

    // Registers the action and asks for the combination, without waiting for
    // the service: a refusal (another program holds the combination) is
    // logged when its answer comes, and the action then never fires.
    std::optional<Grab> grab(const KeyCombination &combination, Handler handler) override;
    std::optional<Grab> grabAnyModifiers(Qt::Key key, Decision decision, PressHandler handler) override;
    void release(Grab grab) override;
    bool canGrabAnyModifiers(Qt::Key key) override;
    bool sessionLendsAnyModifiers() const override;

    // The action's identifier as the service takes it: component, action,
    // and their names for people.
    static QStringList actionId(const KeyCombination &combination);

private Q_SLOTS:
    void shortcutPressed(const QString &componentName, const QString &actionName, qlonglong timestamp);
    void serviceOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    struct Action {
        KeyCombination combination;
        Handler handler;
    };
    // Registers the action of `combination` and asks for its keys, without
    // waiting for the service.
    void registerAction(const KeyCombination &combination);
    // Sends a call whose answer only matters when it is an error, then
    // logged with what was `asked` for.
    void send(const QString &method, const QVariantList &arguments, const QString &asked);

    QDBusConnection m_bus;
    std::unique_ptr<KeyCapture> m_fallback;
    // Grabs of this capture, numbered apart from the fallback's.
    std::map<Grab, Action> m_actions;
    Grab m_lastGrab;
    QDBusServiceWatcher m_serviceOwners;
};
