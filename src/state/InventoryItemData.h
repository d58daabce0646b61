#pragma once
#include <memory>
#include <string>

namespace Tarnwick {

// One slot of the inventory, the equipment or a storage box. Replaced, not edited, by most
// operations of PlayerData.
class InventoryItemData {
public:
    InventoryItemData() = default;
    InventoryItemData(std::string item_id_, int quantity_, float durability_)
        : item_id(std::move(item_id_)), quantity(quantity_), durability(durability_) {}

    std::string item_id;
    int quantity = 0;
    float durability = 0.f;  // in the unit of the item's durability type
};

using InventoryItemRef = std::shared_ptr<InventoryItemData>;

}  // namespace Tarnwick
