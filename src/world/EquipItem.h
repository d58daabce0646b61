#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "data/ItemData.h"
#include "world/EquipAttach.h"

namespace Tarnwick {

class ItemData;
class PlayerCharacter;

// On the model of an equipped item: follows its attachment point late in each frame (after the
// character has moved and the animator has posed it) and names the item's attack animations and
// timings. A pair (gloves, boots) sends its `child_left` and `child_right` to the two sides.
class EquipItem : public Component {
public:
    static void Describe(Fields<EquipItem>& f) {
        f.Field("data", &EquipItem::data)
            .Field("attack_melee_anim", &EquipItem::attack_melee_anim)
            .Field("attack_ranged_anim", &EquipItem::attack_ranged_anim)
            .Field("attack_windup", &EquipItem::attack_windup)
            .Field("attack_windout", &EquipItem::attack_windout)
            .Field("child_left", &EquipItem::child_left)
            .Field("child_right", &EquipItem::child_right);
    }

    const ItemData* data = nullptr;
    std::string attack_melee_anim = "Attack";
    std::string attack_ranged_anim = "Shoot";
    float attack_windup = 0.7f;
    float attack_windout = 0.7f;
    Ref<SceneObject> child_left;
    Ref<SceneObject> child_right;

    Ref<EquipAttach> target;
    Ref<EquipAttach> target_left;
    Ref<EquipAttach> target_right;
    Vec3 start_scale{1.f};

    // The character of the attachment point followed, or nullptr.
    PlayerCharacter* GetCharacter() const;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Follow(SceneObject& part, const EquipAttach& attach);
};

}  // namespace Tarnwick
