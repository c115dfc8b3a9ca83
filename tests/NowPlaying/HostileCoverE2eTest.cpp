// The real app under Xvfb with a scripted MPRIS player on a private session
// bus, whose first cover is hostile: the main thread keeps answering, a later
// cover still shows in the strip, and the app ends as soon as it is asked.

#include "DesktopAppTest.h"
#include "OneColourPng.h"
#include "Rendering.h"
#include "ScriptedPlayer.h"
#include "TwoColourCover.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <ostream>

namespace {

// A cover as a player can name it (mpris:artUrl), its file, where it has
// one, written into `folder`.
struct HostileCover {
    const char *name;
    QString (*address)(const QTemporaryDir &folder);
};

void PrintTo(const HostileCover &cover, std::ostream *out)
{
    *out << cover.name;
}

// An SVG whose images name the app's own descriptors: opened as files, the
// app's pipes make a reader wait for good, and read the bytes meant for
// their owner (the termination signals' among them).
QString svgNamingTheAppsDescriptors(const QTemporaryDir &)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="64" height="64">)";
    for (int descriptor = 3; descriptor <= 79; ++descriptor)
        svg += R"(<image width="64" height="64" xlink:href="/proc/self/fd/)" + QByteArray::number(descriptor) + R"("/>)";
    svg += "</svg>";
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toBase64());
}

// 30000 × 30000 pixels of one colour: 2.6 MB that inflate to 2.7 GB.
QString hugePng(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("huge.png"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(OneColourPng::make(QSize(30000, 30000), QColor(40, 160, 90))) < 0)
        return {};
    return QUrl::fromLocalFile(path).toString();
}

class HostileCoverE2eTest : public DesktopAppTest, public ::testing::WithParamInterface<HostileCover> {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString hostile = GetParam().address(folder);
        ASSERT_FALSE(hostile.isEmpty());
        ASSERT_TRUE(player.start(QStringLiteral("e2e")));
        ASSERT_TRUE(player.run(metadata(QStringLiteral("Capa hostil"), hostile, QStringLiteral("/t/1"))));
        ASSERT_TRUE(player.run(QStringLiteral("status Playing")));
    }

    static QString metadata(const QString &title, const QString &cover, const QString &track)
    {
        return QStringLiteral(R"(metadata {"title": "%1", "artist": ["Artista"], "length": 200000000, "artUrl": "%2", "trackid": "%3"})")
            .arg(title, cover, track);
    }

    // The strip shows the song once the app has handled the player's first
    // state, and handed its cover to be decoded.
    bool showsTheSong() { return desktopClient.notchBounds().width() > 190 + 60; }
    // Pixels of about `colour` in the notch's area of the screen.
    int pixelsOf(const QColor &colour) { return Rendering::pixelsOfColor(desktopClient.screenshot(), desktopClient.notchBounds(), colour, 16); }

    QTemporaryDir folder;
    ScriptedPlayer player;
};

} // namespace

TEST_P(HostileCoverE2eTest, ALaterCoverStillShows)
{
    ASSERT_TRUE(answeringUntil([&] { return showsTheSong(); })) << "the compact strip: " << why();
    // The strip's artwork is 22 pixels square: some hundreds of each half.
    ASSERT_TRUE(player.run(metadata(QStringLiteral("Capa boa"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(TwoColourCover::png(600).toBase64()),
                                    QStringLiteral("/t/2"))));
    EXPECT_TRUE(answeringUntil([&] { return pixelsOf(TwoColourCover::left) > 50 && pixelsOf(TwoColourCover::right) > 50; }))
        << "the later cover: " << why() << "; " << pixelsOf(TwoColourCover::left) << " and " << pixelsOf(TwoColourCover::right)
        << " pixels of its halves";
}

// Asked at once, while the cover would still be decoding.
TEST_P(HostileCoverE2eTest, TheAppEndsAtOnceWhenAsked)
{
    ASSERT_TRUE(answeringUntil([&] { return showsTheSong(); })) << "the compact strip: " << why();
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(RunningQuib::promptEnd), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(, HostileCoverE2eTest,
                         ::testing::Values(HostileCover{"SvgNamingTheAppsDescriptors", &svgNamingTheAppsDescriptors}, HostileCover{"HugePng", &hugePng}),
                         [](const ::testing::TestParamInfo<HostileCover> &info) { return std::string(info.param.name); });
