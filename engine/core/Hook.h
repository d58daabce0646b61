#pragma once
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace Tarnwick {

// A callback hook (onUse, onDestroy, ...): an ordered chain of handlers run in the order added.
// Handlers are never removed; one whose owner is gone is skipped.
template <typename... Args>
class Hook {
public:
    using Handler = std::function<void(Args...)>;

    // A handler that lives as long as the hook.
    void Add(Handler handler) { handlers_.push_back({Ref<Object>(), false, std::move(handler)}); }
    // A handler that is skipped once `owner` is destroyed.
    void Add(Object* owner, Handler handler) {
        handlers_.push_back({Ref<Object>(owner), owner != nullptr, std::move(handler)});
    }
    void operator+=(Handler handler) { Add(std::move(handler)); }

    bool Empty() const { return handlers_.empty(); }
    explicit operator bool() const { return !handlers_.empty(); }

    // Handlers added while running are not run by this call.
    void operator()(Args... args) const {
        size_t count = handlers_.size();
        for (size_t i = 0; i < count && i < handlers_.size(); ++i) {
            const Entry& e = handlers_[i];
            if (e.owned && !e.owner) continue;
            Handler h = e.handler;  // the chain may grow while h runs
            h(args...);
        }
    }

private:
    struct Entry {
        Ref<Object> owner;
        bool owned;
        Handler handler;
    };
    std::vector<Entry> handlers_;
};

}  // namespace Tarnwick
