#pragma once

#include "Support/Subscription.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The handlers of one kind of change a service reports, each held by the
// Subscription that add() returns. notify() calls the handlers subscribed
// when it starts, in the order they were added, skipping any whose
// subscription ended meanwhile: a handler may end subscriptions (its own
// too, by destroying its owner) or add new ones, which hear from the next
// notification on. Subscriptions may outlive this object. Main thread only.
template <typename... Args>
class Observers {
public:
    using Handler = std::function<void(Args...)>;

    Observers() = default;
    Observers(const Observers &) = delete;
    Observers &operator=(const Observers &) = delete;

    [[nodiscard]] Subscription add(Handler handler)
    {
        auto entry = std::make_shared<Entry>(std::move(handler));
        m_entries->push_back(entry);
        return Subscription([entries = std::weak_ptr<Entries>(m_entries), weakEntry = std::weak_ptr<Entry>(entry)] {
            const std::shared_ptr<Entry> ended = weakEntry.lock();
            if (!ended)
                return;
            ended->subscribed = false;
            if (const std::shared_ptr<Entries> list = entries.lock())
                std::erase(*list, ended);
        });
    }

    void notify(Args... args) const
    {
        // The copy keeps every handler alive through its own call, even when
        // the call ends its subscription or destroys this object.
        const Entries current = *m_entries;
        for (const auto &entry : current) {
            if (entry->subscribed)
                entry->handler(args...);
        }
    }

    bool isEmpty() const { return m_entries->empty(); }

private:
    struct Entry {
        explicit Entry(Handler handler)
            : handler(std::move(handler))
        {
        }
        Handler handler;
        bool subscribed = true;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
};
