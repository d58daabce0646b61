#pragma once
#include <cstdint>

namespace Tarnwick {

// Engine time. DeltaTime is the frame time, or the physics step while physics steps run.
// Game pause does not stop it.
class Time {
public:
    static float DeltaTime() { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
    static float FrameDeltaTime() { return delta_time_; }
    static float FixedDeltaTime() { return fixed_delta_time_; }
    static double Now() { return now_; }  // seconds since the engine started
    static uint64_t FrameCount() { return frame_count_; }
    static bool InFixedStep() { return in_fixed_step_; }

    // Set by the frame loop (and by tests that drive scenes by hand).
    static void SetFrame(float delta_time, double now, uint64_t frame) {
        delta_time_ = delta_time;
        now_ = now;
        frame_count_ = frame;
    }
    static void SetFixedDeltaTime(float dt) { fixed_delta_time_ = dt; }
    static void SetInFixedStep(bool in) { in_fixed_step_ = in; }
    static void Reset() {
        delta_time_ = 1.f / 60.f;
        fixed_delta_time_ = 0.02f;
        now_ = 0;
        frame_count_ = 0;
        in_fixed_step_ = false;
    }

private:
    static inline float delta_time_ = 1.f / 60.f;
    static inline float fixed_delta_time_ = 0.02f;
    static inline double now_ = 0;
    static inline uint64_t frame_count_ = 0;
    static inline bool in_fixed_step_ = false;
};

}  // namespace Tarnwick
