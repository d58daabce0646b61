/*
 * Lists each aura on creation and drops it on removal without a search, through its stored index.
 */
#include "world/BonusAura.h"

namespace Tarnwick {

void BonusAura::OnCreate() {
    index_ = aura_list_.size();
    aura_list_.push_back(this);
}

void BonusAura::OnRemove() {
    if (index_ >= aura_list_.size() || aura_list_[index_] != this) return;
    aura_list_[index_] = aura_list_.back();
    // The moved entry must learn its new slot, or its own removal would fail the check above.
    aura_list_[index_]->index_ = index_;
    aura_list_.pop_back();
}

}  // namespace Tarnwick
