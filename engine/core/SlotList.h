#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Tarnwick {

// A list kept in the order its members were added, with O(1) add and remove. Each member keeps
// its own place (an int the member stores, -1 while not listed); a removal leaves a hole, and
// Compact() closes every hole at once and renumbers the members. Readers that need the list
// without holes call Items(). The list holds its members as Ptr: a plain pointer, or an owning
// one (std::unique_ptr), in which case Take hands a member back before its place is opened.
template <typename T, int T::*Slot, typename Ptr = T*>
class SlotList {
public:
    bool Contains(const T* x) const { return x->*Slot >= 0; }
    // False when x is listed already.
    bool Add(Ptr x) {
        int& s = std::to_address(x)->*Slot;
        if (s >= 0) return false;
        s = static_cast<int>(items_.size());
        items_.push_back(std::move(x));
        return true;
    }
    // False when x is not listed. An owned member is freed.
    bool Remove(T* x) {
        if (x->*Slot < 0) return false;
        Take(x);
        return true;
    }
    // Takes x off and hands back what the list held of it (empty when x is not listed).
    Ptr Take(T* x) {
        int& s = x->*Slot;
        if (s < 0) return Ptr();
        Ptr held = std::move(items_[static_cast<size_t>(s)]);
        items_[static_cast<size_t>(s)] = Ptr();
        s = -1;
        ++holes_;
        return held;
    }
    // Takes off every member at once, in order, holes included (as empty entries).
    std::vector<Ptr> TakeAll() {
        for (Ptr& x : items_)
            if (x) std::to_address(x)->*Slot = -1;
        holes_ = 0;
        return std::exchange(items_, {});
    }
    // The members in order, without holes.
    const std::vector<Ptr>& Items() {
        Compact();
        return items_;
    }
    size_t Size() const { return items_.size() - holes_; }
    // The members in order, with empty entries in the holes (for walks that may not renumber).
    const std::vector<Ptr>& WithHoles() const { return items_; }
    // Closes the holes once they outnumber the members: a walk over WithHoles() then reads at
    // most twice the members, and each closing is paid for by as many removals.
    void CompactIfSparse() {
        if (holes_ * 2 > items_.size()) Compact();
    }
    void Compact() {
        if (holes_ == 0) return;
        size_t n = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            std::to_address(items_[i])->*Slot = static_cast<int>(n);
            if (i != n) items_[n] = std::move(items_[i]);
            ++n;
        }
        items_.resize(n);
        holes_ = 0;
    }

private:
    std::vector<Ptr> items_;
    size_t holes_ = 0;
};

}  // namespace Tarnwick
