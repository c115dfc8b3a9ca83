// The media bridge's state lines, as the app reads them.
#include "FuzzSupport.h"
#include "NowPlaying/NowPlayingModel.h"
#include "Platform/Fake/FakePlatform.h"
#include "Support/Worker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FakePlatform platform;
    // Artwork is decoded on this thread when told, so each input runs to its
    // end.
    static Worker *decoding = nullptr;
    static NowPlayingModel model = [] {
        auto worker = std::make_unique<Worker>(QStringLiteral("fuzz.artwork"), Worker::Runs::whenTold);
        decoding = worker.get();
        return NowPlayingModel(platform.scheduler, platform.workspace, platform.windowServer, std::move(worker));
    }();
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (document.isObject())
        model.handle(document.object());
    decoding->waitForDone();
    QCoreApplication::processEvents();
    platform.scheduler.advance(1);
    return 0;
}
