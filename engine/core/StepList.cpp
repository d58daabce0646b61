#include "engine/core/StepList.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace Tarnwick {
namespace {
// Slot encoding in Component::step_slot_: -1 not listed, >= 0 index in items_, <= -2 index in
// added_ (as -2 - index).
constexpr int32_t kNone = -1;
int32_t AddedSlot(size_t index) {
    return -2 - static_cast<int32_t>(index);
}
size_t AddedIndex(int32_t slot) {
    return static_cast<size_t>(-2 - slot);
}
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

bool StepList::Contains(const Component* c) const {
    return c->step_slot_[pass_] != kNone;
}

void StepList::Add(Component* c) {
    int32_t& slot = SlotOf(c);
    if (slot != kNone) return;
    slot = AddedSlot(added_.size());
    const StepRunners* runners = ComponentSteps::Runners(c);
    StepRunner run = (runners ? runners : &kVirtualRunners)->pass[pass_];
    added_.push_back({c, Seq(c), run});
    ++added_live_;
    if (running_ && Seq(c) > cursor_ && Seq(c) < limit_) {
        due_.push_back({c, Seq(c), run});
        std::push_heap(due_.begin(), due_.end(), Later<Slot, Slot>);
    }
}

void StepList::Remove(Component* c) {
    int32_t& slot = SlotOf(c);
    if (slot == kNone) return;
    if (slot >= 0) {
        items_[static_cast<size_t>(slot)].c = nullptr;
        ++holes_;
    } else {
        added_[AddedIndex(slot)].c = nullptr;
        --added_live_;
    }
    slot = kNone;
}

void StepList::Run(uint64_t seq_limit) {
    Fold();
    running_ = true;
    limit_ = seq_limit;
    cursor_ = 0;
    Component* ahead = nullptr;
    size_t i = 0;
    while (i < items_.size()) {
        const uint64_t seq = items_[i].seq;
        while (!due_.empty() && PopDue(seq, ahead)) Visit(ahead);
        i = items_[i].run(*this, i);
    }
    while (PopDue(seq_limit - 1, ahead)) Visit(ahead);
    running_ = false;
    due_.clear();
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
    if (!ComponentSteps::Has(c, pass_)) Remove(c);
}

bool StepList::PopDue(uint64_t up_to, Component*& out) {
    while (!due_.empty() && due_.front().seq <= up_to) {
        std::pop_heap(due_.begin(), due_.end(), Later<Slot, Slot>);
        Slot s = due_.back();
        due_.pop_back();
        // Still listed (it may have been taken off again), and not run yet in this run.
        if (s.seq <= cursor_) continue;
        int32_t slot = s.c->step_slot_[pass_];
        if (slot >= kNone || added_[AddedIndex(slot)].c != s.c) continue;
        cursor_ = s.seq;
        out = s.c;
        return true;
    }
    return false;
}

void StepList::Fold() {
    if (added_live_ == 0 && holes_ == 0) {
        added_.clear();
        return;
    }
    std::vector<Slot> fresh;
    fresh.reserve(added_live_);
    for (const Slot& s : added_)
        if (s.c) fresh.push_back(s);
    added_.clear();
    added_live_ = 0;
    std::sort(fresh.begin(), fresh.end(), [](const Slot& a, const Slot& b) { return a.seq < b.seq; });
    if (holes_ == 0 && (items_.empty() || fresh.empty() || fresh.front().seq > items_.back().seq)) {
        // The usual case: newly attached components, all behind the listed ones.
        for (const Slot& s : fresh) {
            s.c->step_slot_[pass_] = static_cast<int32_t>(items_.size());
            items_.push_back(s);
        }
        return;
    }
    std::vector<Slot> merged;
    merged.reserve(items_.size() - holes_ + fresh.size());
    size_t a = 0, b = 0;
    while (a < items_.size() || b < fresh.size()) {
        if (a < items_.size() && !items_[a].c) {
            ++a;
            continue;
        }
        bool take_old = b >= fresh.size() || (a < items_.size() && items_[a].seq < fresh[b].seq);
        const Slot& s = take_old ? items_[a++] : fresh[b++];
        s.c->step_slot_[pass_] = static_cast<int32_t>(merged.size());
        merged.push_back(s);
    }
    items_.swap(merged);
    holes_ = 0;
}

}  // namespace Tarnwick
