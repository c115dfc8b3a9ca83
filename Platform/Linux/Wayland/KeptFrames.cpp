#include "Platform/Linux/Wayland/KeptFrames.h"

#include <algorithm>
#include <iterator>
#include <utility>

void KeptFrames::replaceWith(std::vector<OverlayFrame> pass)
{
    if (pass.empty())
        return;
    const std::optional<MonotonicTime> from = pass.front().at;
    // A frame shown at once comes before every kept one.
    const auto replaced = from ? std::find_if(m_frames.begin(), m_frames.end(), [&](const OverlayFrame &frame) { return frame.at && *frame.at >= *from; })
                               : m_frames.begin();
    m_frames.erase(replaced, m_frames.end());
    std::move(pass.begin(), pass.end(), std::back_inserter(m_frames));
}

std::vector<OverlayFrame> KeptFrames::takeDue(MonotonicTime now)
{
    std::vector<OverlayFrame> due;
    while (!m_frames.empty() && (!m_frames.front().at || *m_frames.front().at <= now)) {
        due.push_back(std::move(m_frames.front()));
        m_frames.pop_front();
    }
    return due;
}

std::optional<MonotonicTime> KeptFrames::nextTime() const
{
    if (m_frames.empty())
        return std::nullopt;
    return m_frames.front().at;
}
