#include "Alerts/NotificationDatabaseReader.h"
#include "NotificationFixtures.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using NotificationFixtures::PlistFormat;

namespace {

const QString mail = QStringLiteral("org.example.Mail");

QByteArray texts(const QString &title)
{
    return NotificationFixtures::payload(PlistFormat::binary, title);
}

} // namespace

// The dump prints each date as a whole number; a date a damaged or hostile
// file holds may lie beyond what a 64-bit number can hold.
TEST(NotificationDatabaseReader, DumpPrintsEveryDateReadably)
{
    struct Case {
        const char *name;
        double date;
        const char *printed;
    };
    const Case cases[] = {
        {"Whole", 1234, "1234"},
        {"FractionCut", 1234.99, "1234"},
        {"NegativeFractionCut", -1234.99, "-1234"},
        {"LowestWholeNumber", -9223372036854775808.0, "-9223372036854775808"},
        {"JustBelowTheTop", 9223372036854774784.0, "9223372036854774784"},
        {"TheTopItself", 9223372036854775808.0, "9.22337e+18"},
        {"BelowTheBottom", -9223372036854777856.0, "-9.22337e+18"},
        {"Huge", 1e300, "1e+300"},
        {"HugeNegative", -1e300, "-1e+300"},
        {"Largest", std::numeric_limits<double>::max(), "1.79769e+308"},
        {"Infinite", std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notifications.db"));
        NotificationFixtures::Database database(path);
        database.add(mail, texts(QStringLiteral("Oi")), testCase.date);
        NotificationDatabaseReader reader;
        ASSERT_TRUE(reader.open(path));
        const QString printed = QString::fromLatin1(testCase.printed);
        EXPECT_EQ(reader.recentText().section(u'\n', 1, 1),
                  QStringLiteral("1 %1 deliv=%2 last=%2 pres=1 style=1 top[req,uuid] req[titl] decode=true").arg(mail, printed));
    }
}

// The journal moves a damaged file aside and starts a new one; a reader
// still on the old file would never see another record.
TEST(NotificationDatabaseReader, LetsGoOfAFileDeletedOrMovedAside)
{
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "moved aside");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notifications.db"));
        auto database = std::make_unique<NotificationFixtures::Database>(path);
        database->add(mail, texts(QStringLiteral("Antiga")));
        NotificationDatabaseReader reader;
        ASSERT_TRUE(reader.open(path));
        ASSERT_EQ(reader.readNew(), QList<NotificationDatabaseReader::Record>());

        database.reset();
        ASSERT_TRUE(deleted ? QFile::remove(path) : QFile::rename(path, path + QStringLiteral(".broken")));
        NotificationFixtures::Database replacement(path);
        replacement.add(mail, texts(QStringLiteral("Nova")));
        EXPECT_EQ(reader.readNew(), std::nullopt);
        EXPECT_FALSE(reader.isOpen());
        ASSERT_TRUE(reader.open(path));
        replacement.add(mail, texts(QStringLiteral("Seguinte")));
        const auto records = reader.readNew();
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), 1);
        EXPECT_EQ(records->first().payload, texts(QStringLiteral("Seguinte")));
    }
}

// Damage found while reading closes the connection, so that the next poll
// opens whatever file is there by then.
TEST(NotificationDatabaseReader, ClosesOnDamageFoundWhileReading)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notifications.db"));
    {
        NotificationFixtures::Database database(path);
        database.add(mail, texts(QStringLiteral("Antiga")));
    }
    NotificationDatabaseReader reader;
    ASSERT_TRUE(reader.open(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(QByteArray(100, 'x')), 100);
    file.close();
    reader.readNew();
    EXPECT_FALSE(reader.isOpen());
}
