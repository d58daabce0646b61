#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarnwick {

class Component;
class StepList;
struct ComponentSteps;

// Runs the members of one pass list from place i on while they are of one type, and returns the
// place where it stopped (at least one past i).
using StepRunner = size_t (*)(StepList& list, size_t i);
// One runner for each pass (frame, late, physics), made per component type (ComponentSteps).
struct StepRunners {
    StepRunner pass[3];
};

// The components taking part in one frame pass (frame, late or physics step), in attach order.
// Adding and taking off cost O(1): a component keeps its place in the list, a removal leaves a
// hole, and additions wait in a side list; both are folded in once, at the start of the next run.
// A component added during a run behind the one running is reached in that run, as it would be
// in a walk over every component in attach order; one attached after the run began is not.
// A run hands each stretch of neighbours of one type to that type's runner, which calls their
// step without a virtual call where the type lets it (see ComponentSteps).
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

    // Runs this pass's step of each member in attach order, for components attached before
    // `seq_limit`. A member whose type turns out not to have this step is taken off.
    void Run(uint64_t seq_limit);

private:
    friend struct ComponentSteps;
    static constexpr size_t kPrefetchAhead = 8;
    struct Slot {
        Component* c;
        uint64_t seq;
        StepRunner run;
    };
    // The runner of a stretch of members made as T (T = Component: any type, called virtually).
    template <typename T, int Pass>
    static size_t RunStretch(StepList& list, size_t i);
    static const StepRunners kVirtualRunners;
    // Calls the step of a member that is not in items_ (added during the run).
    void Visit(Component* c);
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

}  // namespace Tarnwick
