#include "Platform/Linux/DBusSessionLock.h"

#include "DBusMockTemplate.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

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

QVariant plain(const QVariant &value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// The screen locker on a private session bus (a bare dbusmock object with
// the screen saver's methods) and logind on a private system bus (dbusmock's
// template with the session "c1").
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
        if (!screenSaver.isRunning())
            ASSERT_TRUE(screenSaver.start()) << screenSaver.log().constData();
        addScreenSaverMethod(QStringLiteral("Inhibit"), QStringLiteral("ss"), QStringLiteral("u"), QStringLiteral("ret = 7"));
        addScreenSaverMethod(QStringLiteral("UnInhibit"), QStringLiteral("u"), QString(), QString());
    }
    void addScreenSaverMethod(const QString &name, const QString &in, const QString &out, const QString &code)
    {
        ASSERT_TRUE(screenSaver.call(screenSaverPath, mockInterface, QStringLiteral("AddMethod"), {screenSaverService, name, in, out, code}))
            << screenSaver.log().constData();
    }

    void createLock()
    {
        sessionConnection = sessionBus.connect(QStringLiteral("quib-session"));
        systemConnection = systemBus.connect(QStringLiteral("quib-system"));
        lock = std::make_unique<DBusSessionLock>(sessionConnection, systemConnection, QStringLiteral("c1"));
        lock->observe([this](Change change) { changes.push_back(change); });
        // From whoever sends them, on any object: forged ones too.
        sessionConnection.connect(QString(), QString(), screenSaverService, QStringLiteral("ActiveChanged"), &screenSaverSignals, SLOT(seen()));
        for (const char *member : {"Lock", "Unlock"})
            systemConnection.connect(QString(), QString(), sessionInterface, QLatin1String(member), &loginSignals, SLOT(seen()));
        systemConnection.connect(QString(), QString(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                                 &loginSignals, SLOT(seen()));
    }

    // `sender` emits the signal `name` of `interface` on `path`; returns
    // once the backend has had it.
    void emitSignal(DBusMockTemplate &sender, Delivered &delivered, const QString &path, const QString &interface, const QString &name,
                    const QString &signature, const QVariantList &arguments)
    {
        const int before = delivered.count;
        ASSERT_TRUE(sender.call(sender.objectPath(), mockInterface, QStringLiteral("EmitSignalDetailed"),
                                {interface, name, signature, arguments, QVariantMap{{QStringLiteral("path"), QVariant::fromValue(QDBusObjectPath(path))}}}))
            << sender.log().constData();
        ASSERT_TRUE(waitUntil([&] { return delivered.count > before; }));
        QCoreApplication::processEvents();
    }
    // The locker announces its state.
    void screenSaverActive(bool active)
    {
        ASSERT_NO_FATAL_FAILURE(startScreenSaver());
        emitSignal(screenSaver, screenSaverSignals, screenSaverPath, screenSaverService, QStringLiteral("ActiveChanged"), QStringLiteral("b"), {active});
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
    std::vector<QVariantList> screenSaverCalls(const QString &method)
    {
        std::vector<QVariantList> calls;
        const auto reply = screenSaver.ask(screenSaverPath, mockInterface, QStringLiteral("GetMethodCalls"), {method});
        if (!reply)
            return calls;
        const QDBusArgument list = reply->value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            quint64 time = 0;
            QVariantList arguments;
            list.beginStructure();
            list >> time >> arguments;
            list.endStructure();
            for (QVariant &argument : arguments)
                argument = plain(argument);
            calls.push_back(arguments);
        }
        list.endArray();
        return calls;
    }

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
    // Other programs that send the locker's and logind's signals (a bare
    // object serves on whichever bus its address names).
    DBusMockTemplate forgerOnSessionBus{sessionBus.address(), {QStringLiteral("org.example.Forger"), screenSaverPath, screenSaverService}};
    DBusMockTemplate forgerOnSystemBus{systemBus.address(), {QStringLiteral("org.example.Forger"), sessionPath, sessionInterface}};
    QDBusConnection sessionConnection{QString()};
    QDBusConnection systemConnection{QString()};
    std::unique_ptr<DBusSessionLock> lock;
    std::vector<Change> changes;
    Delivered screenSaverSignals;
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

TEST_F(DBusSessionLockTest, TheLockersSignalLocksAndUnlocks)
{
    createLock();
    screenSaverActive(true);
    EXPECT_EQ(changes, std::vector<Change>{Change::locked});
    screenSaverActive(true);
    EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << "only changes are announced";
    screenSaverActive(false);
    EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked}));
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

TEST_F(DBusSessionLockTest, OnlyTheSourceThatLockedUnlocks)
{
    createLock();
    screenSaverActive(true);
    loginSession(QStringLiteral("Unlock"));
    loginSession(QStringLiteral("SetLockedHint"), {false});
    EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << "logind did not lock";
    screenSaverActive(false);
    EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked}));

    changes.clear();
    loginSession(QStringLiteral("Lock"));
    screenSaverActive(false);
    EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << "the locker did not lock";
    loginSession(QStringLiteral("Unlock"));
    EXPECT_EQ(changes, (std::vector<Change>{Change::locked, Change::unlocked}));
}

TEST_F(DBusSessionLockTest, OnlyTheOwnerOfANameSpeaksForItOnItsObject)
{
    createLock();
    ASSERT_NO_FATAL_FAILURE(startScreenSaver());
    ASSERT_TRUE(forgerOnSessionBus.start()) << forgerOnSessionBus.log().constData();
    ASSERT_TRUE(forgerOnSystemBus.start()) << forgerOnSystemBus.log().constData();
    const QString activeChanged = QStringLiteral("ActiveChanged");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QVariantMap lockedHint{{QStringLiteral("LockedHint"), true}};
    struct Forgery {
        const char *what;
        DBusMockTemplate &sender;
        Delivered &delivered;
        QString path;
        QString interface;
        QString name;
        QString signature;
        QVariantList arguments;
    };
    const Forgery forgeries[] = {
        {"another program, the locker's object", forgerOnSessionBus, screenSaverSignals, screenSaverPath, screenSaverService, activeChanged,
         QStringLiteral("b"), {true}},
        {"the locker, another object", screenSaver, screenSaverSignals, QStringLiteral("/org/example/Other"), screenSaverService, activeChanged,
         QStringLiteral("b"), {true}},
        {"another program, logind's Lock", forgerOnSystemBus, loginSignals, sessionPath, sessionInterface, QStringLiteral("Lock"), QString(), {}},
        {"another program, logind's LockedHint", forgerOnSystemBus, loginSignals, sessionPath, properties, QStringLiteral("PropertiesChanged"),
         QStringLiteral("sa{sv}as"), {sessionInterface, lockedHint, QStringList()}},
    };
    for (const Forgery &forgery : forgeries) {
        ASSERT_NO_FATAL_FAILURE(
            emitSignal(forgery.sender, forgery.delivered, forgery.path, forgery.interface, forgery.name, forgery.signature, forgery.arguments));
        EXPECT_TRUE(changes.empty()) << forgery.what;
    }

    screenSaverActive(true);
    EXPECT_EQ(changes, std::vector<Change>{Change::locked});
    ASSERT_NO_FATAL_FAILURE(emitSignal(forgerOnSessionBus, screenSaverSignals, screenSaverPath, screenSaverService, activeChanged,
                                       QStringLiteral("b"), {false}));
    EXPECT_EQ(changes, std::vector<Change>{Change::locked}) << "a forged end leaves the locker up";
    screenSaverActive(false);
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
