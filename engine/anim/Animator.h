#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Tarnwick {

class CanvasGroup;
class Graphic;
class RectTransform;

// Plays an AnimatorController on its object: named bool, float and trigger parameters pick the
// state through the controller's transitions, and the state's clip poses the object and its
// descendants. Runs once per frame after the frame step and before the late step, only while
// enabled: a disabled animator is frozen (its parameters can still be set). A parameter name the
// controller does not declare is ignored. A trigger stays set until a transition that tests it is
// taken (or ResetTrigger).
class Animator : public Component {
public:
    static void Describe(Fields<Animator>& f) {
        f.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
    }

    const AnimatorController* controller = nullptr;
    float speed = 1.f;  // multiplies every state's speed

    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    // The index of a parameter for the index forms below, which skip the name lookup (for a
    // caller that sets the same parameter every frame); -1 for a name the controller lacks.
    // An index is good while the controller stays the same.
    int FindParameter(std::string_view name) const;
    void SetBool(int parameter, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // The value of a parameter; false or 0 for a name the controller does not declare.
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Back to the entry state at its start, parameters at their defaults, triggers unset.
    void Reset();
    // Jumps to a state at a normalised time (0 start, 1 one play-through) and poses it at once,
    // without a cross-fade. False (and nothing changes) when there is no such state.
    bool Play(std::string_view state, float normalized_time = 0.f);
    // Switches to another controller and resets.
    void SetController(const AnimatorController* next);

    // "" without a controller.
    std::string_view CurrentStateName() const;
    // Seconds in the current state over its clip's duration: counts up past 1 (a looping clip
    // shows its second play-through from 1 to 2).
    float NormalizedTime() const;
    bool IsInTransition() const { return fade_duration_ > 0.f; }

    // What was asked of the animator and what it did, oldest first: "trigger Attack",
    // "bool Move true" (bools and floats when their value changes), "reset trigger Take",
    // "state Idle -> Attack", "reset", "play Idle 0.5". Keeps the latest few hundred lines.
    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

    // One step of dt seconds: transitions, time, events, pose (the animator system calls it).
    void Evaluate(float dt);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Binding {
        Ref<SceneObject> object;
        Ref<RectTransform> rect;
        Ref<CanvasGroup> group;
        Ref<Graphic> graphic;
        uint32_t cursor = 0;  // the key sampled last: the next sample starts its search there
    };
    using Bindings = std::vector<Binding>;  // by track index of a clip

    void AddLog(std::string line);
    void Sync();  // parameters match the controller in use
    int ParameterIndex(std::string_view name, AnimatorParameterType type) const;
    void InitParameters();
    bool Conditions(const AnimatorTransition& t) const;
    bool TryTransition();
    void Take(const AnimatorTransition& t);
    void Enter(int state, float time_seconds, bool fade_from_current, float fade_duration);
    const AnimationClip* ClipOf(int state) const;
    float DurationOf(int state) const;
    Bindings& BindingsFor(const AnimationClip& clip);
    Bindings Bind(const AnimationClip& clip);
    void SetBoolAt(int index, bool value);
    Vec4 Current(const Binding& b, AnimProperty property) const;
    void Apply(const Binding& b, AnimProperty property, const Vec4& value);
    void Pose();
    void FireEvents(const AnimationClip& clip, float from, float to, bool include_from);
    void CallEvent(const AnimationEvent& event);

    std::vector<float> values_;  // by parameter index; bools and triggers as 0 or 1
    int state_ = -1;
    float time_ = 0.f;      // seconds in the state, speed applied
    bool entered_ = false;  // the state began this step: events at its time 0 are due
    int prev_state_ = -1;   // the state being faded out
    float prev_time_ = 0.f;
    float fade_elapsed_ = 0.f;
    float fade_duration_ = 0.f;
    const AnimatorController* prepared_for_ = nullptr;
    std::unordered_map<const AnimationClip*, Bindings> bindings_;
    // The clip posed last and its bindings (a map's values stay where they are).
    const AnimationClip* bound_clip_ = nullptr;
    Bindings* bound_ = nullptr;
    std::vector<std::string> log_;
    friend class AnimatorSystem;
    int system_slot_ = -1;
};

}  // namespace Tarnwick
