#include "PlayingSong.h"

#include "ScriptedPlayer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

namespace {

// The artwork as a PNG file in `folder`; empty when it could not be written.
QString writeArtwork(const QString &folder)
{
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor(220, 70, 40));
    gradient.setColorAt(1, QColor(40, 60, 200));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = folder + QStringLiteral("/artwork.png");
    return image.save(path) ? path : QString();
}

} // namespace

bool startPlaying(ScriptedPlayer &player, const QString &folder)
{
    const QString artwork = writeArtwork(folder);
    const QString metadata = QStringLiteral(R"({"title": "Uma canção de título longo o bastante para rolar pelo campo inteiro", )"
                                            R"("artist": ["Artista Convidado"], "length": 600000000, "trackid": "/t/1", "artUrl": "%1"})")
                                 .arg(QUrl::fromLocalFile(artwork).toString());
    return !artwork.isEmpty() && player.start(QStringLiteral("bench")) && player.run(QStringLiteral("metadata ") + metadata)
        && player.run(QStringLiteral("status Playing"));
}
