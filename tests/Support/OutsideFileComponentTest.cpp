#include "Support/OutsideFile.h"

#include "Fifo.h"
#include "LogCapture.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

struct Outcome {
    std::optional<QByteArray> contents;
    FileError error;
};

// Reads on a thread of its own, so that a read that waits for good fails
// the test instead of hanging it (the FIFO's guard then lets it go).
std::optional<Outcome> readWithin(const QString &path, qint64 limit = OutsideFile::defaultLimit)
{
    std::future<Outcome> reading = std::async(std::launch::async, [path, limit] {
        Outcome outcome;
        outcome.contents = OutsideFile::read(path, limit, &outcome.error);
        return outcome;
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // The future waits for the read as it goes.
        Fifo::release(path);
        return std::nullopt;
    }
    return reading.get();
}

class OutsideFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return directory.filePath(QString::fromLatin1(name)); }
    void write(const char *name, const QByteArray &contents) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    QTemporaryDir directory;
    LogCapture log;
};

} // namespace

TEST_F(OutsideFileTest, ARegularFileUpToTheLimitIsReadWhole)
{
    const QByteArray contents(70 * 1024, 'x');
    write("exact.json", contents);
    write("empty.json", {});
    EXPECT_EQ(OutsideFile::read(path("exact.json"), contents.size()), contents) << "larger than one read";
    EXPECT_EQ(OutsideFile::read(path("empty.json")), QByteArray());
    EXPECT_TRUE(log.messages(QStringLiteral("Quib: ")).isEmpty());
}

TEST_F(OutsideFileTest, WhatIsNoRegularFileOrTooLargeIsRefusedWithALoggedReason)
{
    Fifo fifo(path("Assertions.json"));
    ASSERT_TRUE(fifo.isCreated());
    write("large.json", QByteArray(4097, 'x'));
    ASSERT_TRUE(QDir().mkpath(path("folder.json")));

    const struct {
        QString path;
        qint64 limit;
        FileError::Kind kind;
        QString reason;
    } cases[] = {
        {path("Assertions.json"), OutsideFile::defaultLimit, FileError::Kind::notRegularFile, QStringLiteral("not a regular file")},
        {path("folder.json"), OutsideFile::defaultLimit, FileError::Kind::notRegularFile, QStringLiteral("not a regular file")},
        {QStringLiteral("/dev/zero"), OutsideFile::defaultLimit, FileError::Kind::notRegularFile, QStringLiteral("not a regular file")},
        {path("large.json"), 4096, FileError::Kind::tooLarge, QStringLiteral("larger than 4096 bytes")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.path.toStdString());
        const std::optional<Outcome> outcome = readWithin(entry.path, entry.limit);
        ASSERT_TRUE(outcome) << "the read waited";
        EXPECT_EQ(outcome->contents, std::nullopt);
        EXPECT_EQ(outcome->error.kind, entry.kind);
        EXPECT_EQ(outcome->error.description(), QStringLiteral("cannot read %1: %2").arg(entry.path, entry.reason));
        EXPECT_EQ(log.messages(QStringLiteral("Quib: ") + entry.path).size(), 1);
    }
    EXPECT_FALSE(fifo.release()) << "no read is left waiting on the FIFO";
}

TEST_F(OutsideFileTest, AMissingFileSaysSoWithoutALogLine)
{
    FileError error;
    EXPECT_EQ(OutsideFile::read(path("missing.json"), OutsideFile::defaultLimit, &error), std::nullopt);
    EXPECT_EQ(error.kind, FileError::Kind::notFound);
    EXPECT_EQ(error.description(), QStringLiteral("cannot read %1: No such file or directory").arg(path("missing.json")));
    EXPECT_TRUE(log.messages(QStringLiteral("Quib: ")).isEmpty());
}

TEST_F(OutsideFileTest, AnOpenedFileCanBeReadFromAnyPlace)
{
    write("transcript.jsonl", "first\nsecond\n");
    QFile file;
    ASSERT_TRUE(OutsideFile::open(file, path("transcript.jsonl")));
    ASSERT_TRUE(file.seek(6));
    EXPECT_EQ(file.readAll(), "second\n");

    Fifo fifo(path("fifo.jsonl"));
    ASSERT_TRUE(fifo.isCreated());
    QFile refused;
    QString error;
    EXPECT_FALSE(OutsideFile::open(refused, path("fifo.jsonl"), &error));
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(error, QStringLiteral("not a regular file"));
}
