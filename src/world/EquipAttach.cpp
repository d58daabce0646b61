/*
 * Links an attachment point to its character by one search up the hierarchy.
 */
#include "world/EquipAttach.h"

#include "engine/core/SceneObject.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

void EquipAttach::OnCreate() {
    character = GetSceneObject().GetComponentInParent<PlayerCharacter>();
}

}  // namespace Tarnwick
