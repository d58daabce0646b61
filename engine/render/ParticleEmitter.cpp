/*
 * Moves a set of particles on the CPU and packs them as plain floats for drawing. Update passes
 * the frame time to Simulate, which ages and moves the living before Emit adds newcomers, so a new
 * particle keeps its birth position until the next step. Start seeds the generator that Emit draws
 * from. While enabled, the emitter is registered with the scene's RenderWorld, which asks it for
 * bounds and a material when building a draw list.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"

namespace Tarnwick {
namespace {

// White with an alpha that fades from the centre to the rim: smoke, puffs and sparks alike.
const Texture* SoftDisc() {
    static const Texture* disc = [] {
        auto* t = new Texture();
        constexpr int n = 32;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
                float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
                uint8_t* p = &px[(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                // Smoothstep eases the fade at both the centre and the rim: a = 0.5 gives 0.5,
                // stored as 128.
                p[3] = static_cast<uint8_t>(std::lround(a * a * (3.f - 2.f * a) * 255.f));
            }
        }
        t->SetPixels(n, n, std::move(px));
        return t;
    }();
    return disc;
}

Vec4 Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleEmitter::Describe(Fields<ParticleEmitter>& f) {
    f.Field("emitting", &ParticleEmitter::emitting)
        .Field("rate", &ParticleEmitter::rate)
        .Field("burst", &ParticleEmitter::burst)
        .Field("duration", &ParticleEmitter::duration)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("lifetime_random", &ParticleEmitter::lifetime_random)
        .Field("speed", &ParticleEmitter::speed)
        .Field("speed_random", &ParticleEmitter::speed_random)
        .Field("direction", &ParticleEmitter::direction)
        .Field("spread", &ParticleEmitter::spread)
        .Field("radius", &ParticleEmitter::radius)
        .Field("acceleration", &ParticleEmitter::acceleration)
        .Field("drag", &ParticleEmitter::drag)
        .Field("size_start", &ParticleEmitter::size_start)
        .Field("size_end", &ParticleEmitter::size_end)
        .Field("color_start", &ParticleEmitter::color_start)
        .Field("color_end", &ParticleEmitter::color_end)
        .Field("max_particles", &ParticleEmitter::max_particles)
        .Field("material", &ParticleEmitter::material)
        .Field("texture", &ParticleEmitter::texture);
}

int32_t ParticleEmitter::Cap() const {
    return std::clamp(max_particles, 0, kParticleCap);
}

float ParticleEmitter::NextFloat() {
    // splitmix64: cheap, and the same sequence on every platform.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(z >> 40) * (1.f / 16777216.f);
}

void ParticleEmitter::Start() {
    rng_ = Random::NextU64();
}

void ParticleEmitter::Update() {
    Simulate(Time::DeltaTime());
}

// Living particles are kept. The burst is only re-armed here; the next Simulate emits it.
void ParticleEmitter::Play() {
    emitting = true;
    emit_time_ = 0.f;
    emit_carry_ = 0.f;
    burst_done_ = false;
}

bool ParticleEmitter::Finished() const {
    return !emitting && particles_.empty();
}

void ParticleEmitter::Simulate(float dt) {
    // Written as a negation so that a NaN step also becomes 0.
    if (!(dt > 0.f)) dt = 0.f;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity; the floor at 0 stops a long step from reversing
    // it.
    const float keep = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
    const Vec3 dv = acceleration * dt;
    // Removal swaps the last particle in, so each step costs what is alive.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        // i stays put after a removal, because the particle swapped in has not been stepped yet.
        // The negated test also drops a NaN age.
        if (!(p.age < p.lifetime)) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = p.velocity * keep + dv;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting) return;
    if (!burst_done_) {
        burst_done_ = true;
        Emit(burst);
    }
    float active = dt;
    // Only the part of the step inside the duration earns particles: with duration 1 and 0.95 s
    // gone, a 0.1 s step counts 0.05 s.
    if (duration > 0.f) active = std::clamp(duration - emit_time_, 0.f, dt);
    emit_time_ += dt;
    emit_carry_ += std::max(rate, 0.f) * active;
    const float cap = static_cast<float>(Cap());
    if (!(emit_carry_ < cap)) emit_carry_ = cap;  // a huge rate fills the cap and no more
    // A hair of slack, so that rate x time summed over frames in floats still counts whole.
    const int n = static_cast<int>(emit_carry_ + 1e-3f);
    // The slack can leave a tiny debt that later steps pay back: 0.9995 emits one and leaves
    // -0.0005. Particles that find no room in Emit are dropped, not owed.
    emit_carry_ -= static_cast<float>(n);
    Emit(n);
    if (duration > 0.f && emit_time_ >= duration) emitting = false;
}

void ParticleEmitter::Emit(int count) {
    // Negative when max_particles was lowered below the living count; nothing is emitted then, and
    // the surplus dies of age.
    const int32_t room = Cap() - static_cast<int32_t>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position();
    Vec3 axis = Math::Normalized(t.Rotation() * direction);
    if (axis == Vec3(0.f)) axis = Math::kUp;
    // Near vertical, the cross product with up shrinks towards zero and gives no usable side, so a
    // fixed one is taken.
    const Vec3 side = std::fabs(axis.y) < 0.99f ? Math::Normalized(glm::cross(axis, Math::kUp)) : Math::kRight;
    const Vec3 up = glm::cross(side, axis);
    const float cos_spread = std::cos(std::clamp(spread, 0.f, 180.f) * Math::kDeg2Rad);
    particles_.reserve(particles_.size() + count);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // A direction uniform over the cone's cap.
        const float cz = 1.f - NextFloat() * (1.f - cos_spread);
        // cz is uniform between cos_spread and 1, as equal heights on a sphere cover equal areas.
        // With spread 60 a draw of 0.5 gives cz 0.75 and sz about 0.66. The max absorbs rounding
        // below zero.
        const float sz = std::sqrt(std::max(0.f, 1.f - cz * cz));
        const float phi = NextFloat() * 2.f * Math::kPi;
        const Vec3 dir = axis * cz + side * (sz * std::cos(phi)) + up * (sz * std::sin(phi));
        p.velocity = dir * (speed * (1.f - speed_random * NextFloat()));
        p.lifetime = lifetime * (1.f - lifetime_random * NextFloat());
        p.position = origin;
        if (radius > 0.f) {
            Vec3 off(NextFloat() * 2.f - 1.f, NextFloat() * 2.f - 1.f, NextFloat() * 2.f - 1.f);
            p.position += off * radius;
        }
        particles_.push_back(p);
    }
}

void ParticleEmitter::FillInstances(std::vector<float>& out) const {
    out.resize(particles_.size() * 8);
    float* o = out.data();
    for (const Particle& p : particles_) {
        // A zero lifetime counts as fully aged, which avoids dividing by it. Age 0.5 of 2 gives t
        // 0.25, so a size going from 0.2 to 0.6 is 0.3.
        const float t = p.lifetime > 0.f ? std::clamp(p.age / p.lifetime, 0.f, 1.f) : 1.f;
        const Vec4 c = Mix(color_start, color_end, t);
        *o++ = p.position.x;
        *o++ = p.position.y;
        *o++ = p.position.z;
        *o++ = size_start + (size_end - size_start) * t;
        *o++ = c.r;
        *o++ = c.g;
        *o++ = c.b;
        *o++ = c.a;
    }
}

Bounds ParticleEmitter::WorldBounds() const {
    if (particles_.empty()) return {};
    Bounds b{particles_[0].position, particles_[0].position};
    for (const Particle& p : particles_) b.Encapsulate(p.position);
    const float grow = std::max(std::fabs(size_start), std::fabs(size_end)) * 0.5f;
    b.min -= Vec3(grow);
    b.max += Vec3(grow);
    return b;
}

const Material* ParticleEmitter::DrawMaterial() {
    if (material) return material;
    if (!own_) {
        own_ = std::make_shared<Material>();
        own_->SetInt("_SrcBlend", 5);
        own_->SetInt("_DstBlend", 10);
        own_->SetInt("_ZWrite", 0);
        own_->EnableKeyword("_ALPHABLEND_ON");
        own_->render_queue = 3000;
    }
    // Set on each call, so a texture changed or cleared at run time shows up in the next draw
    // list.
    own_->texture = texture ? texture : SoftDisc();
    return own_.get();
}

void ParticleEmitter::OnEnable() {
    GetScene().GetSystem<RenderWorld>().Add(this);
}
void ParticleEmitter::OnDisable() {
    GetScene().GetSystem<RenderWorld>().Remove(this);
}

}  // namespace Tarnwick
