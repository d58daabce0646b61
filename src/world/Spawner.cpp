#include "world/Spawner.h"

#include <cmath>

#include "engine/content/Template.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/TheGame.h"
#include "state/UniqueID.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool Spawner::StillCounts(SceneObject* o) {
    if (!o || o->IsDestroying()) return false;
    if (o->ActiveSelf()) return true;
    // Culling switches a far object off with its selectable; it comes back when the player
    // does, so it is still part of the population.
    Selectable* s = o->GetComponent<Selectable>();
    return s && !s->AreScriptsActive();
}

void Spawner::Update() {
    TheGame* game = TheGame::Get();
    if (game && game->IsPaused()) return;
    // Bounded by spawn_max, so erasing in place stays cheap.
    for (size_t i = spawn_list.size(); i-- > 0;)
        if (!StillCounts(spawn_list[i].Get())) spawn_list.erase(spawn_list.begin() + static_cast<long>(i));
    if (IsFull()) return;
    spawn_timer += (game ? game->GetGameTimeSpeedPerSec() : 0.f) * Time::DeltaTime();
    if (spawn_timer > spawn_interval) {
        spawn_timer = 0.f;
        Spawn();
    }
}

bool Spawner::IsFull() const {
    if (spawn_prefabs.empty()) return true;
    return static_cast<int64_t>(spawn_list.size()) >= spawn_max;
}

SceneObject* Spawner::Spawn() {
    if (spawn_prefabs.empty()) return nullptr;
    const int index = Random::Range(0, static_cast<int>(spawn_prefabs.size()));
    const Template* prefab = spawn_prefabs[static_cast<size_t>(index)];
    if (!prefab) return nullptr;
    const float r = Random::Range(0.f, spawn_radius);
    const float a = Random::Range(0.f, 360.f) * Math::kDeg2Rad;
    const Vec3 pos = GetTransform().Position() + Vec3(std::cos(a), 0.f, std::sin(a)) * r;
    SceneObject* o = prefab->Instantiate(GetScene(), pos, prefab->RootRotation());
    if (!o) return nullptr;
    spawn_list.emplace_back(o);
    if (UniqueID* uid = o->GetComponent<UniqueID>()) uid->unique_id = UniqueID::GenerateUniqueID();
    // Spawned objects are not kept in the save: their death must not add a removed entry
    // under an id that never comes back.
    if (Destructible* d = o->GetComponent<Destructible>()) d->was_built = true;
    return o;
}

}  // namespace Tarnwick
