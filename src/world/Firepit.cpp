/*
 * Burns fuel while the game is not paused and shows the result through the flames, the smoke, the
 * fuel model and the selectable's fire group. Update lowers the fuel by game time and derives
 * is_on from what is left, while AddFuel can relight the fire between updates. Both write the
 * amount to the player state under a key made from the uid, and Start reads it back in whole
 * units.
 */
#include "world/Firepit.h"

#include <climits>
#include <cmath>

#include "data/GroupData.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleEmitter.h"
#include "game/TheGame.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Selectable.h"

namespace Tarnwick {

void Firepit::Describe(Fields<Firepit>& f) {
    f.Field("fire_group", &Firepit::fire_group)
        .Field("fire_fx", &Firepit::fire_fx)
        .Field("fuel_model", &Firepit::fuel_model)
        .Field("smoke", &Firepit::smoke)
        .Field("start_fuel", &Firepit::start_fuel)
        .Field("wood_add_fuel", &Firepit::wood_add_fuel);
}

void Firepit::OnCreate() {
    selectable_ = GetComponent<Selectable>();
    construction_ = GetComponent<Construction>();
    buildable_ = GetComponent<Buildable>();
    unique_id_ = GetComponent<UniqueID>();
    if (SceneObject* fx = fire_fx.Get()) fx->SetActive(false);
    if (SceneObject* m = fuel_model.Get()) m->SetActive(false);
    if (ParticleEmitter* s = smoke.Get()) s->Stop();
    // Hooked here, not at start: Construction.Create finishes the build before any start runs.
    if (Buildable* b = buildable_.Get()) b->onBuild.Add(this, [this] { OnFinishBuild(); });
}

void Firepit::Start() {
    if (Selectable* s = selectable_.Get()) s->RemoveGroup(fire_group);
    Construction* c = construction_.Get();
    Buildable* b = buildable_.Get();
    bool built_by_player = c && c->was_built;
    bool preview = b && b->building_mode;
    // A fire built in play gets its fuel from OnFinishBuild or from the stored value, and a
    // preview has none yet.
    if (!built_by_player && !preview) fuel = start_fuel;
    PlayerData* pdata = PlayerData::Get();
    const std::string key = GetFireUID();
    // The stored amount comes last because it wins over start_fuel, even at 0: a fire that burnt
    // out stays out.
    if (pdata && !key.empty() && pdata->HasUniqueID(key)) fuel = static_cast<float>(pdata->GetUniqueID(key));
}

void Firepit::OnFinishBuild() {
    fuel = start_fuel;
}

void Firepit::Update() {
    TheGame* game = TheGame::Get();
    if (!game || game->IsPaused()) return;
    // The flag still holds the last state, so the frame that crosses zero is burnt and stored as 0
    // before the fire goes out.
    if (is_on) {
        fuel -= Time::DeltaTime() * game->GetGameTimeSpeedPerSec();
        Store();
    }
    is_on = fuel > 0.f;
    if (SceneObject* fx = fire_fx.Get(); fx && fx->ActiveSelf() != is_on) fx->SetActive(is_on);
    if (ParticleEmitter* s = smoke.Get(); s && s->emitting != is_on) {
        if (is_on)
            s->Play();
        else
            s->Stop();
    }
    const bool has_fuel = fuel > 0.f;
    if (SceneObject* m = fuel_model.Get(); m && m->ActiveSelf() != has_fuel) m->SetActive(has_fuel);
    if (Selectable* s = selectable_.Get()) {
        if (is_on) {
            s->AddGroup(fire_group);
        } else {
            s->RemoveGroup(fire_group);
        }
    }
}

void Firepit::AddFuel(float value) {
    fuel += value;
    is_on = fuel > 0.f;
    Store();
}

std::string Firepit::GetFireUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid && !uid->unique_id.empty() ? uid->unique_id + "_fire" : std::string();
}

// For example, 2.5 is stored as 2, 3.5 as 4 and 0.4 as 0.
int Firepit::StoredFuel(float value) {
    if (!(value > 0.f)) return 0;  // below 0 (a frame that overshoots), and NaN
    // INT_MAX as a float is 2147483648, one more than an int holds, so the equal case must be
    // caught too: converting it would be undefined.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(value));
}

void Firepit::Store() {
    PlayerData* pdata = PlayerData::Get();
    UniqueID* uid = unique_id_.Get();
    // Without a uid, fires would all share the bare key "_fire".
    if (!pdata || !uid || uid->unique_id.empty()) return;
    if (key_uid_ != uid->unique_id) {
        key_uid_ = uid->unique_id;
        key_ = key_uid_ + "_fire";
    }
    pdata->SetUniqueID(key_, StoredFuel(fuel));
}

}  // namespace Tarnwick
