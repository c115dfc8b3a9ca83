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
#include <iterator>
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

struct OverlayFrameThread::Shared {
    explicit Shared(const ShmFrameTransport::Globals &globals)
        : display(globals.display)
        , queue(wl_display_create_queue(globals.display))
        , transport(std::make_unique<ShmFrameTransport>(globals, queue, [this] { sendLatest(); }))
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
    void take(Change &change);
    void showDue();
    void sendLatest();
    void setTimer();

    const int wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    wl_display *const display;

    // Handed by the main thread, taken by the thread.
    std::mutex handing;
    std::vector<Change> handed;

    // Held by the thread while it uses what follows, and by the main thread
    // as it destroys it; never held while the thread waits.
    std::mutex wayland;
    // Set by the main thread as it destroyed the objects: the thread ends.
    bool ended = false;
    wl_event_queue *queue;
    std::unique_ptr<ShmFrameTransport> transport;
    OverlayComposer composer;
    KeptFrames kept;
    bool shown = false;
    // The frame composed last has not been sent yet.
    bool unsent = false;
};

bool OverlayFrameThread::Shared::turn()
{
    std::vector<Change> changes;
    {
        std::lock_guard lock(handing);
        changes.swap(handed);
    }
    for (Change &change : changes)
        take(change);
    // Callbacks first: a frame that waited may go now.
    if (wl_display_dispatch_queue_pending(display, queue) < 0)
        return false;
    showDue();
    setTimer();
    while (wl_display_prepare_read_queue(display, queue) != 0) {
        if (wl_display_dispatch_queue_pending(display, queue) < 0)
            return false;
    }
    wl_display_flush(display);
    return true;
}

void OverlayFrameThread::Shared::take(Change &change)
{
    if (auto *placement = std::get_if<Placement>(&change)) {
        kept.clear();
        composer.start(placement->background, placement->frame);
        transport->setScale(placement->scale);
        shown = true;
        // Shown with the next frame due, in place of the last one shown.
        unsent = true;
    } else if (std::holds_alternative<Hiding>(change)) {
        kept.clear();
        if (shown)
            transport->clear();
        shown = false;
        unsent = false;
    } else if (auto *pass = std::get_if<std::vector<OverlayFrame>>(&change)) {
        if (shown)
            kept.replaceWith(std::move(*pass));
    }
}

void OverlayFrameThread::Shared::showDue()
{
    // Every frame due composes, over the one before; only the latest goes
    // out.
    const std::vector<OverlayFrame> due = kept.takeDue(monotonicNow());
    for (const OverlayFrame &frame : due) {
        composer.compose(frame);
        unsent = unsent || !frame.steps.empty();
    }
    if (!due.empty())
        sendLatest();
}

void OverlayFrameThread::Shared::sendLatest()
{
    // A frame that finds no slot waits for the callback, which calls this
    // again.
    if (shown && unsent && transport->send(composer.frame()))
        unsent = false;
}

void OverlayFrameThread::Shared::setTimer()
{
    itimerspec next{};
    if (const std::optional<MonotonicTime> at = kept.nextTime()) {
        next.it_value.tv_sec = at->toMSecs() / 1000;
        next.it_value.tv_nsec = long(at->toMSecs() % 1000) * 1000000;
    }
    // A zero time disarms it.
    timerfd_settime(timer, TFD_TIMER_ABSTIME, &next, nullptr);
}

OverlayFrameThread::OverlayFrameThread(const ShmFrameTransport::Globals &globals)
    : m_shared(std::make_shared<Shared>(globals))
    , m_worker(QStringLiteral("quib-overlay"))
{
    m_worker.run([shared = m_shared] { loop(shared); });
}

OverlayFrameThread::~OverlayFrameThread()
{
    {
        std::lock_guard lock(m_shared->wayland);
        m_shared->ended = true;
        m_shared->transport.reset();
        wl_event_queue_destroy(m_shared->queue);
        m_shared->queue = nullptr;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_shared->wakeUp, &one, sizeof one);
}

wl_surface *OverlayFrameThread::surface() const
{
    return m_shared->transport->surface();
}

bool OverlayFrameThread::canShow(const SurfaceScale &scale) const
{
    return m_shared->transport->canShow(scale);
}

void OverlayFrameThread::hand(std::vector<Change> changes)
{
    if (changes.empty())
        return;
    {
        std::lock_guard lock(m_shared->handing);
        std::move(changes.begin(), changes.end(), std::back_inserter(m_shared->handed));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_shared->wakeUp, &one, sizeof one);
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
