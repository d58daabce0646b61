#pragma once
#include "data/DataEnums.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Tarnwick {

class PlayerCharacter;

// An attachment point on the character's body (a hand, the head, the feet, the back) that the
// models of equipped items follow.
class EquipAttach : public Component {
public:
    static void Describe(Fields<EquipAttach>& f) {
        f.Field("slot", &EquipAttach::slot)
            .Field("side", &EquipAttach::side)
            .Field("scale", &EquipAttach::scale);
    }

    EquipSlot slot = EquipSlot::None;
    EquipSide side = EquipSide::Default;
    float scale = 1.f;  // size factor of the models attached here

    Ref<PlayerCharacter> character;  // found among its parents at creation

    PlayerCharacter* GetCharacter() const { return character.Get(); }

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
