#pragma once
#include "data/DataEnums.h"

namespace Tarnwick {

// A running timed bonus; at most one per type.
class TimedBonusData {
public:
    TimedBonusData() = default;
    TimedBonusData(BonusType bonus_, float time_, float value_) : bonus(bonus_), time(time_), value(value_) {}

    BonusType bonus = BonusType::None;
    float time = 0.f;  // game hours left
    float value = 0.f;
};

}  // namespace Tarnwick
