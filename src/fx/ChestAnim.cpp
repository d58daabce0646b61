/*
 * Turns a chest's lid, and its outline copy, toward an open or closed rotation each frame; SetOpen
 * only picks the target.
 */
#include "fx/ChestAnim.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ChestAnim::Start() {
    select = Ref<Selectable>(GetComponent<Selectable>());
    if (SceneObject* lid = chest_lid.Get()) start_rot = lid->GetTransform().LocalRotation();
}

Quat ChestAnim::TargetRotation() const {
    if (!open_) return start_rot;
    return glm::angleAxis(-90.f * Math::kDeg2Rad, Vec3(1.f, 0.f, 0.f)) * start_rot;
}

void ChestAnim::Update() {
    const Quat target = TargetRotation();
    // At 0.02 s a frame t is 0.2, so each frame covers a fifth of the remaining turn and the lid
    // slows near its end.
    const float t = 10.f * Time::DeltaTime();
    for (SceneObject* lid : {chest_lid.Get(), chest_lid_outline.Get()}) {
        if (!lid) continue;
        Transform& tr = lid->GetTransform();
        tr.SetLocalRotation(Math::Slerp(tr.LocalRotation(), target, t));
    }
}

}  // namespace Tarnwick
