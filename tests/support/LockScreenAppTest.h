#pragma once

#include "DesktopAppTest.h"
#include "LockScreen/LockScreenPlayerView.h"
#include "ScriptedPlayer.h"
#include "Wait.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>

// The real app on the white desktop with a song playing in a scripted MPRIS
// player, for the lock-screen panels: where the player panel shows and
// where its compact card draws.
class LockScreenAppTest : public DesktopAppTest {
protected:
    // On the 1280 × 800 display: centred, the bottom edge round(0.24 × 800) =
    // 192 above the bottom, so the 640-high panel starts 32 above the top edge.
    static inline const QRect playerFrame{420, -32, 440, 640};

    LockScreenAppTest() { appErrors = RunningQuib::ErrorOutput::captured; }

    void beforeLaunch() override
    {
        // The volume row depends on the sound server; without it the card's
        // layout is fixed.
        quib.writeDefaults(QByteArray("{\"debugHooks\": true, \"lockShowVolume\": false}"));
        ASSERT_TRUE(player.start(QStringLiteral("e2e")));
        ASSERT_TRUE(player.run(QStringLiteral(R"x(metadata {"title": "Canção", "artist": ["Artista"], "length": 200000000, "trackid": "/t/1"})x")));
        ASSERT_TRUE(player.run(QStringLiteral("status Playing")));
    }

    // Sent on the test's own connection: the app handles it after whatever
    // that connection sent before. The diagnostic channel listens once the
    // app has said that it started.
    void debug(const QString &word)
    {
        ASSERT_TRUE(app->waitForLog(QStringLiteral("Quib: started")));
        QDBusArgument options;
        options.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        options.endMap();
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/brenvask/Quib"), QStringLiteral("com.brenvask.Quib"), QStringLiteral("debug"));
        signal << word << QVariant::fromValue(options);
        ASSERT_TRUE(observer.send(signal));
    }

    // The compact card with progress and without volume or weather.
    static LockScreenPlayerView::Layout cardLayout()
    {
        LockScreenPlayerView::Form form;
        form.showsPlayer = true;
        return LockScreenPlayerView::layout(form);
    }
    static QPoint onScreen(const QPointF &inPanel) { return (inPanel + QPointF(playerFrame.topLeft())).toPoint(); }

    // The windows the X server maps at `frame`, by identifier.
    QStringList windowsAt(const QRect &frame) const
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display.name(), QStringLiteral("-root"), QStringLiteral("-children")});
        if (!waitForEnd(info, 10000))
            return {};
        const QString geometry = QStringLiteral(" %1x%2+%3+%4 ").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
        QStringList windows;
        for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
            if (line.contains(geometry))
                windows.append(line.trimmed().section(u' ', 0, 0));
        }
        return windows;
    }

    bool windowMapped(const QRect &frame) const { return !windowsAt(frame).isEmpty(); }
    bool playerWindowMapped() const { return windowMapped(playerFrame); }
    // The desktop's white shows where the card's middle is.
    bool cardGone() const
    {
        const QImage shot = desktopClient.screenshot();
        return !shot.isNull() && qGray(shot.pixel(onScreen(cardLayout().card.center()))) > 240;
    }

    ScriptedPlayer player;
};
