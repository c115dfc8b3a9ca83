// The notification database file as the monitor opens and reads it. An
// input that starts as an SQLite file is that file; any other input is the
// recipe of a database in the journal's shape (SQLite itself is not
// instrumented, so bytes alone would never make a file it opens): its
// tables, some of them changed or missing, and rows whose every value may
// be of any type, some written only after the reader opened the file.
#include "Alerts/NotificationDatabaseReader.h"
#include "FuzzSupport.h"

#include <sqlite3.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>

#include <array>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view fileHeader{"SQLite format 3\0", 16};

const std::array appTables{
    "CREATE TABLE app (app_id INTEGER PRIMARY KEY, identifier TEXT UNIQUE)",
    "CREATE TABLE app (app_id, identifier)",
    "CREATE TABLE app (app_id INTEGER PRIMARY KEY)",
};
const std::array recordTables{
    "CREATE TABLE record (rec_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id INTEGER NOT NULL, data BLOB, delivered_date REAL,"
    " request_last_date REAL, presented INTEGER, style INTEGER)",
    "CREATE TABLE record (rec_id, app_id, data, delivered_date, request_last_date, presented, style)",
    "CREATE TABLE record (rec_id INTEGER PRIMARY KEY, app_id INTEGER, data BLOB, delivered_date REAL)",
    "CREATE VIEW record AS SELECT 1 AS rec_id, 1 AS app_id, x'00' AS data, 0 AS delivered_date",
};

// A value of any of SQLite's types, numbers at the edges included.
void bindValue(sqlite3_stmt *statement, int column, FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
        sqlite3_bind_null(statement, column);
        break;
    case 1:
        sqlite3_bind_int64(statement, column, input.ConsumeIntegral<sqlite3_int64>());
        break;
    case 2:
        sqlite3_bind_int64(statement, column, input.ConsumeIntegralInRange<sqlite3_int64>(0, 8));
        break;
    case 3: {
        constexpr std::array edges{0.0, -1.0, 1e300, -1e300, 9223372036854775808.0, -9223372036854775808.0, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
        sqlite3_bind_double(statement, column, input.ConsumeBool() ? input.PickValueInArray(edges) : input.ConsumeFloatingPoint<double>());
        break;
    }
    case 4: {
        const std::string text = input.ConsumeRandomLengthString(64);
        sqlite3_bind_text(statement, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string bytes = input.ConsumeRandomLengthString(256);
        sqlite3_bind_blob(statement, column, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Adds up to `most` rows of `columns` values each with `sql`.
void insertRows(sqlite3 *db, const char *sql, int columns, int most, FuzzedDataProvider &input)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return;
    }
    for (int rows = input.ConsumeIntegralInRange(0, most); rows > 0 && input.remaining_bytes() > 0; --rows) {
        for (int column = 1; column <= columns; ++column)
            bindValue(statement, column, input);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

void insertRecords(sqlite3 *db, FuzzedDataProvider &input)
{
    insertRows(db, "INSERT INTO record (rec_id, app_id, data, delivered_date, request_last_date, presented, style) VALUES (?, ?, ?, ?, ?, ?, ?)", 7, 30,
               input);
}

// The database the recipe describes, at `path`; the connection stays open
// so that rows can be added after the reader opened it.
sqlite3 *build(const QString &path, FuzzedDataProvider &input)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // Every run makes a new file: no waiting for the disk.
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    // An empty recipe is the journal's empty database; one in eight lacks a
    // table.
    if (input.ConsumeIntegralInRange(0, 7) != 7)
        sqlite3_exec(db, input.PickValueInArray(appTables), nullptr, nullptr, nullptr);
    if (input.ConsumeIntegralInRange(0, 7) != 7)
        sqlite3_exec(db, input.PickValueInArray(recordTables), nullptr, nullptr, nullptr);
    insertRows(db, "INSERT INTO app (app_id, identifier) VALUES (?, ?)", 2, 8, input);
    insertRecords(db, input);
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = Fuzz::scratchFolder() + QStringLiteral("/notifications.db");
    const QByteArray bytes = Fuzz::bytes(data, size);
    FuzzedDataProvider input(data, size);
    sqlite3 *writer = nullptr;
    if (bytes.startsWith(QByteArray::fromRawData(fileHeader.data(), qsizetype(fileHeader.size()))))
        Fuzz::writeFile(path, bytes);
    else
        writer = build(path, input);
    NotificationDatabaseReader reader;
    if (reader.open(path)) {
        // Records delivered while the reader holds the file open.
        if (writer)
            insertRecords(writer, input);
        (void)reader.identifiers();
        (void)reader.schemaText();
        (void)reader.recentText();
        (void)reader.readNew();
    }
    sqlite3_close(writer);
    return 0;
}
