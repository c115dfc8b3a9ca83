// The toolkit's own floor for the waveform, run by the benchmarks beside
// the app: a bare widget the size of the compact strip's waveform that
// paints the same five rounded bars with the same bounce at the app's frame
// rate, through a timer and update() and nothing else. The app's figures
// are given as ratios to this one's, so that runs on different machines
// compare. With --still it paints the bars once and waits: the floor of an
// idle app.

#include "Shared/WaveformView.h"
#include "Support/Scheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace {

enum class Motion { bouncing, still };

class Bars : public QWidget {
public:
    explicit Bars(Motion motion)
    {
        setFixedSize(18, 12);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_clock.start();
        m_frames.setTimerType(Qt::PreciseTimer);
        m_frames.setInterval(int(Scheduler::millisecondsFor(1 / Scheduler::framesPerSecond)));
        QObject::connect(&m_frames, &QTimer::timeout, this, [this] { update(); });
        if (motion == Motion::bouncing)
            m_frames.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        const double elapsed = double(m_clock.nsecsElapsed()) / 1e9;
        for (int bar = 0; bar < WaveformView::barCount; ++bar) {
            const double barHeight = height() * WaveformView::playingScale(bar, elapsed);
            QPainterPath path;
            path.addRoundedRect(QRectF(WaveformView::barCentre(bar, width()) - WaveformView::barWidth / 2, (height() - barHeight) / 2,
                                       WaveformView::barWidth, barHeight),
                                WaveformView::barCornerRadius, WaveformView::barCornerRadius);
            painter.fillPath(path, Qt::white);
        }
    }

private:
    QElapsedTimer m_clock;
    QTimer m_frames;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Bars bars(application.arguments().contains(QStringLiteral("--still")) ? Motion::still : Motion::bouncing);
    // Away from the top centre, where the app's panels are.
    bars.move(40, 400);
    bars.show();
    return application.exec();
}
