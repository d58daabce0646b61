#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarnwick {

class Component;

// The components taking part in one frame pass (frame, late or physics step), in attach order.
// Adding and taking off cost O(1): a component keeps its place in the list, a removal leaves a
// hole, and additions wait in a side list; both are folded in once, at the start of the next run.
// A component added during a run behind the one running is reached in that run, as it would be
// in a walk over every component in attach order; one attached after the run began is not.
class StepList {
public:
    explicit StepList(int pass) : pass_(pass) {}
    StepList(const StepList&) = delete;
    StepList& operator=(const StepList&) = delete;

    bool Contains(const Component* c) const;
    void Add(Component* c);
    void Remove(Component* c);
    // Members listed now (holes and pending additions included).
    size_t Size() const { return items_.size() - holes_ + added_live_; }

    // Calls step(c) for each member in attach order, for components attached before `seq_limit`.
    // step returns false when c turned out not to have this step: it is taken off.
    template <typename Step>
    void Run(uint64_t seq_limit, Step&& step);

private:
    static constexpr size_t kPrefetchAhead = 8;
    struct Slot {
        Component* c;
        uint64_t seq;
    };
    void Fold();
    // The next member added during the run at or before attach number up_to and not run yet.
    bool PopDue(uint64_t up_to, Component*& out);
    static uint64_t Seq(const Component* c);
    int32_t& SlotOf(Component* c) const;

    int pass_;
    std::vector<Slot> items_;   // attach order; c is nullptr where a member was taken off
    std::vector<Slot> added_;   // since the last fold, in any order; nullptr where taken off again
    size_t holes_ = 0;
    size_t added_live_ = 0;
    // While running: the attach number of the member being run, the run's limit, and the
    // members added during the run that are still ahead (a min-heap by attach number).
    bool running_ = false;
    uint64_t cursor_ = 0;
    uint64_t limit_ = 0;
    std::vector<Slot> due_;
};

template <typename Step>
void StepList::Run(uint64_t seq_limit, Step&& step) {
    Fold();
    running_ = true;
    limit_ = seq_limit;
    cursor_ = 0;
    auto visit = [&](Component* c) {
        if (!step(c) && Contains(c)) Remove(c);
    };
    const size_t count = items_.size();
    for (size_t i = 0; i < count; ++i) {
        // Components live apart on the heap: fetch one a few places ahead so that the misses
        // overlap instead of stalling each call in turn.
        if (i + kPrefetchAhead < count) {
            // The base part and the first fields of the derived type; a hole has nothing to fetch.
            if (const Component* next = items_[i + kPrefetchAhead].c) {
                const char* bytes = reinterpret_cast<const char*>(next);
                __builtin_prefetch(bytes);
                __builtin_prefetch(bytes + 64);
            }
        }
        const uint64_t seq = items_[i].seq;
        Component* ahead = nullptr;
        while (!due_.empty() && PopDue(seq, ahead)) visit(ahead);
        cursor_ = seq;
        if (Component* c = items_[i].c) visit(c);
    }
    Component* ahead = nullptr;
    while (PopDue(seq_limit - 1, ahead)) visit(ahead);
    running_ = false;
    due_.clear();
}

}  // namespace Tarnwick
