#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Tarnwick {

class Texture;

// One live particle, in world space.
struct Particle {
    Vec3 position{0.f};
    float age = 0.f;
    Vec3 velocity{0.f};
    float lifetime = 1.f;
};

// Emits particles from its object and moves them each frame: `rate` per second while emitting
// (for `duration` seconds after it starts, or without end when 0), plus `burst` at once when it
// starts. Each lives `lifetime` seconds, leaves in a cone of `spread` degrees around
// `direction` at `speed`, is pushed by `acceleration` and slowed by `drag`, and grows from
// `size_start` to `size_end` while its colour goes from `color_start` to `color_end`. Drawn as
// camera-facing quads, all particles of one emitter in one draw call. Its random numbers are
// its own, seeded from the engine's random source when it starts, so a seeded run repeats.
class ParticleEmitter : public Component {
public:
    static void Describe(Fields<ParticleEmitter>& f);

    static constexpr int32_t kParticleCap = 10000;

    bool emitting = true;
    float rate = 10.f;
    int32_t burst = 0;
    float duration = 0.f;
    float lifetime = 1.f;
    float lifetime_random = 0.f;  // fraction of lifetime taken off at random
    float speed = 1.f;
    float speed_random = 0.f;     // fraction of speed taken off at random
    Vec3 direction{0.f, 1.f, 0.f};  // in the object's space
    float spread = 30.f;            // cone half-angle, degrees
    float radius = 0.f;             // particles start anywhere in a ball of this radius
    Vec3 acceleration{0.f};         // world space (gravity is negative y)
    float drag = 0.f;               // fraction of velocity lost per second
    float size_start = 0.2f;
    float size_end = 0.2f;
    Color color_start = Color::White();
    Color color_end{1.f, 1.f, 1.f, 0.f};
    int32_t max_particles = 1000;   // capped at kParticleCap
    const Material* material = nullptr;  // none: soft round, blended, depth not written
    const Texture* texture = nullptr;    // of the default material; none: a soft disc

    // Advances every particle by dt, drops those past their lifetime, then emits.
    void Simulate(float dt);
    // Emits `count` particles at once (up to the cap).
    void Emit(int count);
    // Stops emitting; what is in the air lives on.
    void Stop() { emitting = false; }
    // Starts emitting again, with the duration counted from now.
    void Play();
    // Not emitting any more and nothing in the air.
    bool Finished() const;

    const std::vector<Particle>& Particles() const { return particles_; }
    size_t ParticleCount() const { return particles_.size(); }
    // Eight floats per particle for drawing: centre xyz, size, colour rgba.
    void FillInstances(std::vector<float>& out) const;
    // A box around every particle, for culling (empty without particles).
    Bounds WorldBounds() const;
    const Material* DrawMaterial();

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    float NextFloat();
    int32_t Cap() const;

    std::vector<Particle> particles_;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
    float emit_carry_ = 0.f;  // fraction of a particle owed by the rate
    float emit_time_ = 0.f;   // seconds since emission started
    bool burst_done_ = false;
    MaterialPtr own_;
    int render_slot_ = -1;
};

}  // namespace Tarnwick
