#include "Platform/Linux/Wayland/OverlayFramePass.h"

#include <utility>

void OverlayFramePass::beginFrame(MonotonicTime at)
{
    m_frames.push_back({at, {}});
}

void OverlayFramePass::add(OverlayFrame::Step step)
{
    if (m_frames.empty())
        m_frames.push_back({std::nullopt, {}});
    m_frames.back().steps.push_back(std::move(step));
}

std::vector<OverlayFrame> OverlayFramePass::take()
{
    return std::exchange(m_frames, {});
}
