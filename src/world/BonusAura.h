#pragma once
#include <vector>

#include "data/BonusEffectData.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// Gives the character a bonus while it is strictly within `range` (a warm fire, a shrine).
// The character's bonus sum reads every aura.
class BonusAura : public Component {
public:
    static void Describe(Fields<BonusAura>& f) {
        f.Field("effect", &BonusAura::effect).Field("range", &BonusAura::range);
    }

    const BonusEffectData* effect = nullptr;
    float range = 5.f;

    static const std::vector<BonusAura*>& GetAll() { return aura_list_; }

protected:
    void OnCreate() override;
    void OnRemove() override;

private:
    // Owned by the class: an entry is removed when its component is removed. The character
    // reads it every frame, so removal swaps with the last entry instead of shifting.
    static inline std::vector<BonusAura*> aura_list_;
    size_t index_ = 0;
};

}  // namespace Tarnwick
