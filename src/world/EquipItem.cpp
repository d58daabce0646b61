/*
 * Moves an equipped item's model, and its left and right parts if it has them, onto their
 * attachment points each frame, and destroys the model once its main point is gone.
 */
#include "world/EquipItem.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

PlayerCharacter* EquipItem::GetCharacter() const {
    EquipAttach* t = target.Get();
    return t ? t->GetCharacter() : nullptr;
}

void EquipItem::Start() {
    start_scale = GetTransform().LocalScale();
}

void EquipItem::Follow(SceneObject& part, const EquipAttach& attach) {
    const Transform& at = attach.GetTransform();
    part.GetTransform().SetPositionAndRotation(at.Position(), at.Rotation());
    // Scaling starts from the stored scale, or the factor would compound: 2 with factor 1.5 stays
    // 3 instead of reaching 4.5 next frame.
    part.GetTransform().SetLocalScale(start_scale * attach.scale);
}

void EquipItem::LateUpdate() {
    EquipAttach* t = target.Get();
    if (!t) {
        GetScene().Destroy(&GetSceneObject());
        return;
    }
    Follow(GetSceneObject(), *t);
    if (SceneObject* right = child_right.Get())
        if (EquipAttach* r = target_right.Get()) Follow(*right, *r);
    if (SceneObject* left = child_left.Get())
        if (EquipAttach* l = target_left.Get()) Follow(*left, *l);
}

}  // namespace Tarnwick
