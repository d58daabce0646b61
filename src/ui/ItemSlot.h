#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class CraftData;
class ConstructionData;
class ItemData;

enum class ItemSlotType { None = 0, Inventory = 5, Equipment = 10, Storage = 15 };
TW_ENUM_NAMES(ItemSlotType, {"None", 0}, {"Inventory", 5}, {"Equipment", 10}, {"Storage", 15})

// One square of a slot bar: what it shows is what item actions receive, so that they learn
// which item, how many, how worn and from which bar. Drawing comes with the slot bars.
class ItemSlot : public Component {
public:
    static void Describe(Fields<ItemSlot>& f) {
        f.Field("type", &ItemSlot::type).Field("is_equip", &ItemSlot::is_equip);
    }

    ItemSlotType type = ItemSlotType::None;
    int index = -1;
    bool is_equip = false;

    // Shows a definition, or empties the slot when item is none.
    void SetSlot(const CraftData* item, int quantity, float durability, bool selected);
    const CraftData* GetCraftable() const { return item_; }
    const ItemData* GetItem() const;
    const ConstructionData* GetConstruction() const;
    int GetQuantity() const { return quantity_; }
    float GetDurability() const { return durability_; }
    bool IsSelected() const { return selected_; }

private:
    const CraftData* item_ = nullptr;
    int quantity_ = 0;
    float durability_ = 0.f;
    bool selected_ = false;
};

}  // namespace Tarnwick
