/*
 * Runs a bird as a small state machine on one shared timer. Update moves it from Sit, directly or
 * through Alerted, to Fly, then to FlyDown once a landing point is found, and back to Sit through
 * Land. Each change of state restarts state_timer or relies on its having just been restarted,
 * since every wait is measured with it. DoMovement carries the transform towards target_pos and
 * derives facing from the motion, and the end of Update turns the body towards facing. Death
 * leaves the cycle for good.
 */
#include "creatures/Bird.h"

#include <algorithm>

#include "creatures/Animal.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/TheGame.h"
#include "world/Destructible.h"

namespace Tarnwick {

void Bird::Start() {
    destruct = GetComponent<Destructible>();
    start_pos = target_pos = GetTransform().Position();
    facing = GetTransform().Forward();
    if (Destructible* d = destruct.Get()) d->onDeath.Add(this, [this] { OnDeath(); });
}

void Bird::Show(bool sitting, bool flying) {
    if (SceneObject* o = sit_model.Get()) o->SetActive(sitting);
    if (SceneObject* o = fly_model.Get()) o->SetActive(flying);
}

void Bird::TakeOff() {
    state_timer = 0.f;
    // The flight point is taken around the current position; the landing search around start_pos
    // is what brings the bird back home.
    FindFlyPosition(GetTransform().Position(), wander_radius, target_pos);
    state = BirdState::Fly;
    Show(false, true);
}

bool Bird::FindFlyPosition(const Vec3& pos, float radius, Vec3& out) const {
    const float x = Random::Range(-radius, radius);
    const float z = Random::Range(-radius, radius);
    out = pos + Vec3(x, 20.f, z);
    return true;
}

bool Bird::FindGroundPosition(const Vec3& pos, float radius, Vec3& out) const {
    const float x = Random::Range(-radius, radius);
    const float z = Random::Range(-radius, radius);
    // Starting 20 above pos, the ray of 50 finds ground down to 30 below pos.
    const Vec3 origin = pos + Vec3(x, 20.f, z);
    // The bird's own colliders are never a landing place.
    const QueryFilter filter{kAllLayers, QueryTriggers::Ignore, &GetSceneObject()};
    RaycastHit hit;
    if (!GetScene().GetSystem<PhysicsWorld>().Raycast(origin, Vec3(0.f, -1.f, 0.f), 50.f, hit, filter))
        return false;
    Collider* c = hit.collider.Get();
    // The ray tests all layers and only its first hit counts, so something outside ground_layer
    // lying over good ground makes the search fail.
    if (!c || (ground_layer & LayerBit(c->Layer())) == 0) return false;
    out = hit.point;
    return true;
}

bool Bird::HasReachedTarget() const {
    return Math::Distance(GetTransform().Position(), target_pos) < 0.2f;
}

void Bird::FaceTorward(const Vec3& pos) {
    Vec3 v = Math::Flat(pos - GetTransform().Position());
    if (glm::length(v) > 0.01f) facing = Math::Normalized(v);
}

void Bird::StopMoving() {
    target_pos = GetTransform().Position();
    state_timer = 0.f;
}

void Bird::DetectThreat() {
    if (!Animal::NoticedPlayer(GetTransform(), detect_range, detect_angle, detect_360_range)) return;
    state = BirdState::Alerted;
    state_timer = 0.f;
    StopMoving();
}

void Bird::Update() {
    if (TheGame* game = TheGame::Get(); game && game->IsPaused()) return;
    const float dt = Time::DeltaTime();
    state_timer += dt;
    if (state == BirdState::Sit) {
        DetectThreat();
        // The state is tested again because DetectThreat may just have made the bird Alerted, and
        // then the alerted wait comes first.
        if (state == BirdState::Sit && state_timer > sit_duration) TakeOff();
    }
    if (state == BirdState::Alerted && state_timer > alerted_duration) TakeOff();
    if (state == BirdState::Fly) {
        if (state_timer > fly_duration) {
            // Restarted before the search, so a failed one is tried again only after another full
            // fly_duration.
            state_timer = 0.f;
            Vec3 ground;
            if (FindGroundPosition(start_pos, wander_radius, ground)) {
                target_pos = ground;
                state = BirdState::FlyDown;
                Show(false, true);
            }
        }
        // Reached its point in the sky: out of sight until it comes down.
        if (state == BirdState::Fly) {
            SceneObject* fly = fly_model.Get();
            if (fly && fly->ActiveSelf() && HasReachedTarget()) fly->SetActive(false);
            DoMovement();
        }
    }
    if (state == BirdState::FlyDown) {
        if (HasReachedTarget()) Land();
        // Also runs in the frame of landing: it closes the last stretch, under 0.2, and with the
        // state now Sit it levels facing.
        DoMovement();
    }
    // A bird already facing its way is left alone: a moved transform costs the physics world
    // an update of its collider.
    Transform& t = GetTransform();
    // Levelling a purely vertical heading leaves a zero vector, which gives no direction to look
    // in.
    if (facing == Vec3(0.f)) return;
    // Found facing this way before, and not turned since: still nothing to do.
    if (settled_ && facing == settled_facing_ && t.ChangeStamp() == settled_stamp_) return;
    const Quat look = Math::LookRotation(facing, Math::kUp);
    const Quat now = t.Rotation();
    settled_ = Math::Angle(now, look) <= 1e-3f;
    if (!settled_) {
        t.SetRotation(Math::RotateTowards(now, look, 200.f * dt));
        return;
    }
    settled_facing_ = facing;
    settled_stamp_ = t.ChangeStamp();
}

void Bird::DoMovement() {
    Transform& t = GetTransform();
    const Vec3 pos = t.Position();
    const Vec3 d = target_pos - pos;
    const float dist = glm::length(d);
    const Vec3 dir = Math::Normalized(d);
    // The step is capped at the remaining distance, so the bird can't overshoot: at speed 10 and a
    // frame of 0.05 s it moves 0.5, but only 0.3 when 0.3 is left.
    t.SetPosition(pos + dir * std::min(fly_speed * Time::DeltaTime(), dist));
    move = dir * std::min(dist, 1.f);
    if (glm::length(move) > 0.1f) facing = Math::Normalized(move);
    if (state != BirdState::Fly && state != BirdState::FlyDown) facing.y = 0.f;
}

void Bird::OnDeath() {
    StopMoving();
    state = BirdState::Dead;
    state_timer = 0.f;
    // The sitting model is shown first, even for a bird hit in flight, because the death trigger
    // goes to that model's animator.
    Show(true, false);
    if (SceneObject* sit = sit_model.Get())
        if (Animator* a = sit->GetComponentInChildren<Animator>(true)) a->SetTrigger("Death");
}

void Bird::OnDisable() {
    if (GetSceneObject().IsDestroying()) return;
    if (state != BirdState::Fly && state != BirdState::FlyDown) return;
    // A bird on its way down lands where it was heading; one still going up lands around its
    // home, or at its home when no landing point is found there.
    Vec3 ground = start_pos;
    if (state == BirdState::FlyDown) {
        ground = target_pos;
    } else {
        // The result can be ignored: a failed search leaves ground untouched, still holding
        // start_pos.
        FindGroundPosition(start_pos, wander_radius, ground);
    }
    GetTransform().SetPosition(ground);
    target_pos = ground;
    Land();
    if (facing != Vec3(0.f)) GetTransform().SetRotation(Math::LookRotation(facing, Math::kUp));
}

void Bird::Land() {
    // The random start staggers the next take-off: with sit_duration 20, an undisturbed bird sits
    // between about 19 and 21 seconds.
    state_timer = Random::Range(-1.f, 1.f);
    state = BirdState::Sit;
    Show(true, false);
    facing = Math::Normalized(Math::Flat(facing));
}

}  // namespace Tarnwick
