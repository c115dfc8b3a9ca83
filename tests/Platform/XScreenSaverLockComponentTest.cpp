#include "Platform/Linux/X11/XScreenSaverLock.h"

#include "Platform/Linux/X11/XcbRoundTrip.h"
#include "PrivateDisplay.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

using Change = SessionLock::Change;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply =
        xcbReply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// xscreensaver's daemon as 6.06 and 6.09 show themselves on the display
// (read with xprop and xwininfo): an unmapped 1 × 1 override-redirect child
// of the root that bears _SCREENSAVER_VERSION, and the root's
// _SCREENSAVER_STATUS, INTEGERs of 32 bits: LOCK, BLANK or 0, the time of
// the change, what the screen shows. The daemon writes the status as it
// starts; its window goes with its connection, as when it is killed.
class StandInDaemon {
public:
    explicit StandInDaemon(const QString &display)
        : m_connection(XcbConnection::open(display.toUtf8()))
    {
        xcb_connection_t *c = m_connection->connection();
        m_window = xcb_generate_id(c);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        const char version[] = "6.06";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, internAtom(c, "_SCREENSAVER_VERSION"), XCB_ATOM_STRING, 8, sizeof version - 1, version);
        xcbRoundTrip(c);
    }

    xcb_window_t window() const { return m_window; }

private:
    std::unique_ptr<XcbConnection> m_connection;
    xcb_window_t m_window = XCB_NONE;
};

// xscreensaver's lock on a private X server, on a connection of its own as
// the app's is, beside a stand-in for xscreensaver's daemon.
class XScreenSaverLockTest : public ::testing::Test {
protected:
    enum class Step {
        daemonStarts,
        quibStarts,
        locks,
        blanks,
        unblanks,
        daemonIsKilled,
        // The status says LOCK as another type than the daemon writes.
        forgedLock,
    };

    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning());
        observer = XcbConnection::open(display.name().toUtf8());
        ASSERT_TRUE(observer);
        statusAtom = internAtom(observer->connection(), "_SCREENSAVER_STATUS");
        lockAtom = internAtom(observer->connection(), "LOCK");
        blankAtom = internAtom(observer->connection(), "BLANK");
    }

    void createLock()
    {
        connection = XcbConnection::open(display.name().toUtf8());
        ASSERT_TRUE(connection);
        lock = std::make_unique<XScreenSaverLock>(*connection, [this](Change change) { changes.push_back(change); });
    }

    // The root's status as the daemon writes it, or of `type` and `format`.
    void writeStatus(xcb_atom_t state, xcb_atom_t type = XCB_ATOM_INTEGER, uint8_t format = 32)
    {
        xcb_connection_t *c = observer->connection();
        if (format == 32) {
            const uint32_t values[] = {state, 1797164460, 0};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, observer->root(), statusAtom, type, 32, 3, values);
        } else {
            const char value[] = "LOCK";
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, observer->root(), statusAtom, type, 8, sizeof value - 1, value);
        }
        xcbRoundTrip(c);
    }

    void killDaemon()
    {
        const xcb_window_t window = daemon->window();
        daemon.reset();
        // The server ends the window of a client that left in its own time.
        ASSERT_TRUE(waitUntil([&] {
            xcb_connection_t *c = observer->connection();
            return !xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        }));
    }

    // Returns once the lock has had every change the server made before:
    // the event of a change comes before a reply asked after it, and the
    // lock's reading of it before a second one.
    void settle()
    {
        if (!lock)
            return;
        for (int marker = 0; marker < 2; ++marker) {
            bool answered = false;
            connection->whenAnswered<xcb_get_input_focus_reply_t>(xcb_get_input_focus(connection->connection()),
                                                                  [&answered](XcbReply<xcb_get_input_focus_reply_t>) { answered = true; });
            ASSERT_TRUE(waitUntil([&] { return answered; }));
        }
    }

    void run(Step step)
    {
        switch (step) {
        case Step::daemonStarts:
            daemon = std::make_unique<StandInDaemon>(display.name());
            writeStatus(XCB_NONE);
            break;
        case Step::quibStarts:
            ASSERT_NO_FATAL_FAILURE(createLock());
            break;
        case Step::locks:
            writeStatus(lockAtom);
            break;
        case Step::blanks:
            writeStatus(blankAtom);
            break;
        case Step::unblanks:
            writeStatus(XCB_NONE);
            break;
        case Step::daemonIsKilled:
            ASSERT_NO_FATAL_FAILURE(killDaemon());
            break;
        case Step::forgedLock:
            writeStatus(lockAtom, XCB_ATOM_ATOM);
            writeStatus(lockAtom, XCB_ATOM_STRING, 8);
            break;
        }
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    PrivateDisplay display;
    std::unique_ptr<XcbConnection> observer;
    xcb_atom_t statusAtom = XCB_NONE;
    xcb_atom_t lockAtom = XCB_NONE;
    xcb_atom_t blankAtom = XCB_NONE;
    std::unique_ptr<StandInDaemon> daemon;
    std::unique_ptr<XcbConnection> connection;
    std::unique_ptr<XScreenSaverLock> lock;
    std::vector<Change> changes;
};

} // namespace

TEST_F(XScreenSaverLockTest, TheStatusLocksWhileTheDaemonsWindowLives)
{
    using enum Step;
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<Change> changes;
    };
    const std::vector<Change> lockedThenUnlocked{Change::locked, Change::unlocked};
    const Case cases[] = {
        {"locks and unlocks", {daemonStarts, quibStarts, locks, unblanks, locks, unblanks}, {Change::locked, Change::unlocked, Change::locked, Change::unlocked}},
        {"blanking is no lock", {daemonStarts, quibStarts, blanks, unblanks, locks}, {Change::locked}},
        {"the lock after a blank, and its end", {daemonStarts, quibStarts, blanks, locks, unblanks}, lockedThenUnlocked},
        {"a display already locked", {daemonStarts, locks, quibStarts}, {Change::locked}},
        // The status still says LOCK.
        {"the daemon killed while locked", {daemonStarts, quibStarts, locks, daemonIsKilled}, lockedThenUnlocked},
        {"a LOCK left by a killed daemon, then a new one", {daemonStarts, locks, daemonIsKilled, quibStarts, daemonStarts, locks},
         {Change::locked}},
        {"a daemon after Quib", {quibStarts, daemonStarts, locks, daemonIsKilled, daemonStarts, locks},
         {Change::locked, Change::unlocked, Change::locked}},
        {"a status of other types", {daemonStarts, quibStarts, forgedLock, unblanks, locks}, {Change::locked}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        lock.reset();
        daemon.reset();
        changes.clear();
        writeStatus(XCB_NONE);
        for (const Step step : row.steps)
            ASSERT_NO_FATAL_FAILURE(run(step));
        EXPECT_EQ(changes, row.changes);
        EXPECT_EQ(lock->isLocked(), !row.changes.empty() && row.changes.back() == Change::locked);
    }
}

// A server that does not answer (stopped, as one that hangs) holds nothing
// up: the lock is made and the events turn while the server stands, and the
// lock hears the display's state once it goes on.
TEST_F(XScreenSaverLockTest, NothingWaitsForTheServer)
{
    ASSERT_NO_FATAL_FAILURE(run(Step::daemonStarts));
    ASSERT_NO_FATAL_FAILURE(run(Step::locks));
    connection = XcbConnection::open(display.name().toUtf8());
    ASSERT_TRUE(connection);

    ASSERT_EQ(::kill(pid_t(display.processId()), SIGSTOP), 0);
    // Lets the server go on if the test's own thread is held, so that a lock
    // that waits fails the test rather than hanging it.
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    bool resumedByWatchdog = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> guard(mutex);
        if (!released.wait_for(guard, std::chrono::seconds(10), [&] { return done; }))
            resumedByWatchdog = true;
        ::kill(pid_t(display.processId()), SIGCONT);
    });
    lock = std::make_unique<XScreenSaverLock>(*connection, [this](Change change) { changes.push_back(change); });
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    const bool heardWhileStopped = !changes.empty();
    {
        std::lock_guard<std::mutex> guard(mutex);
        done = true;
    }
    released.notify_one();
    watchdog.join();

    EXPECT_FALSE(resumedByWatchdog) << "the lock waited for the stopped server";
    EXPECT_FALSE(heardWhileStopped);
    EXPECT_TRUE(waitUntil([&] { return changes == std::vector<Change>{Change::locked}; }));
}
