/*
 * Keeps the animators of a scene in a list and evaluates them once per pass. Each animator stores
 * its own slot, so Remove finds it without a search and just blanks the entry, which keeps the
 * other slots valid even during a pass.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace Tarnwick {

void AnimatorSystem::Add(Animator& animator) {
    if (animator.system_slot_ >= 0) return;
    animator.system_slot_ = static_cast<int>(items_.size());
    items_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    const int slot = animator.system_slot_;
    if (slot < 0 || static_cast<size_t>(slot) >= items_.size() ||
        items_[static_cast<size_t>(slot)] != &animator)
        return;
    items_[static_cast<size_t>(slot)] = nullptr;
    animator.system_slot_ = -1;
    ++holes_;
}

void AnimatorSystem::BeforeLateStep() {
    if (running_) return;
    if (holes_ > 0) {
        items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
        // Closing the gaps moves entries, so slots are renumbered: with slot 1 of three blank, the
        // last animator goes from 2 to 1.
        for (size_t i = 0; i < items_.size(); ++i) items_[i]->system_slot_ = static_cast<int>(i);
        holes_ = 0;
    }
    running_ = true;
    const float dt = Time::FrameDeltaTime();
    // Animators enabled by an event during the pass wait for the next frame.
    const size_t count = items_.size();
    // Add may grow the vector during the pass, so entries are reached by index and not by
    // iterator.
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = items_[i]) a->Evaluate(dt);
    running_ = false;
}

}  // namespace Tarnwick
