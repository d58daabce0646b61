#include "ui/ItemSlot.h"

#include "data/CraftData.h"

namespace Tarnwick {

void ItemSlot::SetSlot(const CraftData* item, int quantity, float durability, bool selected) {
    item_ = item;
    quantity_ = item ? quantity : 0;
    durability_ = item ? durability : 0.f;
    selected_ = item && selected;
}

const ItemData* ItemSlot::GetItem() const {
    return item_ ? item_->GetItem() : nullptr;
}
const ConstructionData* ItemSlot::GetConstruction() const {
    return item_ ? item_->GetConstruction() : nullptr;
}

}  // namespace Tarnwick
