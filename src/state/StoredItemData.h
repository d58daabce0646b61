#pragma once
#include <memory>

#include "state/InventoryItemData.h"
#include "state/OrderedMap.h"

namespace Tarnwick {

// The contents of one storage box, by slot.
class StoredItemData {
public:
    OrderedMap<int, std::shared_ptr<InventoryItemData>> items;
};

}  // namespace Tarnwick
