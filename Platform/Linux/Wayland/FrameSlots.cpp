#include "Platform/Linux/Wayland/FrameSlots.h"

#include <algorithm>

FrameSlots::FrameSlots(int groups, int slotsPerGroup)
    : m_groups(std::max(groups, 1))
    , m_slotsPerGroup(std::max(slotsPerGroup, 1))
    , m_awaitingCallback(std::size_t(m_groups), false)
{
}

std::optional<int> FrameSlots::slotForFrame()
{
    // A group begun again writes over the slots it was written into before.
    if (m_next % m_slotsPerGroup == 0 && m_awaitingCallback[std::size_t(groupOf(m_next))]) {
        m_waiting = true;
        return std::nullopt;
    }
    return m_next;
}

std::optional<int> FrameSlots::commit()
{
    m_waiting = false;
    const int group = groupOf(m_next);
    const bool endsGroup = m_next % m_slotsPerGroup == m_slotsPerGroup - 1;
    m_next = (m_next + 1) % count();
    if (!endsGroup)
        return std::nullopt;
    m_awaitingCallback[std::size_t(group)] = true;
    return group;
}

bool FrameSlots::callbackCame(int group)
{
    m_awaitingCallback[std::size_t(group)] = false;
    return m_waiting && groupOf(m_next) == group;
}

void FrameSlots::reset()
{
    m_next = 0;
    std::fill(m_awaitingCallback.begin(), m_awaitingCallback.end(), false);
    m_waiting = false;
}
