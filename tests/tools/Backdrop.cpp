// White windows for a desktop whose compositor paints no wallpaper: one for
// each of COUNT outputs (its argument), titled "quib-backdrop-0",
// "quib-backdrop-1", ..., which a test places over its outputs. Prints
// "shown" once the compositor has shown them all, and "pressed INDEX X Y"
// for each press of a button on window INDEX at X, Y (the window's
// coordinates). Ends when its input closes.

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

class WhiteWindow final : public QRasterWindow {
public:
    WhiteWindow(int index, std::function<void()> exposed)
        : m_index(index)
        , m_exposed(std::move(exposed))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::white);
    }
    void exposeEvent(QExposeEvent *event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !std::exchange(m_seen, true))
            m_exposed();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        std::printf("pressed %d %d %d\n", m_index, at.x(), at.y());
        std::fflush(stdout);
    }

private:
    const int m_index;
    std::function<void()> m_exposed;
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int count = argc == 2 ? std::atoi(argv[1]) : 0;
    if (count < 1) {
        std::fprintf(stderr, "usage: %s COUNT\n", argv[0]);
        return 2;
    }
    std::vector<std::unique_ptr<WhiteWindow>> windows;
    int exposed = 0;
    for (int index = 0; index < count; ++index) {
        windows.push_back(std::make_unique<WhiteWindow>(index, [&exposed, count] {
            if (++exposed == count) {
                std::printf("shown\n");
                std::fflush(stdout);
            }
        }));
        windows.back()->setTitle(QStringLiteral("quib-backdrop-%1").arg(index));
        windows.back()->resize(320, 240);
        windows.back()->show();
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            application.quit();
    });
    return application.exec();
}
