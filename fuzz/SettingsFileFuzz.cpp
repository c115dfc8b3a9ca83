// The settings file, as the app and the command line read it.
#include "FuzzSupport.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Support/ManualScheduler.h"
#include "Support/Worker.h"

#include <QFile>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static ManualScheduler scheduler;
    static const QString path = Fuzz::scratchFolder() + QStringLiteral("/defaults.json");
    for (const QString &left : {path, path + QStringLiteral(".backup"), path + QStringLiteral(".broken")})
        QFile::remove(left);
    Fuzz::writeFile(path, Fuzz::bytes(data, size));
    // The write runs on this thread at synchronize(): handing it to a thread
    // and waiting for it would cost each input more than its parse, on a
    // busy machine many times more.
    JsonUserDefaults defaults(scheduler, path, std::make_unique<Worker>(QStringLiteral("fuzz.settings.write"), Worker::Runs::whenTold));
    for (const char *key : {"notchStyle", "hudEnabled", "appVolumes", "lockOffset", "notificationMutedApps"})
        (void)defaults.object(QString::fromLatin1(key));
    // A change is merged over the file as it is then.
    defaults.setObject(QStringLiteral("fuzzed"), true);
    defaults.synchronize();
    return 0;
}
