#pragma once
#include <memory>
#include <string>

#include "state/QuaternionData.h"
#include "state/Vector3Data.h"

namespace Tarnwick {

// A construction the player built in some scene, keyed by its generated uid.
class BuiltConstructionData {
public:
    std::string uid;
    std::string construction_id;
    std::string scene;
    Vector3Data pos;
    QuaternionData rot;
    float durability = 0.f;
};

}  // namespace Tarnwick
