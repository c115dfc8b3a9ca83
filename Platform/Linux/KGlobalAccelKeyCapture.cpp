#include "Platform/Linux/KGlobalAccelKeyCapture.h"

#include "Support/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QKeyCombination>

#include <algorithm>
#include <vector>

namespace {

const QString objectPath = QStringLiteral("/kglobalaccel");
const QString interfaceName = QStringLiteral("org.kde.KGlobalAccel");
const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");

// The flags of setShortcut: the keys are the action's default, or the ones
// it has now (the action is present). Without NoAutoloading the service keeps
// keys the user gave the action in the desktop's settings.
constexpr uint isDefault = 8;
constexpr uint setPresent = 2;

// Grabs of the fallback count up from 1; ours from the top half.
constexpr KeyCapture::Grab firstGrab = KeyCapture::Grab(1) << 63;

} // namespace

const QString KGlobalAccelKeyCapture::service = QStringLiteral("org.kde.kglobalaccel");
const QString KGlobalAccelKeyCapture::component = QStringLiteral("com.brenvask.Quib");

bool KGlobalAccelKeyCapture::isAvailable(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service);
}

KGlobalAccelKeyCapture::KGlobalAccelKeyCapture(const QDBusConnection &bus, std::unique_ptr<KeyCapture> fallback)
    : m_bus(bus)
    , m_fallback(std::move(fallback))
    , m_lastGrab(firstGrab)
    , m_serviceOwners(service, bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // Every path: the service names the component's object after it. A match
    // on the service's name takes the signals of its owner at the time only:
    // any other sender's, the owner's before a restart included, never come.
    if (!m_bus.connect(service, QString(), componentInterface, QStringLiteral("globalShortcutPressed"), this,
                       SLOT(shortcutPressed(QString, QString, qlonglong))))
        qCWarning(lcPlatform, "Quib: cannot hear KDE's global shortcuts: %s", qPrintable(m_bus.lastError().message()));
    connect(&m_serviceOwners, &QDBusServiceWatcher::serviceOwnerChanged, this, &KGlobalAccelKeyCapture::serviceOwnerChanged);
}

KGlobalAccelKeyCapture::~KGlobalAccelKeyCapture() = default;

QStringList KGlobalAccelKeyCapture::actionId(const KeyCombination &combination)
{
    const QString name = describe(combination);
    return {component, name, QStringLiteral("Quib"), name};
}

void KGlobalAccelKeyCapture::send(const QString &method, const QVariantList &arguments, const QString &asked)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, method);
    call.setArguments(arguments);
    // Reached where it runs, never started for Quib: on another desktop
    // with KDE's service installed, a call would start it, and a call sent
    // as it ends would start another.
    call.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [asked, method](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError())
            qCWarning(lcPlatform, "Quib: KDE's global shortcut service failed %s (%s): %s", qPrintable(method), qPrintable(asked),
                      qPrintable(reply.error().message()));
    });
}

void KGlobalAccelKeyCapture::registerAction(const KeyCombination &combination)
{
    const QStringList id = actionId(combination);
    const QList<int> keys{QKeyCombination(combination.modifiers, combination.key).toCombined()};
    const QString name = describe(combination);
    // Calls on one connection arrive in order: the action is registered
    // before its keys are set.
    send(QStringLiteral("doRegister"), {id}, name);
    send(QStringLiteral("setShortcut"), {id, QVariant::fromValue(keys), isDefault}, name);
    QDBusMessage present = QDBusMessage::createMethodCall(service, objectPath, interfaceName, QStringLiteral("setShortcut"));
    present.setArguments({id, QVariant::fromValue(keys), setPresent});
    present.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(present), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [name](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QList<int>> reply = *finished;
        if (reply.isError())
            qCWarning(lcPlatform, "Quib: KDE's global shortcut service did not take %s: %s", qPrintable(name), qPrintable(reply.error().message()));
        else if (reply.value().isEmpty() || reply.value().constFirst() == 0)
            qCWarning(lcPlatform, "Quib: %s is taken by another program in KDE's shortcuts", qPrintable(name));
        else
            qCInfo(lcPlatform, "Quib: %s taken through KDE's global shortcut service", qPrintable(name));
    });
}

std::optional<KeyCapture::Grab> KGlobalAccelKeyCapture::grab(const KeyCombination &combination, Handler handler)
{
    registerAction(combination);
    const Grab grab = ++m_lastGrab;
    m_actions.emplace(grab, Action{combination, std::move(handler)});
    return grab;
}

std::optional<KeyCapture::Grab> KGlobalAccelKeyCapture::grabAnyModifiers(Qt::Key key, Decision decision, PressHandler handler)
{
    return m_fallback->grabAnyModifiers(key, std::move(decision), std::move(handler));
}

void KGlobalAccelKeyCapture::release(Grab grab)
{
    const auto action = m_actions.find(grab);
    if (action == m_actions.end()) {
        m_fallback->release(grab);
        return;
    }
    const KeyCombination combination = action->second.combination;
    m_actions.erase(action);
    // Another grab of the same combination keeps the action.
    if (std::none_of(m_actions.begin(), m_actions.end(), [&](const auto &other) { return other.second.combination == combination; }))
        send(QStringLiteral("setInactive"), {actionId(combination)}, describe(combination));
}

bool KGlobalAccelKeyCapture::canGrabAnyModifiers(Qt::Key key)
{
    return m_fallback->canGrabAnyModifiers(key);
}

bool KGlobalAccelKeyCapture::sessionLendsAnyModifiers() const
{
    return m_fallback->sessionLendsAnyModifiers();
}

void KGlobalAccelKeyCapture::serviceOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    if (newOwner.isEmpty()) {
        qCInfo(lcPlatform, "Quib: KDE's global shortcut service stopped; its keys come back with it");
        return;
    }
    qCInfo(lcPlatform, "Quib: KDE's global shortcut service started again; registering the keys there again");
    // Two grabs of one combination share its action.
    std::vector<KeyCombination> registered;
    for (const auto &held : m_actions) {
        const KeyCombination &combination = held.second.combination;
        if (std::find(registered.begin(), registered.end(), combination) != registered.end())
            continue;
        registerAction(combination);
        registered.push_back(combination);
    }
}

void KGlobalAccelKeyCapture::shortcutPressed(const QString &componentName, const QString &actionName, qlonglong)
{
    if (componentName != component)
        return;
    // The handler may release grabs: collect first.
    std::vector<Grab> pressed;
    for (const auto &[grab, action] : m_actions) {
        if (describe(action.combination) == actionName)
            pressed.push_back(grab);
    }
    for (const Grab grab : pressed) {
        if (const auto action = m_actions.find(grab); action != m_actions.end()) {
            const Handler handler = action->second.handler;
            handler();
        }
    }
}
