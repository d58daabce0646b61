#pragma once
#include <memory>
#include <string>

#include "state/Vector3Data.h"

namespace Tarnwick {

// An item lying in some scene, keyed in the player state by its generated uid.
class DroppedItemData {
public:
    std::string uid;
    std::string item_id;
    std::string scene;
    Vector3Data pos;
    int quantity = 0;
    float durability = 0.f;
};

}  // namespace Tarnwick
