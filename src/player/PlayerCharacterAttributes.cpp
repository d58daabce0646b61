// Survival attributes of PlayerCharacter: per-game-hour drift shifted by bonuses, the effects
// of an empty attribute, sleep and death by lost health. The values live in PlayerData.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "actions/ActionSleep.h"
#include "data/AttributeData.h"
#include "data/BonusEffectData.h"
#include "data/ItemData.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameApp.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "world/BonusAura.h"

namespace Tarnwick {

namespace {
// An attribute counts as empty below this value, not only at exactly 0. The same limit decides
// both the penalties and death.
constexpr float kDepleted = 0.01f;

// Zero without a game, which makes the hourly changes below zero as well.
float GameHoursPerSecond() {
    TheGame* game = TheGame::Get();
    return game ? game->GetGameTimeSpeedPerSec() : 0.f;
}
}  // namespace

const AttributeData* PlayerCharacter::GetAttribute(AttributeType type) const {
    for (const AttributeData* a : attributes)
        if (a && a->type == type) return a;
    return nullptr;
}

// Returns 0 for an attribute the character does not have, and AddClamped passes that 0 on as the
// upper limit.
float PlayerCharacter::GetAttributeMax(AttributeType type) const {
    const AttributeData* a = GetAttribute(type);
    return a ? a->max_value : 0.f;
}

float PlayerCharacter::GetAttributeValue(AttributeType type) const {
    PlayerData* pdata = PlayerData::Get();
    return pdata ? pdata->GetAttributeValue(type) : 0.f;
}

void PlayerCharacter::AddClamped(AttributeType type, float value) {
    if (PlayerData* pdata = PlayerData::Get()) pdata->AddAttributeValue(type, value, GetAttributeMax(type));
}

// Adds up three sources: equipped items, auras whose range covers the character, and timed
// bonuses. They stack by plain addition, so 0.2 from a hat and 0.1 from an aura give 0.3. Auras
// count even without player data, the other two need it.
float PlayerCharacter::GetTotalBonus(BonusType type) const {
    float total = 0.f;
    PlayerData* pdata = PlayerData::Get();
    if (pdata && pdata->equipped_items)
        for (auto& [eslot, r] : *pdata->equipped_items)
            if (const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr)
                for (const BonusEffectData* bonus : d->equip_bonus)
                    if (bonus && bonus->type == type) total += bonus->value;
    const Vec3 pos = GetTransform().Position();
    for (BonusAura* aura : BonusAura::GetAll())
        if (aura->effect && aura->effect->type == type &&
            glm::length(aura->GetTransform().Position() - pos) < aura->range)
            total += aura->effect->value;
    if (pdata) total += pdata->GetTotalTimedBonus(type);
    return total;
}

// The order matters: drift first, then speed and the penalties of empty attributes, then death. An
// attribute that runs out in this frame is therefore penalised in the same frame, and health lost
// to it can kill at once.
void PlayerCharacter::ResolveAttributeEffects() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    // Game hours that passed in this frame. At 0.02 hours per second, a frame of 0.05 s gives
    // 0.001, so a rate of -4 per hour changes the value by -0.004.
    const float k = GameHoursPerSecond() * Time::DeltaTime();
    for (const AttributeData* a : attributes) {
        if (!a) continue;
        // The bonus shifts the hourly rate and does not scale it: -4 with a bonus of 1 becomes -3.
        float rate = a->value_per_hour + GetTotalBonus(BonusEffectData::GetAttributeBonusType(a->type));
        pdata->AddAttributeValue(a->type, k * rate, a->max_value);
    }
    // Rebuilt from 1 each frame, otherwise the multiplications below would pile up from frame to
    // frame. Two empty attributes with a multiplier of 0.5 each leave a quarter of the speed.
    move_speed_mult = 1.f + GetTotalBonus(BonusType::SpeedBoost);
    for (const AttributeData* a : attributes) {
        if (!a || pdata->GetAttributeValue(a->type) >= kDepleted) continue;
        move_speed_mult *= a->deplete_move_mult;
        // The amount is added, so only a negative deplete_hp_loss takes health away.
        AddClamped(AttributeType::Health, k * a->deplete_hp_loss);
    }
    // Only a character that has health can lose it: without the attribute it would read 0
    // and die on its first frame.
    if (GetAttribute(AttributeType::Health) && pdata->GetAttributeValue(AttributeType::Health) < kDepleted)
        Kill();
}

void PlayerCharacter::PrintAttributesHourly() {
    PlayerData* pdata = PlayerData::Get();
    if (!Log::Verbose() || !pdata || !std::isfinite(pdata->day_time)) return;
    // A running count of hours, so that the same hour on another day still differs: day 3 at 14.7
    // gives 3 * 24 + 14 = 86. The finite check above and the clamp keep the conversion to an
    // integer defined.
    const int64_t hour = int64_t{pdata->day} * 24 + static_cast<int64_t>(std::clamp(pdata->day_time, 0.f, 24.f));
    if (hour == printed_hour_) return;
    printed_hour_ = hour;
    Log::Info(DayClockText(*pdata) + ": " + AttributesText(*this));
}

void PlayerCharacter::RefreshAllHealths() {
    AddClamped(AttributeType::Health, 100.f);
    AddClamped(AttributeType::Hunger, 100.f);
    AddClamped(AttributeType::Thirst, 100.f);
    // Happiness is only lifted when low: 30 gets 50 added, while 60 stays as it is.
    if (GetAttributeValue(AttributeType::Happiness) < 50.f) AddClamped(AttributeType::Happiness, 50.f);
}

// Ends walking and any attack order, so the character does not move off while asleep. A null
// target is allowed and sleeps at normal game speed.
void PlayerCharacter::Sleep(const ActionSleep* target) {
    sleep_target = target;
    auto_move = false;
    is_sleep = true;
    auto_move_attack.Reset();
    if (TheGame* game = TheGame::Get()) game->SetGameSpeedMultiplier(target ? target->sleep_speed_mult : 1.f);
}

void PlayerCharacter::StopSleep() {
    // Only the speed-up of a sleep is undone: a game speed set by anything else stays.
    const bool was_asleep = is_sleep;
    is_sleep = false;
    sleep_target = nullptr;
    if (TheGame* game = TheGame::Get(); game && was_asleep) game->SetGameSpeedMultiplier(1.f);
}

}  // namespace Tarnwick
