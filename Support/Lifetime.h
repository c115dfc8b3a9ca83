#pragma once

#include <memory>
#include <utility>

// Lets work that an owner hands to others (a thread's result, a platform
// request's answer, a banner's action) run only while the owner lives. The
// owner holds a Lifetime; guard(work) wraps `work` so that it does nothing
// once the Lifetime is gone. A guarded work may be carried through other
// threads, but is called on the owner's thread, where the owner is
// destroyed. No guard is needed for a result that comes back through a
// Worker the owner holds as its last member (the worker drops it once the
// owner's destruction begins), nor for a connection whose context is a
// member of the owner.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    template <typename Work>
    auto guard(Work work) const
    {
        return [alive = std::weak_ptr<const bool>(m_alive), work = std::move(work)](auto &&...arguments) {
            if (alive.lock())
                work(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
