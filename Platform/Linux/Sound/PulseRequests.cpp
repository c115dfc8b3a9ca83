#include "Platform/Linux/Sound/PulseRequests.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>

PulseRequests::PulseRequests(ConfirmingRead confirmingRead, Settled settled)
    : m_confirmingRead(std::move(confirmingRead))
    , m_settled(std::move(settled))
{
}

PulseRequests::~PulseRequests()
{
    dropAll();
}

void PulseRequests::track(pa_operation *operation, const PulseRequestTarget &target, Kind kind)
{
    if (!operation)
        return;
    m_requests.push_back(Request{operation, target, kind});
    pa_operation_set_state_callback(operation, &PulseRequests::onState, this);
}

void PulseRequests::release(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

bool PulseRequests::isPending(const PulseRequestTarget &target) const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [&](const Request &request) { return request.target == target; });
}

void PulseRequests::dropAll()
{
    for (const Request &request : m_requests) {
        pa_operation_set_state_callback(request.operation, nullptr, nullptr);
        pa_operation_unref(request.operation);
    }
    m_dropped += int(m_requests.size());
    m_requests.clear();
    if (m_onFinished)
        m_onFinished();
}

bool PulseRequests::waitForAnswers(std::chrono::milliseconds timeout)
{
    const int dropped = m_dropped;
    if (!m_requests.empty()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        m_onFinished = [&loop] { loop.quit(); };
        deadline.start(timeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_onFinished = nullptr;
    }
    return m_requests.empty() && m_dropped == dropped;
}

// Called after the operation's own callback: the answer to a write, or the
// confirming read, has been handled.
void PulseRequests::onState(pa_operation *operation, void *userdata)
{
    auto *requests = static_cast<PulseRequests *>(userdata);
    const pa_operation_state_t state = pa_operation_get_state(operation);
    if (state == PA_OPERATION_RUNNING)
        return;
    auto &list = requests->m_requests;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Request &request) { return request.operation == operation; });
    if (it == list.end())
        return;
    const Request done = *it;
    list.erase(it);
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
    requests->settle(done, state == PA_OPERATION_DONE);
}

void PulseRequests::settle(const Request &done, bool answered)
{
    if (!isPending(done.target)) {
        if (done.kind == Kind::write && answered)
            track(m_confirmingRead(done.target), done.target, Kind::confirmation);
        if (!isPending(done.target))
            m_settled(done.target);
    }
    if (m_requests.empty() && m_onFinished)
        m_onFinished();
}
