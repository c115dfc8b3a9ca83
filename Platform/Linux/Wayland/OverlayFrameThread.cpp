#include "Platform/Linux/Wayland/OverlayFrameThread.h"

#include "Platform/Linux/Wayland/KeptFrames.h"
#include "Platform/Linux/Wayland/OverlayComposer.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

MonotonicTime monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return MonotonicTime::fromMSecs(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

// Reads what woke the thread through `file` (an eventfd or a timerfd), so
// that it wakes it no more.
void drain(int file)
{
    std::uint64_t count = 0;
    while (read(file, &count, sizeof count) > 0) {
    }
}

} // namespace

// One overlay's frames on the thread.
struct OverlayFrameThread::Frames {
    Frames(const ShmFrameTransport::Globals &globals, wl_event_queue *queue)
        : transport(globals, queue, [this] { sendLatest(); })
    {
    }

    void take(Change &change);
    // Composes every frame due by `now`, over the one before; only the
    // latest goes out.
    void showDue(MonotonicTime now);
    // A frame that finds no slot waits for the callback, which calls this
    // again.
    void sendLatest();

    ShmFrameTransport transport;
    OverlayComposer composer;
    KeptFrames kept;
    bool shown = false;
    // The frame composed last has not been sent yet.
    bool unsent = false;
};

struct OverlayFrameThread::Shared {
    explicit Shared(wl_display *connection)
        : display(connection)
        , queue(wl_display_create_queue(connection))
    {
    }
    ~Shared()
    {
        close(wakeUp);
        close(timer);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    // On the thread, under `wayland`: takes what the main thread handed,
    // shows the frames due and the callbacks' news, sets the timer for the
    // next frame, and prepares to read the connection; false once the
    // connection has failed.
    bool turn();
    void setTimer();
    void wake();

    const int wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    wl_display *const display;

    // Handed by the main thread, taken by the thread: each change with its
    // overlay's number.
    std::mutex handing;
    std::vector<std::pair<int, Change>> handed;

    // Held by the thread while it uses what follows, and by the main thread
    // as it adds and destroys it; never held while the thread waits. The
    // main thread, the only one that adds and removes, reads the overlays
    // without it.
    std::mutex wayland;
    // Set by the main thread as it destroyed the queue: the thread ends.
    bool ended = false;
    wl_event_queue *queue;
    std::map<int, std::unique_ptr<Frames>> overlays;
    int nextOverlay = 0;
};

bool OverlayFrameThread::Shared::turn()
{
    std::vector<std::pair<int, Change>> changes;
    {
        std::lock_guard lock(handing);
        changes.swap(handed);
    }
    for (auto &[overlay, change] : changes) {
        // An overlay removed since takes nothing.
        if (const auto found = overlays.find(overlay); found != overlays.end())
            found->second->take(change);
    }
    // Callbacks first: a frame that waited may go now.
    if (wl_display_dispatch_queue_pending(display, queue) < 0)
        return false;
    const MonotonicTime now = monotonicNow();
    for (const auto &[overlay, frames] : overlays)
        frames->showDue(now);
    setTimer();
    while (wl_display_prepare_read_queue(display, queue) != 0) {
        if (wl_display_dispatch_queue_pending(display, queue) < 0)
            return false;
    }
    wl_display_flush(display);
    return true;
}

void OverlayFrameThread::Frames::take(Change &change)
{
    if (auto *placement = std::get_if<Placement>(&change)) {
        kept.clear();
        composer.start(placement->background, placement->frame);
        transport.setScale(placement->scale);
        shown = true;
        // Shown with the next frame due, in place of the last one shown.
        unsent = true;
    } else if (std::holds_alternative<Hiding>(change)) {
        kept.clear();
        if (shown)
            transport.clear();
        shown = false;
        unsent = false;
    } else if (auto *pass = std::get_if<std::vector<OverlayFrame>>(&change)) {
        if (shown)
            kept.replaceWith(std::move(*pass));
    }
}

void OverlayFrameThread::Frames::showDue(MonotonicTime now)
{
    const std::vector<OverlayFrame> due = kept.takeDue(now);
    for (const OverlayFrame &frame : due) {
        composer.compose(frame);
        unsent = unsent || !frame.steps.empty();
    }
    if (!due.empty())
        sendLatest();
}

void OverlayFrameThread::Frames::sendLatest()
{
    if (shown && unsent && transport.send(composer.frame()))
        unsent = false;
}

void OverlayFrameThread::Shared::setTimer()
{
    std::optional<MonotonicTime> next;
    for (const auto &[overlay, frames] : overlays) {
        if (const std::optional<MonotonicTime> at = frames->kept.nextTime(); at && (!next || *at < *next))
            next = at;
    }
    itimerspec due{};
    if (next) {
        due.it_value.tv_sec = next->toMSecs() / 1000;
        due.it_value.tv_nsec = long(next->toMSecs() % 1000) * 1000000;
    }
    // A zero time disarms it.
    timerfd_settime(timer, TFD_TIMER_ABSTIME, &due, nullptr);
}

void OverlayFrameThread::Shared::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeUp, &one, sizeof one);
}

OverlayFrameThread::OverlayFrameThread(wl_display *display)
    : m_shared(std::make_shared<Shared>(display))
    , m_worker(QStringLiteral("quib-overlays"))
{
    m_worker.run([shared = m_shared] { loop(shared); });
}

OverlayFrameThread::~OverlayFrameThread()
{
    {
        std::lock_guard lock(m_shared->wayland);
        m_shared->ended = true;
        // The overlays have gone before (each holds the thread).
        m_shared->overlays.clear();
        wl_event_queue_destroy(m_shared->queue);
        m_shared->queue = nullptr;
    }
    m_shared->wake();
}

int OverlayFrameThread::add(const ShmFrameTransport::Globals &globals)
{
    std::lock_guard lock(m_shared->wayland);
    const int overlay = m_shared->nextOverlay++;
    m_shared->overlays.emplace(overlay, std::make_unique<Frames>(globals, m_shared->queue));
    return overlay;
}

void OverlayFrameThread::remove(int overlay)
{
    std::lock_guard lock(m_shared->wayland);
    m_shared->overlays.erase(overlay);
}

wl_surface *OverlayFrameThread::surface(int overlay) const
{
    return m_shared->overlays.at(overlay)->transport.surface();
}

bool OverlayFrameThread::canShow(int overlay, const SurfaceScale &scale) const
{
    return m_shared->overlays.at(overlay)->transport.canShow(scale);
}

void OverlayFrameThread::hand(int overlay, std::vector<Change> changes)
{
    if (changes.empty())
        return;
    {
        std::lock_guard lock(m_shared->handing);
        for (Change &change : changes)
            m_shared->handed.emplace_back(overlay, std::move(change));
    }
    m_shared->wake();
}

void OverlayFrameThread::loop(const std::shared_ptr<Shared> &shared)
{
    const int connection = wl_display_get_fd(shared->display);
    for (;;) {
        {
            std::lock_guard lock(shared->wayland);
            if (shared->ended)
                return;
            // A failed connection: the main thread hears of it from the
            // toolkit, and the overlay goes with the connection.
            if (!shared->turn())
                return;
        }
        // Prepared to read: the connection is read or the read cancelled
        // before anything else, so that the toolkit's reader is not held.
        pollfd waits[] = {{shared->wakeUp, POLLIN, 0}, {shared->timer, POLLIN, 0}, {connection, POLLIN, 0}};
        while (poll(waits, 3, -1) < 0 && errno == EINTR) {
        }
        if (waits[2].revents & (POLLIN | POLLHUP | POLLERR))
            wl_display_read_events(shared->display);
        else
            wl_display_cancel_read(shared->display);
        for (const pollfd &woke : {waits[0], waits[1]}) {
            if (woke.revents & POLLIN)
                drain(woke.fd);
        }
    }
}
