#include "Platform/Linux/Wayland/FrameSlots.h"

FrameSlots::FrameSlots(int count)
    : m_count(count > 0 ? count : 1)
{
}

std::optional<int> FrameSlots::slotForFrame()
{
    // A new turn writes over the slots of the last one.
    if (m_next == 0 && m_awaitingCallback) {
        m_waiting = true;
        return std::nullopt;
    }
    return m_next;
}

bool FrameSlots::commit()
{
    m_waiting = false;
    m_next = (m_next + 1) % m_count;
    if (m_next != 0)
        return false;
    m_awaitingCallback = true;
    return true;
}

bool FrameSlots::callbackCame()
{
    m_awaitingCallback = false;
    return m_waiting;
}

void FrameSlots::reset()
{
    m_next = 0;
    m_awaitingCallback = false;
    m_waiting = false;
}
