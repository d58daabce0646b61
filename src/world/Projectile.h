#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// A shot arrow or stone: flies along a gravity arc moved by its transform (a trigger that
// reports its contacts), damages the first destructible that takes ranged hits, and is gone
// after `duration` seconds. Terrain, melee-only targets and the shooter are flown through.
class Projectile : public Component {
public:
    static void Describe(Fields<Projectile>& f) {
        f.Field("damage", &Projectile::damage)
            .Field("speed", &Projectile::speed)
            .Field("duration", &Projectile::duration)
            .Field("gravity", &Projectile::gravity)
            .Field("shoot_sound", &Projectile::shoot_sound);
    }

    int damage = 1;
    float speed = 10.f;
    float duration = 10.f;
    float gravity = 0.2f;
    const AudioClip* shoot_sound = nullptr;
    Vec3 dir{0.f, 0.f, 1.f};  // set by the shooter; not normalised as gravity bends it
    float timer = 0.f;

    bool HasHit() const { return hit_; }

protected:
    void Start() override;
    void Update() override;
    void OnContact(Collider& other) override;

private:
    bool hit_ = false;  // removal waits for the end of the frame: a second contact must not hit again
};

}  // namespace Tarnwick
