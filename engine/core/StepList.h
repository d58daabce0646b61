#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarnwick {

class Component;
class StepList;
struct ComponentSteps;

// Runs the members of one pass list from place i up to `end`, all made as one type, and returns
// the place where it stopped: `end`, or earlier where a member added during the run is due.
using StepRunner = size_t (*)(StepList& list, size_t i, size_t end);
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
// step without a virtual call where the type lets it (see ComponentSteps). The members are kept
// as a bare array of pointers, so a run reads no more of the list than a loop over a vector.
class StepList {
public:
    explicit StepList(int pass) : pass_(pass) {}
    StepList(const StepList&) = delete;
    StepList& operator=(const StepList&) = delete;

    bool Contains(const Component* c) const;  // inline, in Component.h
    void Add(Component* c);
    void Remove(Component* c);
    // Members listed now (holes and pending additions included).
    size_t Size() const { return members_.size() - holes_ + added_live_; }

    // Runs this pass's step of each member in attach order, for components attached before
    // `seq_limit`. A member whose type turns out not to have this step is taken off.
    void Run(uint64_t seq_limit);

private:
    friend struct ComponentSteps;
    static constexpr size_t kNoPlace = SIZE_MAX;
    // Component::step_slot_: kNone not listed, >= 0 index in members_, <= -2 index in added_
    // (as -2 - index).
    static constexpr int32_t kNone = -1;
    // Members from `begin` to the next stretch's begin are made as one type, run by `run`.
    struct Stretch {
        size_t begin;
        StepRunner run;
    };
    struct Added {
        Component* c;
        uint64_t seq;
    };
    // A member added during the run and still ahead: it runs before the member at `before`.
    struct Due {
        Component* c;
        uint64_t seq;
        size_t before;
    };
    // The runner of a stretch of members made as T (T = Component: any type, called virtually).
    template <typename T, int Pass>
    static size_t RunStretch(StepList& list, size_t i, size_t end);
    static const StepRunners kVirtualRunners;
    StepRunner RunnerOf(const Component* c) const;
    // Calls the step of a member that is not in members_ (added during the run).
    void Visit(Component* c);
    void Fold();
    void Append(Component* c, uint64_t seq);
    // The next due member that runs before place `place` and has not run yet.
    bool PopDue(size_t place, Component*& out);
    // The attach number of the member that ran last in this run (0 before the first).
    uint64_t Cursor() const;
    static uint64_t Seq(const Component* c);
    int32_t& SlotOf(Component* c) const;

    int pass_;
    std::vector<Component*> members_;  // attach order; nullptr where a member was taken off
    std::vector<uint64_t> seqs_;       // their attach numbers, holes included
    std::vector<Stretch> stretches_;
    std::vector<Added> added_;  // since the last fold, in any order; nullptr where taken off again
    size_t holes_ = 0;
    size_t added_live_ = 0;
    // While running: the place of the member being run, the attach number of the last due member
    // run, the run's limit, and the members added during the run that are still ahead (a
    // min-heap by attach number) with the place the first of them runs before.
    bool running_ = false;
    size_t at_ = kNoPlace;
    uint64_t visited_ = 0;
    uint64_t limit_ = 0;
    std::vector<Due> due_;
    size_t due_before_ = kNoPlace;
};

}  // namespace Tarnwick
