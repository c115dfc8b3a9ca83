// MediaBridgeProcess with a real child: /usr/bin/perl running a scripted
// stand-in for the bridge (tests/fixtures/bridge/scripted-bridge.pl), and a
// manual clock for the relaunch delays.

#include "LogCapture.h"
#include "NowPlaying/MediaBridgeProcess.h"
#include "Support/ManualScheduler.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class MediaBridgeProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setMode("interactive");
    }

    void setMode(const char *mode)
    {
        QFile file(control());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(mode);
    }
    QString control() const { return folder.filePath(QStringLiteral("control")); }
    QStringList linesOf(const QString &suffix) const
    {
        QFile file(control() + suffix);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    qsizetype launches() const { return linesOf(QStringLiteral(".launches")).size(); }

    // A small line limit keeps the long-line cases fast; the limit's size
    // does not change how lines past it are handled.
    static constexpr qsizetype lineLimit = 256 * 1024;

    void create(MediaBridgeProcess::Files files = {})
    {
        if (files.script.isEmpty())
            files = {QStringLiteral(QUIB_TEST_FIXTURES "/bridge/scripted-bridge.pl"), control()};
        bridge = std::make_unique<MediaBridgeProcess>(scheduler, [this](const QJsonObject &object) { messages.append(object); }, files, lineLimit);
    }

    // Starts the child and waits until it runs.
    void startInteractive()
    {
        create();
        bridge->start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return launches() == 1; }, 15000));
    }

    // Waits until the child has ended and its relaunch is scheduled.
    bool waitForRelaunch() { return QTest::qWaitFor([this] { return scheduler.pendingCount() == 1; }, 15000); }

    QTemporaryDir folder;
    LogCapture log;
    ManualScheduler scheduler;
    QList<QJsonObject> messages;
    std::unique_ptr<MediaBridgeProcess> bridge;
};

// Whether the process `pid` has ended (a child not yet reaped included),
// waiting for it without running the event loop.
bool hasEnded(pid_t pid)
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        // The state follows the parenthesised command name.
        const QByteArray fields = stat.readAll();
        if (fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z")
            return true;
        QThread::msleep(1);
    }
    return false;
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST_F(MediaBridgeProcessTest, DeliversEachObjectLineAndDropsEverythingElse)
{
    struct Case {
        const char *name;
        QByteArrayList writes;
        QList<QJsonObject> expected;
    };
    const QList<Case> cases{
        {"two objects in one chunk, in order", {R"(say {"type":"ready"}\n{"type":"state","playing":1}\n)"},
         {object(R"({"type":"ready"})"), object(R"({"type":"state","playing":1})")}},
        {"an object split across two writes is delivered once, whole", {R"(say {"type":"st)", R"(say ate","pid":7}\n)"},
         {object(R"({"type":"state","pid":7})")}},
        {"empty lines deliver nothing", {R"(say \n\n\n{"n":1}\n\n)"}, {object(R"({"n":1})")}},
        {"arrays, bare values and malformed text are dropped; reading goes on",
         {R"(say [1,2]\n3\n"text"\ntrue\nnull\n{"open":\n}{\n{"after":1}\n)"}, {object(R"({"after":1})")}},
        {"a song's title, artist and album arrive cut to whole user-perceived characters; other values as sent",
         {QStringLiteral(R"(say {"type":"state","title":"%1","artist":"%2","album":"Álbum","other":"%3"}\n)")
              .arg(QStringLiteral("e\u0301").repeated(300), QString(1000, u'a'), QString(1000, u'o'))
              .toUtf8()},
         {QJsonObject{{QStringLiteral("type"), QStringLiteral("state")},
                      {QStringLiteral("title"), QStringLiteral("e\u0301").repeated(MediaBridgeProcess::songTextLength)},
                      {QStringLiteral("artist"), QString(MediaBridgeProcess::songTextLength, u'a')},
                      {QStringLiteral("album"), QStringLiteral("Álbum")},
                      {QStringLiteral("other"), QString(1000, u'o')}}}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        messages.clear();
        bridge.reset();
        QFile::remove(control() + QStringLiteral(".launches"));
        startInteractive();
        for (const QByteArray &write : testCase.writes)
            bridge->send(QString::fromUtf8(write));
        bridge->send(QStringLiteral(R"(say {"end":true}\n)"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty() && messages.last().contains(u"end"); }, 15000));
        messages.removeLast();
        EXPECT_EQ(messages, testCase.expected);
    }
}

TEST_F(MediaBridgeProcessTest, RelaunchesAfterGrowingDelaysUntilAnObjectParses)
{
    setMode("silent");
    create();
    bridge->start();
    // Each silent end doubles the wait, up to 30 s.
    const QList<double> delays{1, 2, 4, 8, 16, 30, 30};
    for (qsizetype i = 0; i < delays.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitForRelaunch());
        scheduler.advance(delays.at(i) - 0.01);
        EXPECT_EQ(scheduler.pendingCount(), 1) << "relaunched early";
        if (i == delays.size() - 1)
            setMode("ready");
        scheduler.advance(0.01);
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
    // That child wrote a ready object before ending: the wait is back to 1 s.
    ASSERT_TRUE(waitForRelaunch());
    EXPECT_EQ(messages, QList<QJsonObject>{object(R"({"type":"ready"})")});
    EXPECT_EQ(bridge->restartDelay(), 2.0);
    scheduler.advance(0.99);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(0.01);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return launches() == delays.size() + 2; }, 15000));
}

TEST_F(MediaBridgeProcessTest, StopEndsTheChildForGood)
{
    startInteractive();
    const qint64 pid = linesOf(QStringLiteral(".launches")).first().toLongLong();
    bridge->stop();
    ASSERT_TRUE(QTest::qWaitFor([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 15000));
    // Its end has been handled (behind the lines it wrote), which is where
    // a relaunch would be scheduled.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !bridge->isChildRunning(); }, 15000));
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(60);
    bridge->send(QStringLiteral("toggle"));
    EXPECT_EQ(launches(), 1);
}

// A start right after a stop: the stopped child's end, however late it is
// handled, neither schedules a relaunch nor ends the new child.
TEST_F(MediaBridgeProcessTest, AStoppedChildsEndLeavesTheNextStartAlone)
{
    startInteractive();
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        const qint64 pid = linesOf(QStringLiteral(".launches")).last().toLongLong();
        bridge->stop();
        // Reaped, and so reported, without its end handled yet.
        ASSERT_TRUE(QTest::qWaitFor([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 15000));
        bridge->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return launches() == round + 1; }, 15000));
    }
    // The last child answers, so every earlier end has been handled by now.
    messages.clear();
    bridge->send(QStringLiteral("say {}\\n"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 15000));
    EXPECT_TRUE(bridge->isChildRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(launches(), 21);
}

TEST_F(MediaBridgeProcessTest, MissingFilesAreLoggedOnceAndNothingStarts)
{
    create({QStringLiteral(QUIB_TEST_FIXTURES "/bridge/scripted-bridge.pl"), folder.filePath(QStringLiteral("absent.so"))});
    bridge->start();
    EXPECT_EQ(log.messages(QStringLiteral("Quib")), QStringList{QStringLiteral("Quib: media bridge files are missing from the app bundle")});
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(launches(), 0);
}

TEST_F(MediaBridgeProcessTest, CopiesStandardErrorToTheLog)
{
    startInteractive();
    bridge->send(QStringLiteral("stderr quib-bridge: cannot load MediaRemote"));
    const QStringList expected{QStringLiteral("Quib bridge: quib-bridge: cannot load MediaRemote\n")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.messages(QStringLiteral("Quib bridge: ")) == expected; }, 5000))
        << log.messages(QStringLiteral("Quib")).join(u'|').toStdString();
}

TEST_F(MediaBridgeProcessTest, CommandsReachTheChildAsLinesFromTheMomentItIsStarted)
{
    create();
    bridge->start();
    // Sent before the event loop has seen the child run.
    bridge->send(QStringLiteral("toggle"));
    bridge->send(QStringLiteral("seek 83.250"));
    bridge->send(QStringLiteral("say {}\\n"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 15000));
    EXPECT_EQ(linesOf(QStringLiteral(".commands")), (QStringList{QStringLiteral("toggle"), QStringLiteral("seek 83.250")}));
}

TEST_F(MediaBridgeProcessTest, APartialLineOfAnEndedChildDoesNotSwallowTheNextOnesFirstLine)
{
    startInteractive();
    bridge->send(QStringLiteral(R"(say {"type":"state","title":"cut)"));
    setMode("ready");
    bridge->send(QStringLiteral("exit"));
    ASSERT_TRUE(waitForRelaunch());
    scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 15000));
    EXPECT_EQ(messages, QList<QJsonObject>{object(R"({"type":"ready"})")});
}

TEST_F(MediaBridgeProcessTest, ALineThatNeverEndsIsDroppedOncePastTheLimit)
{
    startInteractive();
    // An object a little over the limit would be valid JSON: it must not
    // arrive, and the next line must.
    bridge->send(QStringLiteral("big %1").arg(lineLimit + 1000));
    bridge->send(QStringLiteral("big 100000"));
    bridge->send(QStringLiteral(R"(say {"after":1}\n)"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty() && messages.last().contains(u"after"); }, 20000));
    ASSERT_EQ(messages.size(), 2);
    // Its title arrives cut, as every song text does.
    EXPECT_EQ(messages.at(0).value(u"title").toString(), QString(MediaBridgeProcess::songTextLength, u'x'));
}

TEST_F(MediaBridgeProcessTest, WritingToAnEndedChildIsHarmless)
{
    startInteractive();
    const pid_t pid = static_cast<pid_t>(linesOf(QStringLiteral(".launches")).first().toLongLong());
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // Until the app notices the end, writes go to a pipe nobody reads; a
    // broken pipe must not end the process. The event loop does not run
    // while the child ends, so the app has not noticed yet.
    ASSERT_TRUE(hasEnded(pid));
    ASSERT_TRUE(bridge->isChildRunning());
    for (int i = 0; i < 10; ++i)
        bridge->send(QStringLiteral("toggle"));
    ASSERT_TRUE(waitForRelaunch());
    bridge->send(QStringLiteral("toggle"));
    EXPECT_EQ(launches(), 1);
}

} // namespace
