/*
 * Maps each of four survival attributes to the bonus type that raises it; an attribute without a
 * case of its own gives BonusType::None.
 */
#include "data/BonusEffectData.h"

namespace Tarnwick {

BonusType BonusEffectData::GetAttributeBonusType(AttributeType type) {
    switch (type) {
        case AttributeType::Health:
            return BonusType::HealthUp;
        case AttributeType::Hunger:
            return BonusType::HungerUp;
        case AttributeType::Thirst:
            return BonusType::ThirstUp;
        case AttributeType::Happiness:
            return BonusType::HappyUp;
        default:
            return BonusType::None;
    }
}

}  // namespace Tarnwick
