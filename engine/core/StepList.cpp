/*
 * Runs one pass's step over its components in ascending attach number. Run() first calls Fold(),
 * which merges pending additions into members_ and closes the holes, then hands each stretch of
 * members with the same runner to that runner. While it runs, members_ neither grows nor moves:
 * Add() writes to added_ and, for a component still ahead, to the due_ heap, and Remove() only
 * blanks entries. PopDue() and Visit() slot those late additions in between members, with Cursor()
 * telling what has already been passed.
 */
#include "engine/core/StepList.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace Tarnwick {
namespace {
// Index 0 becomes -2 and index 3 becomes -5, so a pending place can't be mistaken for -1 (not
// listed) or for a place in members_.
int32_t AddedSlot(size_t index) {
    return -2 - static_cast<int32_t>(index);
}
size_t AddedIndex(int32_t slot) {
    return static_cast<size_t>(-2 - slot);
}
// Reversed on purpose: the standard heap functions keep the largest element in front, and this
// makes that the lowest attach number.
bool Later(const auto& a, const auto& b) {
    return a.seq > b.seq;
}
}  // namespace

const StepRunners StepList::kVirtualRunners = ComponentSteps::kRunnersOf<Component>;

uint64_t StepList::Seq(const Component* c) {
    return c->seq_;
}

int32_t& StepList::SlotOf(Component* c) const {
    return c->step_slot_[pass_];
}

StepRunner StepList::RunnerOf(const Component* c) const {
    const StepRunners* runners = ComponentSteps::Runners(c);
    return (runners ? runners : &kVirtualRunners)->pass[pass_];
}

// seqs_ keeps its number under a hole, so this still holds after the running member takes itself
// off.
uint64_t StepList::Cursor() const {
    // Members and due members run in attach order, so the later of the two ran last.
    const uint64_t member = at_ == kNoPlace ? 0 : seqs_[at_];
    return std::max(member, visited_);
}

void StepList::Add(Component* c) {
    int32_t& slot = SlotOf(c);
    if (slot != kNone) return;
    slot = AddedSlot(added_.size());
    const uint64_t seq = Seq(c);
    added_.push_back({c, seq});
    ++added_live_;
    // With members 10, 20 and 30 and 20 running, an added 25 gets place 2 and runs before 30; an
    // added 15 is already passed and waits for the next run.
    if (running_ && seq < limit_ && seq > Cursor()) {
        // Before the first member not ahead of it: that may be its own hole, left when it was
        // taken off earlier in this run.
        const size_t before = static_cast<size_t>(std::lower_bound(seqs_.begin(), seqs_.end(), seq) - seqs_.begin());
        due_.push_back({c, seq, before});
        std::push_heap(due_.begin(), due_.end(), Later<Due, Due>);
        due_before_ = due_.front().before;
    }
}

void StepList::Remove(Component* c) {
    int32_t& slot = SlotOf(c);
    if (slot == kNone) return;
    if (slot >= 0) {
        members_[static_cast<size_t>(slot)] = nullptr;
        ++holes_;
    } else {
        // Blanked, not erased, since other pending components store their index into added_. A
        // due_ entry may stay behind; PopDue() drops it.
        added_[AddedIndex(slot)].c = nullptr;
        --added_live_;
    }
    slot = kNone;
}

void StepList::Run(uint64_t seq_limit) {
    Fold();
    running_ = true;
    limit_ = seq_limit;
    at_ = kNoPlace;
    visited_ = 0;
    Component* ahead = nullptr;
    for (size_t s = 0; s < stretches_.size(); ++s) {
        const size_t end = s + 1 < stretches_.size() ? stretches_[s + 1].begin : members_.size();
        size_t i = stretches_[s].begin;
        // A runner may stop short of `end` when a member falls due; the loop then visits that one
        // and resumes at the returned place.
        while (i < end) {
            // Nearly always nothing is due: checked here, without a call per stretch.
            while (due_before_ <= i && PopDue(i, ahead)) Visit(ahead);
            i = stretches_[s].run(*this, i, end);
        }
    }
    while (PopDue(kNoPlace, ahead)) Visit(ahead);
    running_ = false;
    due_.clear();
    due_before_ = kNoPlace;
}

void StepList::Visit(Component* c) {
    switch (pass_) {
    case 0:
        ComponentSteps::Call<Component, 0>(c);
        break;
    case 1:
        ComponentSteps::Call<Component, 1>(c);
        break;
    default:
        ComponentSteps::Call<Component, 2>(c);
        break;
    }
    // Asked only after the call, so a component without this step is called once here and then
    // taken off.
    if (!ComponentSteps::Has(c, pass_)) Remove(c);
}

bool StepList::PopDue(size_t place, Component*& out) {
    while (!due_.empty() && due_before_ <= place) {
        std::pop_heap(due_.begin(), due_.end(), Later<Due, Due>);
        Due d = due_.back();
        due_.pop_back();
        due_before_ = due_.empty() ? kNoPlace : due_.front().before;
        // Still listed (it may have been taken off again), and not run yet in this run.
        if (d.seq <= Cursor()) continue;
        int32_t slot = d.c->step_slot_[pass_];
        if (slot >= kNone || added_[AddedIndex(slot)].c != d.c) continue;
        // Set before the caller runs the step, so that additions made by the step are compared
        // with this member.
        visited_ = d.seq;
        out = d.c;
        return true;
    }
    return false;
}

// Callers must append in ascending attach number, as Add() searches seqs_ by bisection. Runners A,
// A, B give stretches beginning at 0 and 2.
void StepList::Append(Component* c, uint64_t seq) {
    const StepRunner run = RunnerOf(c);
    if (stretches_.empty() || stretches_.back().run != run) stretches_.push_back({members_.size(), run});
    c->step_slot_[pass_] = static_cast<int32_t>(members_.size());
    members_.push_back(c);
    seqs_.push_back(seq);
}

void StepList::Fold() {
    if (added_live_ == 0 && holes_ == 0) {
        // Entries may remain even with none live: those added and taken off again.
        added_.clear();
        return;
    }
    std::vector<Added> fresh;
    fresh.reserve(added_live_);
    for (const Added& a : added_)
        if (a.c) fresh.push_back(a);
    added_.clear();
    added_live_ = 0;
    std::sort(fresh.begin(), fresh.end(), [](const Added& a, const Added& b) { return a.seq < b.seq; });
    if (holes_ == 0 && (seqs_.empty() || fresh.empty() || fresh.front().seq > seqs_.back())) {
        // The usual case: newly attached components, all behind the listed ones.
        for (const Added& a : fresh) Append(a.c, a.seq);
        return;
    }
    // A full merge, needed when there are holes or when an added component has an older number
    // than the last member. Members 10, hole, 30 with a fresh 20 become 10, 20, 30, and Append()
    // renumbers every slot and rebuilds the stretches.
    std::vector<Component*> old_members;
    std::vector<uint64_t> old_seqs;
    old_members.swap(members_);
    old_seqs.swap(seqs_);
    stretches_.clear();
    members_.reserve(old_members.size() - holes_ + fresh.size());
    seqs_.reserve(members_.capacity());
    size_t a = 0, b = 0;
    while (a < old_members.size() || b < fresh.size()) {
        if (a < old_members.size() && !old_members[a]) {
            ++a;
            continue;
        }
        if (b >= fresh.size() || (a < old_members.size() && old_seqs[a] < fresh[b].seq)) {
            Append(old_members[a], old_seqs[a]);
            ++a;
        } else {
            Append(fresh[b].c, fresh[b].seq);
            ++b;
        }
    }
    holes_ = 0;
}

}  // namespace Tarnwick
