/*
 * Hides an item's effect at start, then shows it when the character's animation trigger matches
 * and hides it again through a routine after the given duration.
 */
#include "fx/ItemAnimFX.h"

#include "engine/core/SceneObject.h"
#include "player/PlayerCharacter.h"
#include "world/EquipItem.h"

namespace Tarnwick {

void ItemAnimFX::ShowFX(bool shown) {
    if (SceneObject* o = fx.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}

void ItemAnimFX::Start() {
    ShowFX(false);
    item = Ref<EquipItem>(GetComponent<EquipItem>());
    // Without an item or a character there is no trigger to listen to, so no handler is added.
    PlayerCharacter* ch = item ? item->GetCharacter() : nullptr;
    character_ = Ref<PlayerCharacter>(ch);
    // Owned by this component: the handler is skipped once the model is gone.
    if (ch) ch->onTriggerAnim.Add(this, [this](const std::string& name, float duration) { OnAnim(name, duration); });
}

void ItemAnimFX::OnAnim(const std::string& name, float duration) {
    if (name != anim) return;
    ShowFX(true);
    StartRoutine(duration, [this] { ShowFX(false); });
}

}  // namespace Tarnwick
