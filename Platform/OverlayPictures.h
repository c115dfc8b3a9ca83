#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// An overlay's pictures by their index. A panel item's indexes are small and
// dense (a waveform bar's column at each of its heights) and every frame
// looks up a few of them: here a lookup is one read, where a tree's
// scattered nodes have gone cold in the cache while the app slept between
// two frames.
template <typename Picture>
class OverlayPictures {
public:
    // None where `index` holds no picture.
    Picture *find(int index) { return has(index) ? &*m_slots[std::size_t(index)] : nullptr; }
    const Picture *find(int index) const { return has(index) ? &*m_slots[std::size_t(index)] : nullptr; }
    // The place of `index`'s picture, empty when it has none yet; none for a
    // negative index.
    std::optional<Picture> *slot(int index)
    {
        if (index < 0)
            return nullptr;
        if (std::size_t(index) >= m_slots.size())
            m_slots.resize(std::size_t(index) + 1);
        return &m_slots[std::size_t(index)];
    }
    template <typename Function>
    void forEach(Function &&function)
    {
        for (std::optional<Picture> &picture : m_slots) {
            if (picture)
                function(*picture);
        }
    }
    void clear() { m_slots.clear(); }

private:
    bool has(int index) const { return index >= 0 && std::size_t(index) < m_slots.size() && m_slots[std::size_t(index)]; }

    std::vector<std::optional<Picture>> m_slots;
};
