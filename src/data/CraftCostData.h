#pragma once
#include "state/OrderedMap.h"

namespace Tarnwick {

class GroupData;
class ItemData;

// What one craft costs: units of each ingredient (in recipe order) and the group of world
// object that must be near. Made on demand, owned by the caller.
struct CraftCostData {
    OrderedMap<const ItemData*, int> craft_items;
    const GroupData* craft_near = nullptr;
};

}  // namespace Tarnwick
