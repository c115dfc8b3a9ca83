// The notification database file as the monitor opens and reads it.
#include "Alerts/NotificationDatabaseReader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = Fuzz::scratchFolder() + QStringLiteral("/notifications.db");
    Fuzz::writeFile(path, Fuzz::bytes(data, size));
    NotificationDatabaseReader reader;
    if (reader.open(path)) {
        (void)reader.identifiers();
        (void)reader.schemaText();
        (void)reader.recentText();
        (void)reader.readNew();
    }
    return 0;
}
