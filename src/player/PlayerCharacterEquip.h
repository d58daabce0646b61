#pragma once
#include <string>
#include <utility>
#include <vector>

#include "data/DataEnums.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Tarnwick {

class EquipItem;
class PlayerCharacter;

// Shows the models of the character's equipped items: each frame it makes a model for every
// item newly in the equipment record and removes the models of items no longer there.
class PlayerCharacterEquip : public Component {
public:
    static void Describe(Fields<PlayerCharacterEquip>&) {}

    Ref<PlayerCharacter> character;  // on the same object, found at creation
    // Item id -> the model shown for it; none for an item without a model (or whose model was
    // destroyed), so that it is not tried again every frame. In the order the items came.
    std::vector<std::pair<std::string, Ref<EquipItem>>> equipped_items;

    // The model shown for the item in that equipment slot, or nullptr.
    EquipItem* GetEquippedItem(EquipSlot slot) const;
    void EquipAddedItem(int slot, const std::string& item_id);
    void UnequipRemovedItem(const std::string& item_id);
    bool HasEntry(const std::string& item_id) const;

protected:
    void OnCreate() override;
    void Update() override;
};

}  // namespace Tarnwick
