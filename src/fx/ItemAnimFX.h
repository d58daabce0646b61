#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class EquipItem;
class PlayerCharacter;

// An effect on an equipped item's model (water from the can, earth from the shovel) shown
// while its character plays the animation `anim`, for the duration the character gives.
class ItemAnimFX : public Component {
public:
    static void Describe(Fields<ItemAnimFX>& f) {
        f.Field("anim", &ItemAnimFX::anim).Field("fx", &ItemAnimFX::fx);
    }

    std::string anim;      // the animation trigger reacted to
    Ref<SceneObject> fx;   // shown during that animation
    Ref<EquipItem> item;   // the equipped-item model it sits on (looked up at start)

    // The character's animation-trigger callback.
    void OnAnim(const std::string& name, float duration);

protected:
    void Start() override;

private:
    void ShowFX(bool shown);
    Ref<PlayerCharacter> character_;
};

}  // namespace Tarnwick
