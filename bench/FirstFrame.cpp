// How soon the app shows: the time from the start of its process (the fork
// and exec) to the first frame its notch's panel receives on a private X
// server, and its resident memory (VmRSS) at that moment. The frame is the
// first damage report of the DAMAGE extension that is the process's own
// drawing, on a window the server created after the start (no other client
// draws on the display), followed from the moment the server reports the
// window's creation. Beside it the same of the toolkit's floor,
// quib-waveform-reference: a bare widget that shows on its own. Five starts
// of each, in turns on the same display and session bus, so that both see
// the same load; the medians: first_frame_ms, reference_first_frame_ms and
// their ratio first_frame_ratio; rss_kB, reference_rss_kB and rss_ratio.

#include "CompositeRequest.h"
#include "Platform/Linux/X11/XcbReply.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "QuibProcess.h"
#include "WaveformFloor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int starts = 5;
// Long enough for a start on a loaded machine.
constexpr int frameMilliseconds = 30000;

struct FirstFrame {
    double milliseconds = 0;
    double residentKilobytes = 0;
};

std::optional<double> residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? std::optional<double>(match.captured(1).toDouble()) : std::nullopt;
}

// Whether the server keeps `window`'s contents in a pixmap of its own, i.e.
// the window is redirected: Composite's NameWindowPixmap is refused
// (BadMatch) for a window drawn on screen.
bool isRedirected(xcb_connection_t *connection, xcb_window_t window)
{
    constexpr quint8 nameWindowPixmap = 6;
    struct {
        quint8 opcodes[2] = {};
        quint16 length = 0;
        xcb_window_t window = XCB_NONE;
        xcb_pixmap_t pixmap = XCB_NONE;
    } request;
    request.window = window;
    request.pixmap = xcb_generate_id(connection);
    if (compositeRequest(connection, nameWindowPixmap, &request, sizeof(request)) != 0)
        return false;
    xcb_free_pixmap(connection, request.pixmap);
    return true;
}

// Watches the display for the first frame of a process started after it
// was made: every top-level window the server creates is followed by
// damage reports of its own as soon as the creation is reported, before the
// window can be mapped and drawn. A window the server redirects by itself
// (a 32-bit window over the 24-bit root, as the app's panels are) gets one
// report of its whole area when it is mapped, the server filling its new
// pixmap: that one is not a frame.
class FrameWatch {
public:
    explicit FrameWatch(const QString &display)
        : m_connection(xcb_connect(display.toUtf8().constData(), nullptr), xcb_disconnect)
    {
        xcb_connection_t *connection = m_connection.get();
        if (xcb_connection_has_error(connection))
            return;
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_damage_id);
        if (!extension || !extension->present)
            return;
        // The server speaks DAMAGE to a client only after it said its version.
        const auto version = xcbReply(
            xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const quint32 events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const auto selected = xcbReply(xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &events)));
        m_damageEvent = extension->first_event + XCB_DAMAGE_NOTIFY;
    }

    bool isReady() const { return m_damageEvent != 0; }

    // Starts the process `start` starts (its id), and waits (bounded) for
    // the first frame of its windows; none when it did not come in time.
    std::optional<FirstFrame> firstFrame(const std::function<qint64()> &start)
    {
        xcb_connection_t *connection = m_connection.get();
        QElapsedTimer clock;
        clock.start();
        const qint64 pid = start();
        pollfd server{xcb_get_file_descriptor(connection), POLLIN, 0};
        // Redirected windows mapped whose filling has not been reported yet.
        QList<xcb_window_t> filling;
        while (clock.elapsed() < frameMilliseconds) {
            while (const XcbReply<xcb_generic_event_t> owned = xcbReply(xcb_poll_for_event(connection))) {
                xcb_generic_event_t *event = owned.get();
                const quint8 type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    xcb_damage_create(connection, xcb_generate_id(connection), reinterpret_cast<xcb_create_notify_event_t *>(event)->window,
                                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                    xcb_flush(connection);
                } else if (type == XCB_MAP_NOTIFY) {
                    const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                    if (isRedirected(connection, window))
                        filling.append(window);
                } else if (type == m_damageEvent) {
                    const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                    const bool whole = damage->area.x == 0 && damage->area.y == 0 && damage->area.width == damage->geometry.width
                        && damage->area.height == damage->geometry.height;
                    if (whole && filling.removeOne(damage->drawable))
                        continue;
                    const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
                    const std::optional<double> resident = residentKilobytes(pid);
                    if (!resident)
                        return std::nullopt;
                    return FirstFrame{milliseconds, *resident};
                }
            }
            if (xcb_connection_has_error(connection))
                return std::nullopt;
            poll(&server, 1, 50);
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    quint8 m_damageEvent = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void firstFrame(benchmark::State &state)
{
    PrivateDisplay display;
    PrivateBus bus;
    if (!display.isRunning() || !bus.isRunning()) {
        state.SkipWithError("no private X server or session bus");
        return;
    }
    std::vector<double> appTimes;
    std::vector<double> appMemory;
    std::vector<double> floorTimes;
    std::vector<double> floorMemory;
    for (auto _ : state) {
        for (int run = 0; run < starts; ++run) {
            QuibProcess quib;
            quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
            std::optional<FirstFrame> app;
            {
                FrameWatch watch(display.name());
                std::unique_ptr<RunningQuib> running;
                if (watch.isReady())
                    app = watch.firstFrame([&] {
                        running = std::make_unique<RunningQuib>(quib);
                        return running->processId();
                    });
            }
            std::optional<FirstFrame> floor;
            {
                FrameWatch watch(display.name());
                std::unique_ptr<WaveformFloor> running;
                if (watch.isReady())
                    floor = watch.firstFrame([&] {
                        running = std::make_unique<WaveformFloor>(quib.environment());
                        return running->processId();
                    });
            }
            if (!app || !floor) {
                state.SkipWithError("the app's or the floor's first frame did not come");
                return;
            }
            appTimes.push_back(app->milliseconds);
            appMemory.push_back(app->residentKilobytes);
            floorTimes.push_back(floor->milliseconds);
            floorMemory.push_back(floor->residentKilobytes);
        }
    }
    state.counters["first_frame_ms"] = benchmark::Counter(median(appTimes));
    state.counters["reference_first_frame_ms"] = benchmark::Counter(median(floorTimes));
    state.counters["first_frame_ratio"] = benchmark::Counter(median(appTimes) / median(floorTimes));
    state.counters["rss_kB"] = benchmark::Counter(median(appMemory));
    state.counters["reference_rss_kB"] = benchmark::Counter(median(floorMemory));
    state.counters["rss_ratio"] = benchmark::Counter(median(appMemory) / median(floorMemory));
}
BENCHMARK(firstFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
