#pragma once
#include <memory>
#include <string>

#include "state/QuaternionData.h"
#include "state/Vector3Data.h"

namespace Tarnwick {

// A plant the player sowed in some scene, keyed by its generated uid.
class SowedPlantData {
public:
    std::string uid;
    std::string plant_id;
    std::string scene;
    Vector3Data pos;
    QuaternionData rot;
    int growth_stage = 0;
};

}  // namespace Tarnwick
