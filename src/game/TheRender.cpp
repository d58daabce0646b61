#include "game/TheRender.h"

#include "data/GameData.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "state/PlayerData.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

struct Targets {
    float ambient, sun, shadow;
};

// Day or night values of GameData (its defaults when the scene has none).
Targets CurrentTargets() {
    static const GameData defaults;
    const GameData* gd = GameData::Get();
    if (!gd) gd = &defaults;
    TheGame* game = TheGame::Get();
    bool night = game && game->IsNight();
    if (night) return {gd->night_light_ambient_intensity, gd->night_light_dir_intensity, 0.f};
    return {gd->day_light_ambient_intensity, gd->day_light_dir_intensity, 1.f};
}

bool RotateShadows() {
    const GameData* gd = GameData::Get();
    return gd ? gd->rotate_shadows : GameData().rotate_shadows;
}

}  // namespace

Light* TheRender::Sun() const {
    Light* l = dir_light.Get();
    return l && l->type == LightType::Directional ? l : nullptr;
}

Quat TheRender::GetSunRotation() const {
    float day_time = PlayerData::Get() ? PlayerData::Get()->day_time : 6.f;
    return Math::AngleAxis(day_time * 360.f / 24.f + 180.f, Math::kUp) * start_rot;
}

void TheRender::Start() {
    // The first light of the scene is the sun from now on.
    dir_light = GetScene().FindComponent<Light>();
    RenderWorld& world = GetScene().GetSystem<RenderWorld>();
    Targets t = CurrentTargets();
    world.ambient_intensity = t.ambient;
    if (Light* sun = Sun()) {
        start_rot = sun->GetTransform().Rotation();
        sun->intensity = t.sun;
        sun->shadow_strength = t.shadow;
        if (RotateShadows()) sun->GetTransform().SetRotation(GetSunRotation());
    }
}

void TheRender::Update() {
    const float step = kEaseRate * Time::DeltaTime();
    RenderWorld& world = GetScene().GetSystem<RenderWorld>();
    Targets t = CurrentTargets();
    world.ambient_intensity = Math::MoveTowards(world.ambient_intensity, t.ambient, step);
    if (Light* sun = Sun()) {
        sun->intensity = Math::MoveTowards(sun->intensity, t.sun, step);
        sun->shadow_strength = Math::MoveTowards(sun->shadow_strength, t.shadow, step);
        if (RotateShadows()) sun->GetTransform().SetRotation(GetSunRotation());
    }
    update_timer += Time::DeltaTime();
    if (update_timer > refresh_rate) {
        update_timer = 0.f;
        RefreshActiveArea();
    }
}

void TheRender::RefreshActiveArea() {
    TheCamera* cam = TheCamera::Get();
    if (!cam) return;
    const Vec3 centre = cam->GetTargetPosOffsetFace(active_area_facing_offset);
    auto visible = [&](const Selectable& s) {
        return Math::Distance(s.GetPosition(), centre) < s.active_range * distance_multiplier;
    };
    // Switching a selectable to the side it is on does nothing, so the pass reads every
    // position first and switches only those that crossed the edge, in list order. Handles:
    // switching runs enable steps, which may add or destroy selectables.
    std::vector<Ref<Selectable>> crossed;
    for (Selectable* s : Selectable::GetAll())
        if (s && visible(*s) != s->InActiveArea()) crossed.emplace_back(s);
    for (const Ref<Selectable>& ref : crossed)
        if (Selectable* s = ref.Get()) s->SetActive(visible(*s), turn_off_objects);
    Selectable::CompactLists();
}

}  // namespace Tarnwick
