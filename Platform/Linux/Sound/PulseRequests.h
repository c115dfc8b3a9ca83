#pragma once

#include "Platform/AudioSystem.h"

#include <QString>

#include <pulse/operation.h>

#include <chrono>
#include <functional>
#include <variant>
#include <vector>

// A device of a scope.
struct PulseDeviceKey {
    AudioScope scope = AudioScope::Output;
    QString id;
    bool operator==(const PulseDeviceKey &) const = default;
};
// The server's memory of stream volumes.
struct PulseRestoreDatabase {
    bool operator==(const PulseRestoreDatabase &) const = default;
};
// What a request writes or reads: a device, a playback stream by its index,
// or the server's memory of stream volumes.
using PulseRequestTarget = std::variant<PulseDeviceKey, uint32_t, PulseRestoreDatabase>;

// The requests to the sound server that it has not answered yet: a write,
// or the read of the device's or stream's state that follows the answer to
// its last write (change events and their reads may have crossed the
// writes: one more read, sent after every answer, gives the state after
// them). A target is settled once neither is left. Main thread only.
class PulseRequests {
public:
    enum class Kind { write, confirmation };
    // The read sent after the answers to a target's writes; null for none.
    using ConfirmingRead = std::function<pa_operation *(const PulseRequestTarget &)>;
    // Every request on the target is answered.
    using Settled = std::function<void(const PulseRequestTarget &)>;

    PulseRequests(ConfirmingRead confirmingRead, Settled settled);
    ~PulseRequests();
    PulseRequests(const PulseRequests &) = delete;
    PulseRequests &operator=(const PulseRequests &) = delete;

    // Keeps `operation` until the server has answered it; nothing for null
    // (the request was not sent).
    void track(pa_operation *operation, const PulseRequestTarget &target, Kind kind = Kind::write);
    // Lets go of `operation`: its answer still arrives, nothing waits for it.
    static void release(pa_operation *operation);
    bool isPending(const PulseRequestTarget &target) const;
    // Forgets every request unanswered, before the connection goes: none of
    // them settles.
    void dropAll();
    // Runs the event loop until every request is answered, for at most
    // `timeout` (libpulse answers through the event loop; QTimer runs on the
    // monotonic clock). False when one is left unanswered or was dropped
    // meanwhile.
    [[nodiscard]] bool waitForAnswers(std::chrono::milliseconds timeout);

private:
    struct Request {
        pa_operation *operation = nullptr;
        PulseRequestTarget target;
        Kind kind = Kind::write;
    };

    static void onState(pa_operation *operation, void *userdata);
    void settle(const Request &done, bool answered);

    ConfirmingRead m_confirmingRead;
    Settled m_settled;
    std::vector<Request> m_requests;
    // Requests dropped unanswered with a lost connection, counted so that a
    // wait can tell.
    int m_dropped = 0;
    // Set while waitForAnswers() waits.
    std::function<void()> m_onFinished;
};
