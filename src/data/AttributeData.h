#pragma once
#include <string>

#include "data/DataEnums.h"
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

// Settings of one survival attribute; per-hour rates are in game hours.
class AttributeData : public Asset {
public:
    static void Describe(Fields<AttributeData>& f) {
        f.Field("type", &AttributeData::type)
            .Field("title", &AttributeData::title)
            .Field("start_value", &AttributeData::start_value)
            .Field("max_value", &AttributeData::max_value)
            .Field("value_per_hour", &AttributeData::value_per_hour)
            .Field("deplete_hp_loss", &AttributeData::deplete_hp_loss)
            .Field("deplete_move_mult", &AttributeData::deplete_move_mult);
    }

    AttributeType type = AttributeType::None;
    std::string title;
    float start_value = 100.f;
    float max_value = 100.f;
    float value_per_hour = -100.f;
    float deplete_hp_loss = -100.f;  // health change per game hour while depleted (below 0.01)
    float deplete_move_mult = 1.f;   // movement speed factor while depleted
};

}  // namespace Tarnwick
