#include "Platform/Linux/DBusSessionLock.h"

#include "DBusMockTemplate.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

// Counts one signal on the backend's own connection: once the counter has
// it, so has the backend, which lets a test check that a signal changed
// nothing.
class Delivered : public QObject {
    Q_OBJECT
public:
    int count = 0;

public Q_SLOTS:
    void seen() { ++count; }
};

// The names whose owner changed, as the backend's connection hears it.
class OwnerChanges : public QObject {
    Q_OBJECT
public:
    QStringList names;

public Q_SLOTS:
    void changed(const QString &name, const QString &, const QString &) { names.append(name); }
};

namespace {

using Change = SessionLock::Change;

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString reason = QStringLiteral("Quib: tela de bloqueio");
const QString activeChanged = QStringLiteral("ActiveChanged");
const QString mateLocker = QStringLiteral("org.mate.ScreenSaver");
const QString xfceLocker = QStringLiteral("org.xfce.ScreenSaver");
const QString lockerNames[] = {screenSaverService, QStringLiteral("org.gnome.ScreenSaver"), mateLocker, QStringLiteral("org.cinnamon.ScreenSaver"),
                               xfceLocker};

// A locker's object: its name, dots as slashes.
QString objectOf(const QString &locker)
{
    return QLatin1Char('/') + QString(locker).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// The screen lockers on a private session bus (dbusmock's template for
// GNOME's, bare dbusmock objects with the same SetActive for the others, the
// freedesktop one with the screen saver's methods too) and logind on a
// private system bus (dbusmock's template with the session "c1").
class DBusSessionLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sessionBus.isRunning());
        ASSERT_TRUE(systemBus.isRunning());
        ASSERT_TRUE(login.start()) << login.log().constData();
        ASSERT_TRUE(login.call(loginManagerPath, mockInterface, QStringLiteral("AddSession"),
                               {QStringLiteral("c1"), QStringLiteral("seat0"), QVariant::fromValue(1000u), QStringLiteral("tester"), true}))
            << login.log().constData();
    }

    void startScreenSaver()
    {
        ASSERT_NO_FATAL_FAILURE(startLocker(screenSaverService));
        addScreenSaverMethod(QStringLiteral("Inhibit"), QStringLiteral("ss"), QStringLiteral("u"), QStringLiteral("ret = 7"));
        addScreenSaverMethod(QStringLiteral("UnInhibit"), QStringLiteral("u"), QString(), QString());
    }
    void addScreenSaverMethod(const QString &name, const QString &in, const QString &out, const QString &code)
    {
        ASSERT_TRUE(screenSaver.call(screenSaverPath, mockInterface, QStringLiteral("AddMethod"), {screenSaverService, name, in, out, code}))
            << screenSaver.log().constData();
    }

    DBusMockTemplate &locker(const QString &name)
    {
        const qsizetype index = std::find(std::begin(lockerNames), std::end(lockerNames), name) - std::begin(lockerNames);
        DBusMockTemplate *const stands[] = {&screenSaver, &gnomeLocker, &otherLockers[0], &otherLockers[1], &otherLockers[2]};
        return *stands[index];
    }
    // Brings the locker `name` onto the bus, able to announce its state.
    void startLocker(const QString &name)
    {
        DBusMockTemplate &standIn = locker(name);
        if (standIn.isRunning())
            return;
        ASSERT_TRUE(standIn.start()) << standIn.log().constData();
        if (&standIn != &gnomeLocker) {
            ASSERT_TRUE(standIn.call(objectOf(name), mockInterface, QStringLiteral("AddMethod"),
                                     {name, QStringLiteral("SetActive"), QStringLiteral("b"), QString(),
                                      QStringLiteral("self.EmitSignal('', 'ActiveChanged', 'b', [args[0]])")}))
                << standIn.log().constData();
        }
    }
    // The locker `name` announces its state; returns once the backend has
    // had it.
    void lockerActive(const QString &name, bool active)
    {
        ASSERT_NO_FATAL_FAILURE(startLocker(name));
        const int before = lockerSignals.count;
        ASSERT_TRUE(locker(name).call(objectOf(name), name, QStringLiteral("SetActive"), {active})) << locker(name).log().constData();
        ASSERT_TRUE(waitUntil([&] { return lockerSignals.count > before; }));
        QCoreApplication::processEvents();
    }
    // The locker `name` quits; returns once the backend has heard it.
    void lockerLeaves(const QString &name)
    {
        ownerChanges.names.clear();
        ASSERT_TRUE(locker(name).stop());
        ASSERT_TRUE(waitUntil([&] { return ownerChanges.names.contains(name); }));
        QCoreApplication::processEvents();
    }

    // A new backend, whose changes start empty.
    void createLock()
    {
        if (!sessionConnection.isConnected())
            connectBuses();
        lock = std::make_unique<DBusSessionLock>(sessionConnection, systemConnection, QStringLiteral("c1"));
        changes.clear();
        observation = lock->observe([this](Change change) { changes.push_back(change); });
    }
    void connectBuses()
    {
        sessionConnection = sessionBus.connect(QStringLiteral("quib-session"));
        systemConnection = systemBus.connect(QStringLiteral("quib-system"));
        // From whoever sends them, on any object: forged ones too.
        for (const QString &name : lockerNames)
            sessionConnection.connect(QString(), QString(), name, activeChanged, &lockerSignals, SLOT(seen()));
        sessionConnection.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                                  QStringLiteral("NameOwnerChanged"), &ownerChanges, SLOT(changed(QString, QString, QString)));
        for (const char *member : {"Lock", "Unlock"})
            systemConnection.connect(QString(), QString(), sessionInterface, QLatin1String(member), &loginSignals, SLOT(seen()));
        systemConnection.connect(QString(), QString(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                                 &loginSignals, SLOT(seen()));
    }

    // A signal sent through a dbusmock object.
    struct Emission {
        DBusMockTemplate &sender;
        QString senderObject;
        Delivered &delivered;
        QString path;
        QString interface;
        QString name;
        QString signature;
        QVariantList arguments;
    };
    // Returns once the backend has had the signal.
    void emitSignal(const Emission &emission)
    {
        Delivered &delivered = emission.delivered;
        const int before = delivered.count;
        const QVariantMap details{{QStringLiteral("path"), QVariant::fromValue(QDBusObjectPath(emission.path))}};
        ASSERT_TRUE(emission.sender.call(emission.senderObject, mockInterface, QStringLiteral("EmitSignalDetailed"),
                                         {emission.interface, emission.name, emission.signature, emission.arguments, details}))
            << emission.sender.log().constData();
        ASSERT_TRUE(waitUntil([&] { return delivered.count > before; }));
        QCoreApplication::processEvents();
    }
    // logind's session method `method` (Lock, Unlock, SetLockedHint), whose
    // signal the backend has had when this returns.
    void loginSession(const QString &method, const QVariantList &arguments = {})
    {
        const int before = loginSignals.count;
        ASSERT_TRUE(login.call(sessionPath, sessionInterface, method, arguments)) << login.log().constData();
        ASSERT_TRUE(waitUntil([&] { return loginSignals.count > before; }));
        QCoreApplication::processEvents();
    }

    // What the screen saver was called with, per call of `method`.
    std::vector<QVariantList> screenSaverCalls(const QString &method) { return screenSaver.methodCalls(screenSaverPath, method); }

    // logind's inhibitors: what, who, why, mode.
    std::vector<QStringList> inhibitors()
    {
        std::vector<QStringList> held;
        const auto reply = login.ask(loginManagerPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"), {});
        if (!reply)
            return held;
        const QDBusArgument list = reply->value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            held.push_back({what, who, why, mode});
        }
        list.endArray();
        return held;
    }

    PrivateBus sessionBus;
    PrivateBus systemBus;
    DBusMockTemplate login{systemBus.address(), QStringLiteral("logind"), loginService};
    DBusMockTemplate screenSaver{sessionBus.address(), {screenSaverService, screenSaverPath, screenSaverService}};
    DBusMockTemplate gnomeLocker{sessionBus.address(), QStringLiteral("gnome_screensaver"), lockerNames[1]};
    DBusMockTemplate otherLockers[3]{{sessionBus.address(), {lockerNames[2], objectOf(lockerNames[2]), lockerNames[2]}},
                                     {sessionBus.address(), {lockerNames[3], objectOf(lockerNames[3]), lockerNames[3]}},
                                     {sessionBus.address(), {lockerNames[4], objectOf(lockerNames[4]), lockerNames[4]}}};
    // Other programs that send the locker's and logind's signals (a bare
    // object serves on whichever bus its address names).
    DBusMockTemplate forgerOnSessionBus{sessionBus.address(), {QStringLiteral("org.example.Forger"), screenSaverPath, screenSaverService}};
    DBusMockTemplate forgerOnSystemBus{systemBus.address(), {QStringLiteral("org.example.Forger"), sessionPath, sessionInterface}};
    QDBusConnection sessionConnection{QString()};
    QDBusConnection systemConnection{QString()};
    std::unique_ptr<DBusSessionLock> lock;
    std::vector<Change> changes;
    Subscription observation;
    Delivered lockerSignals;
    OwnerChanges ownerChanges;
    Delivered loginSignals;
};

} // namespace

TEST(DBusSessionLockPath, EscapesTheSessionIdAsLogindDoes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"c1", "/org/freedesktop/login1/session/c1"},
        {"2", "/org/freedesktop/login1/session/_32"},
        {"12", "/org/freedesktop/login1/session/_312"},
        {"a_b", "/org/freedesktop/login1/session/a_5fb"},
        {"", "/org/freedesktop/login1/session/_"},
    };
    for (const auto &[id, path] : cases)
        EXPECT_EQ(DBusSessionLock::sessionPath(QLatin1String(id)), QLatin1String(path)) << id;
}

TEST_F(DBusSessionLockTest, EveryLockerLocksAndUnlocks)
{
    for (const QString &name : lockerNames) {
        createLock();
        lockerActive(name, true);
        EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << name.toStdString();
        lockerActive(name, true);
        EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << name.toStdString() << ": only changes are announced";
        lockerActive(name, false);
        EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked})) << name.toStdString();
    }
}

TEST_F(DBusSessionLockTest, LogindsSignalsAndLockedHintLockAndUnlock)
{
    createLock();
    loginSession(QStringLiteral("Lock"));
    EXPECT_EQ(changes, std::vector<Change>{Change::locked});
    loginSession(QStringLiteral("SetLockedHint"), {true});
    EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << "the hint that follows the signal is the same lock";
    loginSession(QStringLiteral("Unlock"));
    EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked}));
    loginSession(QStringLiteral("SetLockedHint"), {false});
    loginSession(QStringLiteral("SetLockedHint"), {true});
    loginSession(QStringLiteral("SetLockedHint"), {false});
    EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked, Change::locked, Change::unlocked}));
}

TEST_F(DBusSessionLockTest, TheLastWordEndsTheLockWhoeverBeganIt)
{
    enum class Step {
        loginLock,
        loginUnlock,
        lockedHint,
        unlockedHint,
        lockerActive,
        lockerInactive,
        lockerLeaves,
        otherLockerLeaves,
        // xscreensaver, on the X display.
        displayLockerLocks,
        displayLockerUnlocks,
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<Change> changes;
    };
    const std::vector<Change> lockedThenUnlocked{Change::locked, Change::unlocked};
    const Case cases[] = {
        {"logind locks, then the locker comes and goes", {Step::loginLock, Step::lockerActive, Step::lockerInactive}, lockedThenUnlocked},
        {"logind's hint locks, then the locker comes and goes", {Step::lockedHint, Step::lockerActive, Step::lockerInactive}, lockedThenUnlocked},
        {"the locker locks, logind unlocks", {Step::lockerActive, Step::loginUnlock}, lockedThenUnlocked},
        {"the locker locks, logind's hint unlocks", {Step::lockerActive, Step::unlockedHint}, lockedThenUnlocked},
        {"logind locks, the locker announces it and quits", {Step::loginLock, Step::lockerActive, Step::lockerLeaves}, lockedThenUnlocked},
        {"the locker locks and quits", {Step::lockerActive, Step::lockerLeaves}, lockedThenUnlocked},
        {"logind locks, a locker that did not announce it quits", {Step::loginLock, Step::otherLockerLeaves}, {Change::locked}},
        {"a locker quits after its own lock ended", {Step::lockerActive, Step::lockerInactive, Step::loginLock, Step::lockerLeaves},
         {Change::locked, Change::unlocked, Change::locked}},
        {"logind locks, xscreensaver locks for it and unlocks", {Step::loginLock, Step::displayLockerLocks, Step::displayLockerUnlocks},
         lockedThenUnlocked},
        {"xscreensaver locks, logind unlocks", {Step::displayLockerLocks, Step::loginUnlock}, lockedThenUnlocked},
        {"xscreensaver locks, the locker on the bus unlocks", {Step::displayLockerLocks, Step::lockerActive, Step::lockerInactive},
         lockedThenUnlocked},
    };
    for (const Case &row : cases) {
        ASSERT_NO_FATAL_FAILURE(startLocker(mateLocker));
        ASSERT_NO_FATAL_FAILURE(startLocker(xfceLocker));
        createLock();
        for (const Step step : row.steps) {
            switch (step) {
            case Step::loginLock:
                loginSession(QStringLiteral("Lock"));
                break;
            case Step::loginUnlock:
                loginSession(QStringLiteral("Unlock"));
                break;
            case Step::lockedHint:
                loginSession(QStringLiteral("SetLockedHint"), {true});
                break;
            case Step::unlockedHint:
                loginSession(QStringLiteral("SetLockedHint"), {false});
                break;
            case Step::lockerActive:
                lockerActive(mateLocker, true);
                break;
            case Step::lockerInactive:
                lockerActive(mateLocker, false);
                break;
            case Step::lockerLeaves:
                lockerLeaves(mateLocker);
                break;
            case Step::otherLockerLeaves:
                lockerLeaves(xfceLocker);
                break;
            case Step::displayLockerLocks:
                lock->displayLockerChanged(Change::locked);
                break;
            case Step::displayLockerUnlocks:
                lock->displayLockerChanged(Change::unlocked);
                break;
            }
        }
        EXPECT_EQ(changes, row.changes) << row.name;
    }
}

TEST_F(DBusSessionLockTest, OnlyTheOwnerOfANameSpeaksForItOnItsObject)
{
    createLock();
    ASSERT_TRUE(forgerOnSessionBus.start()) << forgerOnSessionBus.log().constData();
    ASSERT_TRUE(forgerOnSystemBus.start()) << forgerOnSystemBus.log().constData();
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QVariantMap lockedHint{{QStringLiteral("LockedHint"), true}};
    struct Forgery {
        QString what;
        Emission emission;
    };
    std::vector<Forgery> forgeries{
        {QStringLiteral("another program, logind's Lock"),
         {forgerOnSystemBus, sessionPath, loginSignals, sessionPath, sessionInterface, QStringLiteral("Lock"), QString(), {}}},
        {QStringLiteral("another program, logind's LockedHint"),
         {forgerOnSystemBus, sessionPath, loginSignals, sessionPath, properties, QStringLiteral("PropertiesChanged"), QStringLiteral("sa{sv}as"),
          {sessionInterface, lockedHint, QStringList()}}},
    };
    for (const QString &name : lockerNames) {
        ASSERT_NO_FATAL_FAILURE(startLocker(name));
        forgeries.push_back({QStringLiteral("another program, the object of ") + name,
                             {forgerOnSessionBus, screenSaverPath, lockerSignals, objectOf(name), name, activeChanged, QStringLiteral("b"), {true}}});
        forgeries.push_back({QStringLiteral("the owner of ") + name + QStringLiteral(", another object"),
                             {locker(name), objectOf(name), lockerSignals, QStringLiteral("/org/example/Other"), name, activeChanged, QStringLiteral("b"), {true}}});
    }
    for (const Forgery &forgery : forgeries) {
        ASSERT_NO_FATAL_FAILURE(emitSignal(forgery.emission));
        EXPECT_TRUE(changes.empty()) << forgery.what.toStdString();
    }

    lockerActive(mateLocker, true);
    EXPECT_EQ(changes, std::vector<Change>{Change::locked});
    ASSERT_NO_FATAL_FAILURE(
        emitSignal({forgerOnSessionBus, screenSaverPath, lockerSignals, objectOf(mateLocker), mateLocker, activeChanged, QStringLiteral("b"), {false}}));
    EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << "a forged end leaves the locker up";
    lockerActive(mateLocker, false);
    EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked}));
}

TEST_F(DBusSessionLockTest, KeepsTheDisplayAwakeThroughTheScreenSaver)
{
    startScreenSaver();
    createLock();
    std::vector<bool> answers;
    const SessionLock::Inhibition inhibition = lock->keepDisplayAwake(reason, [&](bool held) { answers.push_back(held); });
    EXPECT_NE(inhibition, 0u);
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(screenSaverCalls(QStringLiteral("Inhibit")), (std::vector<QVariantList>{{QStringLiteral("Quib"), reason}}));
    EXPECT_TRUE(inhibitors().empty()) << "logind is not asked while the screen saver answers";

    lock->release(inhibition);
    ASSERT_TRUE(waitUntil([&] { return !screenSaverCalls(QStringLiteral("UnInhibit")).empty(); }));
    EXPECT_EQ(screenSaverCalls(QStringLiteral("UnInhibit")), std::vector<QVariantList>{{7u}});
    lock->release(inhibition);
    lock->release(12345);
}

TEST_F(DBusSessionLockTest, ARequestReleasedBeforeItsAnswerIsGivenBack)
{
    startScreenSaver();
    createLock();
    bool answered = false;
    lock->release(lock->keepDisplayAwake(reason, [&](bool) { answered = true; }));
    ASSERT_TRUE(waitUntil([&] { return !screenSaverCalls(QStringLiteral("UnInhibit")).empty(); }));
    EXPECT_EQ(screenSaverCalls(QStringLiteral("UnInhibit")), std::vector<QVariantList>{{7u}});
    EXPECT_FALSE(answered);
}

TEST_F(DBusSessionLockTest, WithoutAScreenSaverLogindHoldsTheIdleState)
{
    createLock();
    std::vector<bool> answers;
    const SessionLock::Inhibition inhibition = lock->keepDisplayAwake(reason, [&](bool held) { answers.push_back(held); });
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(inhibitors(), (std::vector<QStringList>{{QStringLiteral("idle"), QStringLiteral("Quib"), reason, QStringLiteral("block")}}));

    lock->release(inhibition);
    EXPECT_TRUE(waitUntil([&] { return inhibitors().empty(); })) << "closing the descriptor ends the inhibitor";
}

TEST_F(DBusSessionLockTest, WithNeitherNothingIsHeld)
{
    ASSERT_TRUE(login.stop());
    createLock();
    std::vector<bool> answers;
    lock->keepDisplayAwake(reason, [&](bool held) { answers.push_back(held); });
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
}

#include "DBusSessionLockComponentTest.moc"
