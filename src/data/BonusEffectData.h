#pragma once
#include <string>

#include "data/DataEnums.h"
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

// A bonus granted while an item is equipped or for a while after it is eaten.
class BonusEffectData : public Asset {
public:
    static void Describe(Fields<BonusEffectData>& f) {
        f.Field("effect_id", &BonusEffectData::effect_id)
            .Field("type", &BonusEffectData::type)
            .Field("value", &BonusEffectData::value);
    }

    // The bonus that raises an attribute (HealthUp for Health, ...); None for the others.
    static BonusType GetAttributeBonusType(AttributeType type);

    std::string effect_id;
    BonusType type = BonusType::None;
    float value = 0.f;
};

}  // namespace Tarnwick
