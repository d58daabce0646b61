#pragma once
#include <cstdint>

namespace Tarnwick {

// The clock of one engine run (a service of the Engine).
struct TimeState {
    float delta_time = 1.f / 60.f;
    float fixed_delta_time = 0.02f;
    double now = 0;
    uint64_t frame_count = 0;
    bool in_fixed_step = false;
};

// Engine time. DeltaTime is the frame time, or the physics step while physics steps run.
// Game pause does not stop it. Each engine keeps its own clock; these read the current engine's.
class Time {
public:
    static float DeltaTime() {
        const TimeState& s = State();
        return s.in_fixed_step ? s.fixed_delta_time : s.delta_time;
    }
    static float FrameDeltaTime() { return State().delta_time; }
    static float FixedDeltaTime() { return State().fixed_delta_time; }
    static double Now() { return State().now; }  // seconds since the engine started
    static uint64_t FrameCount() { return State().frame_count; }
    static bool InFixedStep() { return State().in_fixed_step; }

    // Set by the frame loop (and by tests that drive scenes by hand).
    static void SetFrame(float delta_time, double now, uint64_t frame) {
        TimeState& s = State();
        s.delta_time = delta_time;
        s.now = now;
        s.frame_count = frame;
    }
    static void SetFixedDeltaTime(float dt) { State().fixed_delta_time = dt; }
    static void SetInFixedStep(bool in) { State().in_fixed_step = in; }
    static void Reset() { State() = TimeState(); }

private:
    static TimeState& State();
};

}  // namespace Tarnwick
