// One of the app's panels, black, 190 × 32 at the top centre of the first
// screen, a layer surface of the compositor's (Qt's "wayland" platform), with
// an overlay of the Wayland window server's over its area (10, 6, 40, 20),
// driven by its input, one command a line:
//   overlay [C]        shows the overlay, its background colour C (a name,
//                      #rrggbb; blue when none is given); answers
//                      "overlay X Y W H" (where it shows on the screen) or
//                      "overlay hidden"
//   pass T C:N ...     hands the overlay a pass of frames from T (the
//                      monotonic clock in milliseconds), a frame interval
//                      apart: N frames of colour C (a name #rrggbb), then the
//                      next colour's; answers "pass T"
//   put T C D          gives the overlay a picture of colour C, puts it in
//                      a frame at T and flushes, then gives a picture of
//                      colour D in its place and forgets every picture;
//                      answers "pass T"
//   animate            from the next frame on, hands a pass of a second's
//                      frames each second, frame i of a pass filled with the
//                      colour (4 i, 255 - 4 i, 128), as the app refills its
//                      animations; answers "animating"
//   hide               hides the overlay
//   ping               answers "pong": the main thread runs
// Prints "ready" once it takes commands; ends when its input closes.

#include "InputLines.h"
#include "Platform/Linux/Wayland/WaylandWindowServer.h"
#include "Platform/PanelOverlay.h"
#include "ProbePanel.h"
#include "Support/QtScheduler.h"
#include "Support/RepeatingTimer.h"

#include <QApplication>
#include <QColor>
#include <QImage>

#include <cstdio>
#include <memory>

namespace {

const QRect overlayArea(10, 6, 40, 20);

void answer(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QImage filled(const QColor &colour)
{
    QImage image(overlayArea.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    WaylandWindowServer windowServer;
    QtScheduler scheduler;
    ProbePanel probe(windowServer, Panel::Input::none);
    Panel &panel = probe.panel;
    const QRect frame = ProbePanel::frame();
    panel.show();

    std::unique_ptr<PanelOverlay> overlay;
    std::unique_ptr<RepeatingTimer> refill;
    MonotonicTime nextPass;
    const auto handPass = [&] {
        if (!overlay)
            return;
        // A pass begun late starts at the next frame.
        if (nextPass < scheduler.monotonicNow())
            nextPass = scheduler.nextFrame();
        for (int index = 0; index < overlay->framesAhead(); ++index) {
            overlay->beginFrame(Scheduler::frameAt(nextPass, index));
            overlay->draw(filled(QColor(4 * index % 256, 255 - 4 * index % 256, 128)), QPoint());
        }
        overlay->flush();
        nextPass = Scheduler::frameAt(nextPass, overlay->framesAhead());
    };

    const auto input = readInputLines([&](const QByteArray &line) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "overlay") {
            if (!overlay && panel.windowHandle())
                overlay = windowServer.createOverlay(*panel.windowHandle());
            if (!overlay) {
                answer("overlay hidden");
                return;
            }
            overlay->show(QRect(overlayArea.topLeft() * panel.devicePixelRatio(), overlayArea.size() * panel.devicePixelRatio()),
                          filled(words.size() > 1 ? QColor(QString::fromLatin1(words[1])) : QColor(Qt::blue)));
            overlay->flush();
            const QRect onScreen = overlayArea.translated(frame.topLeft());
            answer(overlay->isShown() ? QStringLiteral("overlay %1 %2 %3 %4").arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height()).toUtf8()
                                      : QByteArray("overlay hidden"));
        } else if (words.value(0) == "pass" && words.size() >= 3 && overlay) {
            const MonotonicTime start = MonotonicTime::fromMSecs(words[1].toLongLong());
            int index = 0;
            for (const QByteArray &run : words.mid(2)) {
                const QList<QByteArray> parts = run.split(':');
                for (int count = parts.value(1).toInt(); count > 0; --count) {
                    overlay->beginFrame(Scheduler::frameAt(start, index++));
                    overlay->draw(filled(QColor(QString::fromLatin1(parts[0]))), QPoint());
                }
            }
            overlay->flush();
            answer("pass " + words[1]);
        } else if (words.value(0) == "put" && words.size() == 4 && overlay) {
            overlay->setPicture(0, filled(QColor(QString::fromLatin1(words[2]))));
            overlay->beginFrame(MonotonicTime::fromMSecs(words[1].toLongLong()));
            overlay->put(0, QPoint());
            overlay->flush();
            overlay->setPicture(0, filled(QColor(QString::fromLatin1(words[3]))));
            overlay->clearPictures();
            answer("pass " + words[1]);
        } else if (line == "animate" && overlay) {
            nextPass = scheduler.nextFrame();
            handPass();
            // Before the frames kept run out.
            refill = std::make_unique<RepeatingTimer>(scheduler);
            refill->start(1.0, handPass);
            answer("animating");
        } else if (line == "hide" && overlay) {
            refill.reset();
            overlay->hide();
        } else if (line == "ping") {
            answer("pong");
        } else {
            std::fprintf(stderr, "quib-overlay-probe: no command \"%s\"\n", line.constData());
        }
    });
    answer("ready");
    const int status = application.exec();
    refill.reset();
    overlay.reset();
    return status;
}
