#pragma once
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class ItemData;

// The picture of a taken item flying to its inventory slot. The effect comes with the item
// feedback effects; until then taking an item shows none.
class ItemTakeFX {
public:
    static void DoTakeFX(const Vec3& pos, const ItemData* item, int slot) {}
};

}  // namespace Tarnwick
