/*
 * Moves a shot by its transform, turns it along its path, and removes it on its first accepted hit
 * or once its time is up.
 */
#include "world/Projectile.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/TheAudio.h"
#include "world/Destructible.h"

namespace Tarnwick {

void Projectile::Start() {
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("projectile", shoot_sound, 0.8f, true);
}

void Projectile::Update() {
    // Engine time: a shot in flight is not held by the game's pause.
    const float dt = Time::DeltaTime();
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + dir * speed * dt);
    // Since dir is not renormalised, gravity changes the speed too: at gravity 0.2 and speed 10,
    // one second adds 2 units per second downwards.
    dir += Vec3(0.f, -gravity, 0.f) * dt;
    if (glm::length(dir) > 1e-6f) t.SetRotation(Math::LookRotation(Math::Normalized(dir), Math::kUp));
    timer += dt;
    if (timer > duration) GetScene().Destroy(&GetSceneObject());
}

void Projectile::OnContact(Collider& other) {
    if (hit_) return;
    // The collider may sit on a child of the object that holds the destructible.
    Destructible* d = other.GetSceneObject().GetComponentInParent<Destructible>();
    if (!d || d->attack_melee_only) return;
    hit_ = true;
    d->TakeDamage(damage);
    GetScene().Destroy(&GetSceneObject());
}

}  // namespace Tarnwick
