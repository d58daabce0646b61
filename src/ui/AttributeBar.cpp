/*
 * Copies one attribute of the player character into the bar each frame, and leaves the bar as it
 * is while there is no character.
 */
#include "ui/AttributeBar.h"

#include "engine/core/SceneObject.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

void AttributeBar::OnCreate() {
    bar = Ref<ProgressBar>(GetSceneObject().GetComponent<ProgressBar>());
}

void AttributeBar::Update() {
    ProgressBar* b = bar.Get();
    PlayerCharacter* character = PlayerCharacter::Get();
    if (!b || !character) return;
    // The maximum goes in first, so the value meets the current limit.
    b->SetMax(ProgressBar::RoundHalfEven(character->GetAttributeMax(attribute)));
    b->SetValue(ProgressBar::RoundHalfEven(character->GetAttributeValue(attribute)));
}

}  // namespace Tarnwick
