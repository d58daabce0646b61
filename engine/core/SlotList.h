#pragma once
#include <cstddef>
#include <vector>

namespace Tarnwick {

// A list kept in the order its members were added, with O(1) add and remove. Each member keeps
// its own place (an int the member stores, -1 while not listed); a removal leaves a hole, and
// Compact() closes every hole at once and renumbers the members. Readers that need the list
// without holes call Items().
template <typename T, int T::*Slot>
class SlotList {
public:
    bool Contains(const T* x) const { return x->*Slot >= 0; }
    // False when x is listed already.
    bool Add(T* x) {
        int& s = x->*Slot;
        if (s >= 0) return false;
        s = static_cast<int>(items_.size());
        items_.push_back(x);
        return true;
    }
    // False when x is not listed.
    bool Remove(T* x) {
        int& s = x->*Slot;
        if (s < 0) return false;
        items_[static_cast<size_t>(s)] = nullptr;
        s = -1;
        ++holes_;
        return true;
    }
    // The members in order, without holes.
    const std::vector<T*>& Items() {
        Compact();
        return items_;
    }
    size_t Size() const { return items_.size() - holes_; }
    // The members in order, with nullptr in the holes (for walks that may not renumber).
    const std::vector<T*>& WithHoles() const { return items_; }
    // Closes the holes once they outnumber the members: a walk over WithHoles() then reads at
    // most twice the members, and each closing is paid for by as many removals.
    void CompactIfSparse() {
        if (holes_ * 2 > items_.size()) Compact();
    }
    void Compact() {
        if (holes_ == 0) return;
        size_t n = 0;
        for (T* x : items_) {
            if (!x) continue;
            x->*Slot = static_cast<int>(n);
            items_[n++] = x;
        }
        items_.resize(n);
        holes_ = 0;
    }

private:
    std::vector<T*> items_;
    size_t holes_ = 0;
};

}  // namespace Tarnwick
