#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Selectable;

// The lid of a storage chest: it swings open (a quarter turn back about its parent's x axis)
// while the chest is open and closes again after, moving smoothly each frame. The outline copy
// of the lid, when there is one, follows the same turn.
class ChestAnim : public Component {
public:
    static void Describe(Fields<ChestAnim>& f) {
        f.Field("chest_lid", &ChestAnim::chest_lid).Field("chest_lid_outline", &ChestAnim::chest_lid_outline);
    }

    Ref<SceneObject> chest_lid;
    Ref<SceneObject> chest_lid_outline;
    Quat start_rot = Math::kIdentity;
    Ref<Selectable> select;

    // Open while the storage panel shows this chest's storage; closed otherwise.
    void SetOpen(bool open) { open_ = open; }
    bool IsOpen() const { return open_; }
    // The rotation the lid moves toward.
    Quat TargetRotation() const;

protected:
    void Start() override;
    void Update() override;

private:
    bool open_ = false;
};

}  // namespace Tarnwick
