#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/render/Model.h"

namespace Tarnwick {

enum class AnimatorParameterType { Bool = 0, Float = 1, Trigger = 2 };
TW_ENUM_NAMES(AnimatorParameterType, {"Bool", 0}, {"Float", 1}, {"Trigger", 2})

struct AnimatorParameter {
    static void Describe(Fields<AnimatorParameter>& f) {
        f.Field("name", &AnimatorParameter::name)
            .Field("type", &AnimatorParameter::type)
            .Field("default", &AnimatorParameter::default_value);
    }
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float default_value = 0.f;  // a bool is true when not 0; triggers always start unset
};

// If / IfNot test a bool or trigger; Greater / Less compare a float with `threshold`.
enum class AnimatorConditionMode { If = 0, IfNot = 1, Greater = 2, Less = 3 };
TW_ENUM_NAMES(AnimatorConditionMode, {"If", 0}, {"IfNot", 1}, {"Greater", 2}, {"Less", 3})

struct AnimatorCondition {
    static void Describe(Fields<AnimatorCondition>& f) {
        f.Field("parameter", &AnimatorCondition::parameter)
            .Field("mode", &AnimatorCondition::mode)
            .Field("threshold", &AnimatorCondition::threshold);
    }
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f;
    int parameter_index = -1;  // resolved at load
};

// A move from one state to another when every condition holds and, with `has_exit_time`, once
// the state's normalised time has reached `exit_time`. Triggers among the conditions are
// consumed when it is taken. `duration` > 0 cross-fades over that many seconds.
struct AnimatorTransition {
    static void Describe(Fields<AnimatorTransition>& f) {
        f.Field("from", &AnimatorTransition::from)
            .Field("to", &AnimatorTransition::to)
            .Field("conditions", &AnimatorTransition::conditions)
            .Field("has_exit_time", &AnimatorTransition::has_exit_time)
            .Field("exit_time", &AnimatorTransition::exit_time)
            .Field("duration", &AnimatorTransition::duration)
            .Field("can_transition_to_self", &AnimatorTransition::can_transition_to_self);
    }
    std::string from;  // unused in the any-state list
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool has_exit_time = false;
    float exit_time = 1.f;
    float duration = 0.f;
    // Any-state transitions only: whether it may restart the state it leads to.
    bool can_transition_to_self = false;
    int from_index = -1;  // resolved at load
    int to_index = -1;
};

// A state plays a clip: a clip asset, or an animation of a model file by name. A terminal state
// is never left (nothing but Reset or Play moves the animator out of it).
struct AnimatorState {
    static void Describe(Fields<AnimatorState>& f) {
        f.Field("name", &AnimatorState::name)
            .Field("clip", &AnimatorState::clip)
            .Field("model", &AnimatorState::model)
            .Field("model_clip", &AnimatorState::model_clip)
            .Field("speed", &AnimatorState::speed)
            .Field("terminal", &AnimatorState::terminal);
    }
    std::string name;
    const AnimationClip* clip = nullptr;
    const Model* model = nullptr;
    std::string model_clip;
    float speed = 1.f;
    bool terminal = false;
    const AnimationClip* resolved = nullptr;  // clip, or the model's animation; set at load
};

// The states, parameters and transitions an Animator runs ("$type": "AnimatorController").
// The first state is the entry state unless `entry` names another.
class AnimatorController : public Asset {
public:
    static void Describe(Fields<AnimatorController>& f) {
        f.Field("parameters", &AnimatorController::parameters)
            .Field("entry", &AnimatorController::entry)
            .Field("states", &AnimatorController::states)
            .Field("transitions", &AnimatorController::transitions)
            .Field("any_state_transitions", &AnimatorController::any_state_transitions);
    }

    std::vector<AnimatorParameter> parameters;
    std::string entry;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorTransition> any_state_transitions;

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    int EntryState() const { return entry_index_; }
    // The transitions leaving a state, in content order.
    const std::vector<int>& TransitionsFrom(int state) const { return outgoing_[static_cast<size_t>(state)]; }

    // Resolves names to indices. Errors (with a file and line when read from content) go to
    // `errors`; a controller made in code calls it once its lists are filled.
    bool Prepare(std::vector<std::string>* errors = nullptr);

    void Read(const JsonValue& root, ReadContext& ctx) override;

private:
    // Reports one problem; `at` picks the line (of the state, transition or condition).
    using Report = std::function<void(const std::string& where, int index, const std::string& message)>;
    bool Resolve(const Report& report);

    int entry_index_ = -1;
    std::vector<std::vector<int>> outgoing_;
};

}  // namespace Tarnwick
