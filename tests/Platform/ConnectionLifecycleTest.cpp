#include "Platform/Linux/Wayland/ConnectionLifecycle.h"
#include "Platform/Linux/Wayland/ConnectionSource.h"

#include "LogCapture.h"
#include "QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The app's objects on the toolkit's connection, with what the lifecycle
// asked of them, in order: "build", "drop", "end".
class FakeConnection final : public ConnectionSource {
public:
    void build() override { log << QStringLiteral("build"); }
    void drop() override { log << QStringLiteral("drop"); }
    bool compositorCanReturn() const override { return canReturn; }
    void end() override { log << QStringLiteral("end"); }

    bool canReturn = false;
    QStringList log;
};

// Runs `steps` on `lifecycle` over `connection`, each one of:
//   "failed"            the app's dispatch finds the connection failed
//   "toolkit, back"     the toolkit is about to handle the failure, and a
//                       compositor listens; logs "handles" or "held"
//   "toolkit, gone"     the same, and none does
//   "connected"         the toolkit's connection of now works
void run(ConnectionLifecycle &lifecycle, FakeConnection &connection, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == QLatin1String("failed")) {
            lifecycle.failed(EPIPE);
        } else if (step.startsWith(QLatin1String("toolkit, "))) {
            connection.canReturn = step.endsWith(QLatin1String("back"));
            connection.log << (lifecycle.toolkitMayHandleFailure(EPIPE) ? QStringLiteral("handles") : QStringLiteral("held"));
        } else if (step == QLatin1String("connected")) {
            lifecycle.toolkitConnected();
        } else {
            ADD_FAILURE() << "no such step: " << step.toStdString();
        }
    }
}

TEST(ConnectionLifecycleTest, TheAppsObjectsGoOnceWithTheConnectionAndComeBackOnceWithTheNext)
{
    struct Case {
        const char *name;
        QStringList steps;
        QStringList log;
        // The app's log lines about the connection.
        qsizetype lines;
        ConnectionLifecycle::State state;
    };
    using State = ConnectionLifecycle::State;
    const Case cases[] = {
        {"seen failed at every turn of the event loop: dropped and told once", {"failed", "failed", "failed"}, {"drop"}, 1, State::lost},
        {"the compositor restarts: dropped before the toolkit connects again, made again once on its new connection",
         {"failed", "toolkit, back", "connected", "connected"},
         {"drop", "handles", "build"},
         2,
         State::connected},
        {"the toolkit sees the failure first: dropped before it handles it", {"toolkit, back", "failed"}, {"drop", "handles"}, 1, State::lost},
        {"the toolkit is asked again while the compositor starts", {"failed", "toolkit, back", "toolkit, back"}, {"drop", "handles", "handles"}, 1, State::lost},
        {"two restarts", {"failed", "toolkit, back", "connected", "failed", "toolkit, back", "connected"},
         {"drop", "handles", "build", "drop", "handles", "build"}, 4, State::connected},
        {"the session ends: the app quits once, and the toolkit is held every time after",
         {"failed", "toolkit, gone", "toolkit, gone", "toolkit, back", "failed"},
         {"drop", "end", "held", "held", "held"},
         2,
         State::ended},
        {"the compositor's socket goes while the toolkit waits for it: the app quits",
         {"failed", "toolkit, back", "toolkit, gone"},
         {"drop", "handles", "end", "held"},
         2,
         State::ended},
        {"ended: a working connection afterwards makes nothing", {"toolkit, gone", "connected"}, {"drop", "end", "held"}, 2, State::ended},
        {"a connection that works is told again: nothing", {"connected"}, {}, 0, State::connected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture logs;
        FakeConnection connection;
        ConnectionLifecycle lifecycle(connection);
        run(lifecycle, connection, c.steps);
        EXPECT_EQ(connection.log, c.log);
        EXPECT_EQ(logs.messages(QStringLiteral("Quib: ")).size(), c.lines) << logs.messages(QStringLiteral("Quib: ")).join(u'\n').toStdString();
        EXPECT_EQ(lifecycle.state(), c.state);
    }
}

} // namespace
