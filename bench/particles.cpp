// Particles: one step of an emitter holding 1,000 particles, and filling their draw data.
#include <cstdio>
#include <vector>

#include "BenchClock.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleEmitter.h"

using namespace Tarnwick;

// Fills the emitter once with a single burst, then times two loops over the same particles: moving
// them and writing their draw data.
int main() {
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    Scene& scene = engine.NewEmptyScene("bench");
    auto* e = scene.CreateObject("Smoke")->AddComponent<ParticleEmitter>();
    e->max_particles = 1000;
    // The timed steps add up to only about 11 x 2,000 / 60 = 367 s, far below this lifetime.
    e->lifetime = 1e6f;  // they stay, so every step moves 1,000
    e->rate = 0;
    e->burst = 1000;
    e->spread = 40;
    e->acceleration = {0.1f, 0.3f, 0};
    e->drag = 0.3f;
    // A step of no length before the clock starts, so the burst isn't part of the timing.
    e->Simulate(0.f);
    std::vector<float> inst;
    char figure[64];
    const int steps = 2000;
    double ms = Bench::MedianMs(11, [&] {
        for (int i = 0; i < steps; ++i) e->Simulate(1.f / 60.f);
    });
    // From milliseconds per 2,000 steps to microseconds per step: 40 ms gives 20 us, the limit.
    double us = ms * 1000.0 / steps;
    std::snprintf(figure, sizeof figure, "%.2f us (%zu particles)", us, e->ParticleCount());
    Bench::Report("particle emitter, 1,000 particles, one step", figure, "under 20 us", us < 20.0);
    ms = Bench::MedianMs(11, [&] {
        for (int i = 0; i < steps; ++i) e->FillInstances(inst);
    });
    us = ms * 1000.0 / steps;
    std::snprintf(figure, sizeof figure, "%.2f us", us);
    Bench::Report("particle emitter, 1,000 particles, draw data", figure, "under 20 us", us < 20.0);
    // With any other count the figures would not describe 1,000 particles, so the run fails.
    return e->ParticleCount() == 1000 ? 0 : 1;
}
