/*
 * Steps particle emitters with hand-picked time steps and compares particle counts, lifetimes,
 * motion, colours and draw list entries with values worked out from the settings. The fixture
 * supplies one world and a helper that adds emitters to it with emission switched off, so a test
 * turns on just what it measures. Settings are written before the first Simulate call, and the
 * counts or instance data are read back after the last one. Two tests let the world run whole
 * frames instead, to cover seeding and the removal of emitters.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderWorld.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
    // Rate 0 keeps the emitter silent until a test sets a rate or a burst. The lifetime of 100 s
    // is far longer than the simulated runs that keep it, so there the particle count equals the
    // number emitted.
    ParticleEmitter* Emitter(Vec3 pos = {0, 0, 0}) {
        SceneObject* o = world.GetScene().CreateObject("Emitter");
        o->GetTransform().SetPosition(pos);
        auto* e = o->AddComponent<ParticleEmitter>();
        e->lifetime = 100.f;
        e->rate = 0.f;
        return e;
    }
    TestWorld world;
};

// Each case runs 60 steps of 1/60 s. At 10 a second a step is worth only about 0.17 of a particle,
// so the exact total of 10 needs the fraction to be carried from step to step.
TEST_F(ParticleEmitterTest, emission_counts_follow_rate_burst_duration_and_the_cap) {
    struct Case {
        const char* name;
        float rate;
        int burst;
        float duration;
        int max_particles;
        size_t after_one_second;
    };
    // A rate of 1e30 asks for about 1.7e28 particles in one step, more than a 64-bit integer
    // holds, so the amount has to be limited before it becomes a count. The last row sets
    // max_particles to about a billion, which leaves kParticleCap as the limit that decides.
    const Case cases[] = {
        {"ten a second", 10, 0, 0, 1000, 10},
        {"a burst comes on top at the start", 10, 5, 0, 1000, 15},
        {"emission ends with the duration", 10, 0, 0.5f, 1000, 5},
        {"a burst alone", 0, 30, 0.1f, 1000, 30},
        {"the cap holds", 100, 0, 0, 7, 7},
        {"a huge rate fills the cap and no more", 1e30f, 1000000, 0, 50, 50},
        {"a negative rate emits nothing", -10, 0, 0, 1000, 0},
        {"the cap of every emitter", 1e30f, 0, 0, 1 << 30, size_t(ParticleEmitter::kParticleCap)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter* e = Emitter();
        e->rate = c.rate;
        e->burst = c.burst;
        e->duration = c.duration;
        e->max_particles = c.max_particles;
        for (int i = 0; i < 60; ++i) e->Simulate(1.f / 60.f);
        EXPECT_EQ(e->ParticleCount(), c.after_one_second);
    }
}

TEST_F(ParticleEmitterTest, particles_are_removed_at_the_end_of_their_lifetime_and_the_emitter_finishes) {
    ParticleEmitter* e = Emitter();
    e->burst = 10;
    e->duration = 0.1f;
    e->lifetime = 0.5f;
    for (int i = 0; i < 24; ++i) e->Simulate(1.f / 60.f);  // 0.4 s
    EXPECT_EQ(e->ParticleCount(), 10u);
    EXPECT_FALSE(e->emitting);
    // Finished needs both conditions: emission is over, since 0.4 s is past the duration of 0.1 s,
    // but the ten particles have not yet reached 0.5 s.
    EXPECT_FALSE(e->Finished());
    for (int i = 0; i < 12; ++i) e->Simulate(1.f / 60.f);  // 0.6 s
    EXPECT_EQ(e->ParticleCount(), 0u);
    EXPECT_TRUE(e->Finished());

    // Stopped while emitting, what is in the air lives on; Play starts again.
    e->rate = 20;
    e->Play();
    for (int i = 0; i < 30; ++i) e->Simulate(1.f / 60.f);
    const size_t flying = e->ParticleCount();
    // Play fires the burst of 10 again. Its particles are born at the end of the first step, so
    // after 30 steps they are 29/60 s old, just under their lifetime of 0.5 s.
    EXPECT_GE(flying, 10u);
    e->Stop();
    e->Simulate(1.f / 60.f);
    EXPECT_GT(e->ParticleCount(), 0u);
    for (int i = 0; i < 60; ++i) e->Simulate(1.f / 60.f);
    EXPECT_TRUE(e->Finished());
}

TEST_F(ParticleEmitterTest, size_and_colour_go_from_start_to_end_over_each_life) {
    ParticleEmitter* e = Emitter({1, 2, 3});
    e->burst = 1;
    e->duration = 0.01f;
    e->speed = 0;
    e->lifetime = 1.f;
    e->size_start = 0.2f;
    e->size_end = 1.0f;
    e->color_start = {1, 0, 0, 1};
    e->color_end = {0, 0, 1, 0};
    e->Simulate(0.f);  // born at the end of a step, with age 0
    for (int i = 0; i < 5; ++i) e->Simulate(0.1f);
    std::vector<float> inst;
    e->FillInstances(inst);
    // One particle fills eight floats: position in 0 to 2, size in 3, colour in 4 to 7. At age 0.5
    // of a 1 s life the size is 0.2 + 0.5 * 0.8 = 0.6.
    ASSERT_EQ(inst.size(), 8u);
    EXPECT_NEAR(inst[0], 1, 1e-5f);
    EXPECT_NEAR(inst[1], 2, 1e-5f);
    EXPECT_NEAR(inst[2], 3, 1e-5f);
    EXPECT_NEAR(inst[3], 0.6f, 1e-4f);  // half way
    EXPECT_NEAR(inst[4], 0.5f, 1e-4f);
    EXPECT_NEAR(inst[6], 0.5f, 1e-4f);
    EXPECT_NEAR(inst[7], 0.5f, 1e-4f);
}

TEST_F(ParticleEmitterTest, particles_move_by_speed_and_acceleration_inside_their_cone) {
    ParticleEmitter* e = Emitter();
    e->burst = 200;
    e->duration = 0.01f;
    e->speed = 2.f;
    e->spread = 10.f;
    e->acceleration = {0, 0, 0};
    e->Simulate(0.f);
    e->Simulate(0.5f);
    for (const Particle& p : e->Particles()) {
        // Without acceleration, a speed of 2 for 0.5 s puts each particle exactly 1 from the
        // origin. Its height is then the cosine of its angle to the y axis, at least cos 10° =
        // 0.985 inside the cone.
        EXPECT_NEAR(glm::length(p.position), 1.f, 1e-4f);
        EXPECT_GT(p.position.y, std::cos(10.f * Math::kDeg2Rad) - 1e-4f) << "outside the cone";
    }
    ParticleEmitter* falling = Emitter();
    falling->burst = 1;
    falling->duration = 0.01f;
    falling->speed = 0;
    falling->acceleration = {0, -10, 0};
    falling->Simulate(0.f);
    for (int i = 0; i < 10; ++i) falling->Simulate(0.1f);
    // The exact fall after 1 s is 5. Ten coarse steps give 4.5 or 5.5 depending on whether
    // position or velocity is advanced first, and the bound accepts both.
    EXPECT_LT(falling->Particles()[0].position.y, -4.f);
}

TEST(ParticleSeedTest, a_seeded_run_repeats_its_particles_and_another_seed_does_not) {
    auto run = [](uint64_t seed) {
        TestWorld world({}, seed);
        SceneObject* o = world.GetScene().CreateObject("Smoke");
        auto* e = o->AddComponent<ParticleEmitter>();
        e->rate = 30;
        e->spread = 60;
        e->speed_random = 0.5f;
        e->radius = 0.3f;
        world.Frames(30);
        std::vector<float> inst;
        e->FillInstances(inst);
        return inst;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // Two empty runs would also compare equal, so the comparison means something only once
    // particles exist.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleEmitterTest, the_draw_list_holds_one_entry_per_visible_emitter_with_particles) {
    SceneObject* c = world.GetScene().CreateObject("Camera");
    c->GetTransform().SetPosition({0, 0, 10});
    auto* cam = c->AddComponent<Camera>();
    ParticleEmitter* a = Emitter({0, 0, 0});
    ParticleEmitter* b = Emitter({1, 0, 0});
    ParticleEmitter* empty = Emitter({-1, 0, 0});
    ParticleEmitter* behind = Emitter({0, 0, 30});
    for (ParticleEmitter* e : {a, b, behind}) {
        e->burst = 100;
        e->Simulate(0.1f);
    }
    (void)empty;
    DrawList list;
    world.GetScene().GetSystem<RenderWorld>().BuildDrawList(*cam, list);
    ASSERT_EQ(list.particles.size(), 2u);
    // Two visible emitters with 100 particles each, at two triangles per particle, make 400.
    EXPECT_GE(list.triangles, 400u);
    for (auto& p : list.particles) {
        EXPECT_TRUE(p.emitter == a || p.emitter == b);
        EXPECT_TRUE(p.material->IsTransparent());
        EXPECT_FALSE(p.material->ZWrite());
    }

    a->GetSceneObject().SetActive(false);
    world.GetScene().Destroy(&b->GetSceneObject());
    world.Frames(1);
    world.GetScene().GetSystem<RenderWorld>().BuildDrawList(*cam, list);
    // The same list is passed in again, so the build must drop the two earlier entries. The
    // emitter behind the camera still has its particles and must stay out as well.
    EXPECT_TRUE(list.particles.empty());
}

}  // namespace
}  // namespace Tarnwick
