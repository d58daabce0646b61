/*
 * Advances a state machine of animation clips by one step and writes the sampled values onto the
 * objects named by the clip's tracks. Evaluate is the per-step path: it may take one transition,
 * moves the state time, fires the events passed on the way and then poses. Setters only change
 * parameter values, which the next Evaluate tests, while Play and Reset pose at once. Parameter
 * values, state and track bindings all belong to one controller, so they are rebuilt together
 * whenever the controller differs from the one they were prepared for.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Tarnwick {
namespace {

// The log is trimmed in blocks: on reaching 1024 lines the oldest 512 go and the new line makes
// 513. Most appends therefore shift nothing.
constexpr size_t kLogKeep = 512;

// %g drops trailing zeros, so 0.5 is logged as "0.5" and 2 as "2".
std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Tracks store a quaternion as x, y, z, w, but the Quat constructor takes w first.
Quat ToQuat(const Vec4& v) {
    return Quat(v.w, v.x, v.y, v.z);
}

// Rotations need a spherical blend to stay rotations; everything else mixes per component, so 0
// towards 10 at t 0.25 gives 2.5.
Vec4 Blend(AnimProperty property, const Vec4& a, const Vec4& b, float t) {
    if (property == AnimProperty::LocalRotation) {
        Quat q = Math::Slerp(ToQuat(a), ToQuat(b), t);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return a + (b - a) * t;
}

// Two clips may list the same target at different positions, so tracks are paired by property and
// path, not by index.
const AnimationTrack* FindTrack(const AnimationClip& clip, const AnimationTrack& like) {
    for (auto& t : clip.tracks)
        if (t.property == like.property && t.path == like.path) return &t;
    return nullptr;
}

}  // namespace

void Animator::AddLog(std::string line) {
    if (log_.size() >= 2 * kLogKeep) log_.erase(log_.begin(), log_.begin() + static_cast<long>(kLogKeep));
    log_.push_back(std::move(line));
}

void Animator::OnCreate() {
    InitParameters();
}

void Animator::OnEnable() {
    GetScene().GetSystem<AnimatorSystem>().Add(*this);
}

void Animator::OnDisable() {
    // The system is looked up through a pointer that may be null, so disabling without one in the
    // scene does nothing.
    if (AnimatorSystem* s = GetScene().FindSystem<AnimatorSystem>()) s->Remove(*this);
}

// Rebuilds everything that depends on the controller; the log is left alone. bound_ points into
// bindings_, so the two must be cleared together or it would dangle.
void Animator::InitParameters() {
    prepared_for_ = controller;
    bindings_.clear();
    bound_clip_ = nullptr;
    bound_ = nullptr;
    values_.clear();
    state_ = -1;
    time_ = 0.f;
    entered_ = false;
    prev_state_ = -1;
    fade_elapsed_ = fade_duration_ = 0.f;
    if (!controller) return;
    // Triggers keep this 0 whatever their declared default. Bools are stored as exactly 0 or 1,
    // which lets SetBoolAt detect a change by plain equality.
    values_.resize(controller->parameters.size(), 0.f);
    for (size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& p = controller->parameters[i];
        if (p.type == AnimatorParameterType::Float) values_[i] = p.default_value;
        if (p.type == AnimatorParameterType::Bool) values_[i] = p.default_value != 0.f ? 1.f : 0.f;
    }
    state_ = controller->EntryState();
    // Marks the entry state as just begun, so that the first Evaluate also fires events at time 0.
    entered_ = state_ >= 0;
}

void Animator::SetController(const AnimatorController* next) {
    controller = next;
    InitParameters();
}

int Animator::ParameterIndex(std::string_view name, AnimatorParameterType type) const {
    // values_ is sized for prepared_for_, so an index into a controller assigned since then could
    // run past its end. The const getters cannot rebuild, and so read false or 0 until a setter or
    // Evaluate has done so. A name declared with another type also gives -1.
    if (!controller || prepared_for_ != controller) return -1;
    const int i = controller->FindParameter(name);
    return i >= 0 && controller->parameters[static_cast<size_t>(i)].type == type ? i : -1;
}

// The controller field is public and can be assigned without SetController, so setters call this
// before any lookup.
void Animator::Sync() {
    if (prepared_for_ != controller) InitParameters();
}

void Animator::SetBool(std::string_view name, bool value) {
    Sync();
    SetBoolAt(ParameterIndex(name, AnimatorParameterType::Bool), value);
}

int Animator::FindParameter(std::string_view name) const {
    return controller ? controller->FindParameter(name) : -1;
}

void Animator::SetBool(int parameter, bool value) {
    Sync();
    // The index comes from the caller, and SetBoolAt itself rejects only negative ones, so range
    // and type are checked here.
    if (!controller || parameter < 0 || static_cast<size_t>(parameter) >= controller->parameters.size() ||
        controller->parameters[static_cast<size_t>(parameter)].type != AnimatorParameterType::Bool)
        return;
    SetBoolAt(parameter, value);
}

void Animator::SetBoolAt(int i, bool value) {
    if (i < 0) return;
    float& slot = values_[static_cast<size_t>(i)];
    const float v = value ? 1.f : 0.f;
    // Setting the same value every frame adds no log lines.
    if (slot == v) return;
    slot = v;
    AddLog("bool " + controller->parameters[static_cast<size_t>(i)].name + (value ? " true" : " false"));
}

void Animator::SetFloat(std::string_view name, float value) {
    Sync();
    const int i = ParameterIndex(name, AnimatorParameterType::Float);
    // A NaN would fail every Greater and Less test and, being unequal to itself, would be logged
    // on each call.
    if (i < 0 || !std::isfinite(value)) return;
    float& slot = values_[static_cast<size_t>(i)];
    if (slot == value) return;
    slot = value;
    AddLog("float " + std::string(name) + " " + FloatText(value));
}

void Animator::SetTrigger(std::string_view name) {
    Sync();
    const int i = ParameterIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return;
    // Unlike a bool, a trigger is logged on every call, even when it is already set.
    values_[static_cast<size_t>(i)] = 1.f;
    AddLog("trigger " + std::string(name));
}

void Animator::ResetTrigger(std::string_view name) {
    Sync();
    const int i = ParameterIndex(name, AnimatorParameterType::Trigger);
    if (i < 0 || values_[static_cast<size_t>(i)] == 0.f) return;
    values_[static_cast<size_t>(i)] = 0.f;
    AddLog("reset trigger " + std::string(name));
}

bool Animator::GetBool(std::string_view name) const {
    const int i = ParameterIndex(name, AnimatorParameterType::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.f;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = ParameterIndex(name, AnimatorParameterType::Float);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.f;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const int i = ParameterIndex(name, AnimatorParameterType::Trigger);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.f;
}

bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) >= 0;
}

void Animator::Reset() {
    InitParameters();
    AddLog("reset");
    // Shows the entry pose immediately instead of at the next Evaluate. No fade is running here,
    // so the clip gets full weight.
    if (state_ >= 0) Pose();
}

bool Animator::Play(std::string_view state, float normalized_time) {
    if (!controller || prepared_for_ != controller) InitParameters();
    if (!controller) return false;
    const int s = controller->FindState(state);
    // Both checks come before Enter, so a refused jump leaves the current state and any fade as
    // they were.
    if (s < 0 || !std::isfinite(normalized_time)) return false;
    // Normalised time becomes seconds here: 0.5 in a 2 second clip starts at 1 second. Enter sets
    // entered_, so the assignment after it has to stay after it.
    Enter(s, normalized_time * DurationOf(s), false, 0.f);
    // A jump is not a pass through the clip: events before the jump's time stay unfired.
    entered_ = normalized_time <= 0.f;
    AddLog("play " + std::string(state) + " " + FloatText(normalized_time));
    Pose();
    return true;
}

std::string_view Animator::CurrentStateName() const {
    if (!controller || state_ < 0) return "";
    return controller->states[static_cast<size_t>(state_)].name;
}

const AnimationClip* Animator::ClipOf(int state) const {
    if (!controller || state < 0) return nullptr;
    return controller->states[static_cast<size_t>(state)].resolved;
}

// A state without a clip counts as one second long, so its normalised time equals its seconds and
// exit times still work. NormalizedTime relies on the result never being 0.
float Animator::DurationOf(int state) const {
    const AnimationClip* clip = ClipOf(state);
    return clip ? clip->Duration() : 1.f;
}

float Animator::NormalizedTime() const {
    if (state_ < 0) return 0.f;
    return time_ / DurationOf(state_);
}

// All conditions must hold. An empty list passes, leaving only the exit time, if there is one, to
// hold the transition back.
bool Animator::Conditions(const AnimatorTransition& t) const {
    for (auto& c : t.conditions) {
        // A condition whose parameter was not resolved blocks its transition rather than being
        // skipped.
        if (c.parameter_index < 0) return false;
        const float v = values_[static_cast<size_t>(c.parameter_index)];
        switch (c.mode) {
            case AnimatorConditionMode::If:
                if (v == 0.f) return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (v != 0.f) return false;
                break;
            case AnimatorConditionMode::Greater:
                // Equality fails both Greater and Less: a value of 0.5 against a threshold of 0.5
                // passes neither.
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    // The small tolerance absorbs rounding in the summed time: 0.999995 already meets an exit time
    // of 1. Normalised time keeps counting past 1, so an exit time once reached stays reached on
    // later loops.
    if (t.has_exit_time && NormalizedTime() + 1e-5f < t.exit_time) return false;
    return true;
}

void Animator::Take(const AnimatorTransition& t) {
    // Uses up only the triggers this transition tests; other set triggers wait for their own
    // transitions.
    for (auto& c : t.conditions)
        if (c.parameter_index >= 0 && controller->parameters[static_cast<size_t>(c.parameter_index)].type ==
                                          AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(c.parameter_index)] = 0.f;
    // Logged before Enter, because CurrentStateName reads the state that Enter replaces.
    AddLog("state " + std::string(CurrentStateName()) + " -> " +
           controller->states[static_cast<size_t>(t.to_index)].name);
    Enter(t.to_index, 0.f, true, t.duration);
}

// Takes at most one transition per call, the first that passes. Any-state transitions are tried
// before the state's own, and a terminal state ignores both, so it is left only by Play, Reset or
// a change of controller.
bool Animator::TryTransition() {
    if (state_ < 0 || controller->states[static_cast<size_t>(state_)].terminal) return false;
    for (auto& t : controller->any_state_transitions) {
        if (t.to_index < 0 || (t.to_index == state_ && !t.can_transition_to_self)) continue;
        if (Conditions(t)) {
            Take(t);
            return true;
        }
    }
    for (int i : controller->TransitionsFrom(state_)) {
        const AnimatorTransition& t = controller->transitions[static_cast<size_t>(i)];
        if (t.to_index >= 0 && Conditions(t)) {
            Take(t);
            return true;
        }
    }
    return false;
}

// Only one outgoing state is kept. A transition taken in the middle of a fade fades from the state
// that was coming in, and the older one is dropped. A fade_duration_ above 0 implies a valid
// prev_state_, which Evaluate relies on when indexing.
void Animator::Enter(int state, float time_seconds, bool fade_from_current, float fade_duration) {
    if (fade_from_current && fade_duration > 0.f && state_ >= 0) {
        prev_state_ = state_;
        prev_time_ = time_;
        fade_elapsed_ = 0.f;
        fade_duration_ = fade_duration;
    } else {
        prev_state_ = -1;
        fade_elapsed_ = fade_duration_ = 0.f;
    }
    state_ = state;
    time_ = time_seconds;
    entered_ = true;
}

void Animator::Evaluate(float dt) {
    if (prepared_for_ != controller) InitParameters();
    if (!controller || state_ < 0) return;
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    // A transition is taken before time moves, so that a trigger set in this frame's steps
    // starts its state in this frame; the new state then runs this frame's time.
    TryTransition();
    // Must be read after TryTransition, which may have changed state_.
    const AnimatorState& st = controller->states[static_cast<size_t>(state_)];
    const float step = dt * speed * st.speed;
    const float before = time_;
    time_ += step;
    if (fade_duration_ > 0.f) {
        const AnimatorState& ps = controller->states[static_cast<size_t>(prev_state_)];
        // The state being left keeps playing at its own speed while it fades. The fade itself runs
        // on plain dt, so a 0.25 second fade takes 0.25 seconds even at speed 2.
        prev_time_ += dt * speed * ps.speed;
        fade_elapsed_ += dt;
        if (fade_elapsed_ >= fade_duration_) {
            prev_state_ = -1;
            fade_elapsed_ = fade_duration_ = 0.f;
        }
    }
    // Copied and cleared before events fire: a handler that calls Play sets entered_ for its new
    // state, and clearing it afterwards would lose that state's events at time 0.
    const bool include_start = entered_;
    entered_ = false;
    if (const AnimationClip* clip = st.resolved) {
        Ref<Animator> self(this);
        FireEvents(*clip, before, time_, include_start);
        if (!self) return;  // an event destroyed the animator
    }
    // Reads the state afresh, so a state or time changed by an event handler is what gets shown.
    Pose();
}

// Fires events in the range after from up to and including to, so adjoining steps neither repeat
// nor miss one. include_from closes the lower end for a state just begun. Time running backwards
// fires nothing.
void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool include_from) {
    if (clip.events.empty() || to < from) return;
    const float d = clip.Duration();
    // Clamping makes an event at the very end fire once: with a length of 1, a step from 0.9 to
    // 1.1 becomes 0.9 to 1 and fires it, and the next becomes 1 to 1 and returns.
    if (!clip.loop) {
        from = std::min(from, d);
        to = std::min(to, d);
        if (to == from && !include_from) return;
    }
    // Walk the play-throughs that [from, to] spans (a long step can span several).
    const float first_cycle = clip.loop ? std::floor(from / d) : 0.f;
    const float last_cycle = clip.loop ? std::floor(to / d) : 0.f;
    // Bounds the work of a huge step to 65 play-throughs and keeps the cast within the range of
    // int.
    const int cycles = static_cast<int>(std::min(last_cycle - first_cycle, 64.f));
    for (int k = 0; k <= cycles; ++k) {
        // With a length of 2 and a step from 1.5 to 4.5, the bases are 0, 2 and 4. An event at 0.5
        // then falls at 0.5, 2.5 and 4.5, and the last two fire.
        const float base = (first_cycle + static_cast<float>(k)) * d;
        for (auto& e : clip.events) {
            const float at = base + e.time;
            const bool after_start = include_from && k == 0 ? at >= from : at > from;
            if (after_start && at <= to) {
                Ref<Animator> self(this);
                CallEvent(e);
                // The handler may have destroyed this animator or moved it to another clip, whose
                // events are not these. The reference is tested first because ClipOf reads
                // members.
                if (!self || ClipOf(state_) != &clip) return;
            }
        }
    }
}

// Stops at the first taker; an event that reaches the root without one is dropped.
void Animator::CallEvent(const AnimationEvent& event) {
    // The animator's object first, then its parents: a model's animator often sits below the
    // object whose behaviour handles its events (a footstep on the character's root). On each
    // object, receivers (which take the event's arguments) come before plain methods.
    for (Transform* t = &GetTransform(); t; t = t->Parent()) {
        const auto& components = t->GetSceneObject().Components();
        // By index: a handler may add components.
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (c->IsRemoved()) continue;
            // The receiver interface is not derived from Component, so only a dynamic cast can
            // find it from a component pointer.
            if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(c))
                if (receiver->OnAnimationEvent(event)) return;
        }
        // A separate pass, so that a receiver late in the list still comes before a method on an
        // earlier component.
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (c->IsRemoved()) continue;
            const TypeInfo* type = c->GetTypeInfo();
            // Falls back to the registry entry for the component's actual class; a component with
            // neither is passed over.
            if (!type) type = TypeRegistry::Get().Find(typeid(*c));
            if (!type) continue;
            if (const MethodInfo* m = type->FindMethod(event.method)) {
                m->call(type->self(c));
                return;
            }
        }
    }
}

// Paths are searched once per clip and the result is kept until InitParameters clears it. A target
// that was missing at that time therefore stays unbound until then, even if the object appears
// later.
Animator::Bindings& Animator::BindingsFor(const AnimationClip& clip) {
    if (bound_clip_ == &clip) return *bound_;
    auto it = bindings_.find(&clip);
    if (it == bindings_.end()) it = bindings_.emplace(&clip, Bind(clip)).first;
    bound_clip_ = &clip;
    bound_ = &it->second;
    return *bound_;
}

// The result runs parallel to clip.tracks. A path that finds nothing leaves an empty entry to hold
// its place, which Pose skips.
Animator::Bindings Animator::Bind(const AnimationClip& clip) {
    Bindings b(clip.tracks.size());
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        SceneObject* o = GetSceneObject().Find(clip.tracks[i].path);
        if (!o) continue;
        b[i].object = Ref<SceneObject>(o);
        switch (clip.tracks[i].property) {
            case AnimProperty::RectPosition:
                b[i].rect = Ref<RectTransform>(o->GetComponent<RectTransform>());
                break;
            case AnimProperty::GroupAlpha:
                b[i].group = Ref<CanvasGroup>(o->GetComponent<CanvasGroup>());
                break;
            case AnimProperty::ImageColor:
                b[i].graphic = Ref<Graphic>(o->GetComponent<Graphic>());
                break;
            default:
                break;
        }
    }
    return b;
}

// Packs the live value in the same component layout as track values, so that Blend can mix the
// two.
Vec4 Animator::Current(const Binding& b, AnimProperty property) const {
    SceneObject* o = b.object.Get();
    if (!o) return Vec4(0.f);
    switch (property) {
        case AnimProperty::LocalPosition:
            return Vec4(o->GetTransform().LocalPosition(), 0.f);
        case AnimProperty::LocalRotation: {
            const Quat& q = o->GetTransform().LocalRotation();
            return Vec4(q.x, q.y, q.z, q.w);
        }
        case AnimProperty::LocalScale:
            return Vec4(o->GetTransform().LocalScale(), 0.f);
        case AnimProperty::RectPosition:
            return b.rect ? Vec4(b.rect->anchored_position, 0.f, 0.f) : Vec4(0.f);
        case AnimProperty::GroupAlpha:
            return b.group ? Vec4(b.group->alpha, 0.f, 0.f, 0.f) : Vec4(0.f);
        case AnimProperty::ImageColor: {
            if (!b.graphic) return Vec4(0.f);
            const Color& c = b.graphic->color;
            return Vec4(c.r, c.g, c.b, c.a);
        }
    }
    return Vec4(0.f);
}

void Animator::Apply(const Binding& b, AnimProperty property, const Vec4& v) {
    SceneObject* o = b.object.Get();
    if (!o) return;
    // A value the transform already has is not written: a held pose marks nothing changed.
    Transform& t = o->GetTransform();
    switch (property) {
        case AnimProperty::LocalPosition:
            if (t.LocalPosition() != Vec3(v)) t.SetLocalPosition(Vec3(v));
            break;
        case AnimProperty::LocalRotation: {
            // Normalised because an interpolated or blended quaternion can drift from unit length.
            const Quat q = glm::normalize(ToQuat(v));
            if (t.LocalRotation() != glm::normalize(q)) t.SetLocalRotation(q);
            break;
        }
        case AnimProperty::LocalScale:
            if (t.LocalScale() != Vec3(v)) t.SetLocalScale(Vec3(v));
            break;
        case AnimProperty::RectPosition:
            if (RectTransform* r = b.rect.Get()) r->anchored_position = Vec2(v.x, v.y);
            break;
        case AnimProperty::GroupAlpha:
            // Interface fields are written on every pose, without the comparison used for
            // transforms. Alpha is held to 0 to 1; colour components pass through as they are.
            if (CanvasGroup* g = b.group.Get()) g->alpha = std::clamp(v.x, 0.f, 1.f);
            break;
        case AnimProperty::ImageColor:
            if (Graphic* g = b.graphic.Get()) g->color = Color{v.x, v.y, v.z, v.w};
            break;
    }
}

void Animator::Pose() {
    const AnimationClip* clip = ClipOf(state_);
    // Tracks of the state being left that the new one lacks keep their last pose.
    const AnimationClip* prev = fade_duration_ > 0.f ? ClipOf(prev_state_) : nullptr;
    // The weight of the new state: 0.05 seconds into a 0.2 second fade gives 0.25. Without a fade
    // it is 1 and the blend is skipped.
    const float w = fade_duration_ > 0.f ? std::clamp(fade_elapsed_ / fade_duration_, 0.f, 1.f) : 1.f;
    if (clip) {
        Bindings& bind = BindingsFor(*clip);
        const float t = clip->ClipTime(time_);
        for (size_t i = 0; i < clip->tracks.size(); ++i) {
            const AnimationTrack& track = clip->tracks[i];
            // Skips tracks without keys and targets that were not found or have since been
            // destroyed.
            if (track.times.empty() || !bind[i].object) continue;
            Vec4 v = track.Sample(t, bind[i].cursor);
            if (w < 1.f) {
                const AnimationTrack* other = prev ? FindTrack(*prev, track) : nullptr;
                // The outgoing clip is sampled without a cursor, since the cursor in bind belongs
                // to the incoming clip's track. When the outgoing clip lacks the track, the blend
                // starts from the live value, which already holds the previous pose: from 0
                // towards 10, weights 0.25 and then 0.5 give 2.5 and then 6.25.
                Vec4 from = other && !other->times.empty() ? other->Sample(prev->ClipTime(prev_time_))
                                                           : Current(bind[i], track.property);
                v = Blend(track.property, from, v, w);
            }
            Apply(bind[i], track.property, v);
        }
    }
}

}  // namespace Tarnwick
