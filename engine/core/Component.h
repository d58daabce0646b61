#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/SlabPool.h"
#include "engine/core/StepList.h"

namespace Tarnwick {

class Collider;
class Scene;
class SceneObject;
class Transform;
struct TypeInfo;

// Behaviour attached to a scene object. The engine calls the virtual steps below; a
// disabled component, or one on an inactive object, gets no frame, late or physics step.
// Components made together lie together in memory (SlabPool), so the frame passes read in order.
class Component : public Object, public SlabAllocated {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsRemoved() const { return removed_; }
    bool IsStarted() const { return started_; }

    template <typename T>
    T* GetComponent() const;

    // Runs fn after `seconds` of engine time (game pause does not stop it). Several may be
    // pending at once; all are dropped when this component is removed.
    void StartRoutine(float seconds, std::function<void()> fn);

    // The registered type of this component, or nullptr for a type made only in code.
    const TypeInfo* GetTypeInfo() const { return type_; }

    // Delivers a contact to OnContact (the physics layer calls it); ignored while inactive.
    void NotifyContact(Collider& other) {
        if (IsActiveAndEnabled()) OnContact(other);
    }

    // Lower runs first among the creation steps of one batch (a scene load or one template copy).
    virtual int CreationOrder() const { return 0; }

protected:
    // Creation step: once, right after the object and its fields are set up, also on an
    // inactive object. Default: nothing.
    virtual void OnCreate() {}
    // Before the first frame or physics step in which the component is active and enabled;
    // always after the code that instantiated it has returned. Default: nothing.
    virtual void Start() {}
    // Each frame. Default: nothing.
    virtual void Update() { DropStep(kUpdateStep); }
    // Each frame after every Update and every routine. Default: nothing.
    virtual void LateUpdate() { DropStep(kLateStep); }
    // Each physics step, before the physics world advances. Default: nothing.
    virtual void FixedUpdate() { DropStep(kFixedStep); }
    // When the component becomes active and enabled / stops being so. Default: nothing.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, when the component or its object is destroyed. Default: nothing.
    virtual void OnRemove() {}
    // When a collider or trigger of this object first touches another collider. Default: nothing.
    virtual void OnContact(Collider& other) {}

    // Takes this component off the frame pass (true) or puts it back (false) while it stays
    // enabled: for a frame step that has nothing to do most of the time. Its place in the order
    // of the pass is kept, and switching the component off and on again does not undo it.
    void PauseUpdate(bool paused);

private:
    friend class Scene;
    friend class SceneObject;
    friend class StepList;
    friend class TemplateBuilder;
    friend struct ComponentSteps;

    // The frame passes a component takes part in: those its type overrides. Types made through
    // the type registry or AddComponent<T> know them from the start (their runners are set);
    // for others the default steps above clear their bit at their first call, which takes the
    // component off the pass. A known type's bits stay: its own step may call the default one.
    enum : uint8_t { kUpdateStep = 1, kLateStep = 2, kFixedStep = 4, kAllSteps = 7 };
    void DropStep(uint8_t bit) {
        if (!runners_) steps_ &= static_cast<uint8_t>(~bit);
    }

    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enable_sent_ = false;  // OnEnable has been sent and not yet matched by OnDisable
    bool removed_ = false;
    uint8_t steps_ = kAllSteps;
    uint8_t paused_steps_ = 0;  // steps it has asked to be left out of (PauseUpdate)
    const StepRunners* runners_ = nullptr;  // its type's pass runners; none: called virtually
    uint64_t seq_ = 0;                  // attach order within its scene
    int32_t step_slot_[3] = {-1, -1, -1};  // place in each pass list (see StepList)
    int32_t start_slot_ = -1;              // place in the scene's list of starts due, -1 none
    int scene_slot_ = -1;                  // place in the scene's list of its components
};

// Which frame steps a component type overrides, found at compile time. A step a type does not
// declare names Component's own, reachable here as a friend; one it declares (at any access)
// does not have Component's member-pointer type, or is out of reach: either way it is overridden.
struct ComponentSteps {
    template <typename T>
    static constexpr uint8_t Of() {
        uint8_t steps = 0;
        if constexpr (!requires { &T::Update; }) {
            steps |= Component::kUpdateStep;
        } else if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
            steps |= Component::kUpdateStep;
        }
        if constexpr (!requires { &T::LateUpdate; }) {
            steps |= Component::kLateStep;
        } else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
            steps |= Component::kLateStep;
        }
        if constexpr (!requires { &T::FixedUpdate; }) {
            steps |= Component::kFixedStep;
        } else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) {
            steps |= Component::kFixedStep;
        }
        return steps;
    }
    // Calls pass P's step of a component made as T. The component's type is T itself (Mark is
    // given the type it was made as), so T's own step is the one a virtual call would reach:
    // it is called directly, and inlined, where T lets it be named from here; otherwise, and
    // for T = Component (a type not known), through the virtual call.
    template <typename T, int P>
    static void Call(Component* c) {
        T* t = static_cast<T*>(c);
        if constexpr (P == 0) {
            if constexpr (!std::is_same_v<T, Component> && requires { t->T::Update(); }) {
                t->T::Update();
            } else {
                c->Update();
            }
        } else if constexpr (P == 1) {
            if constexpr (!std::is_same_v<T, Component> && requires { t->T::LateUpdate(); }) {
                t->T::LateUpdate();
            } else {
                c->LateUpdate();
            }
        } else {
            if constexpr (!std::is_same_v<T, Component> && requires { t->T::FixedUpdate(); }) {
                t->T::FixedUpdate();
            } else {
                c->FixedUpdate();
            }
        }
    }
    static constexpr uint8_t Bit(int pass) { return static_cast<uint8_t>(1u << pass); }
    static bool Has(const Component* c, int pass) { return (c->steps_ & Bit(pass)) != 0; }
    static const StepRunners* Runners(const Component* c) { return c->runners_; }

    template <typename T>
    static constexpr StepRunners kRunnersOf{
        {&StepList::RunStretch<T, 0>, &StepList::RunStretch<T, 1>, &StepList::RunStretch<T, 2>}};

    // Records the steps and the pass runners of a component just made as T.
    template <typename T>
    static void Mark(T& component) {
        Component& c = static_cast<Component&>(component);
        c.steps_ = Of<T>();
        c.runners_ = &kRunnersOf<T>;
    }
};

inline bool StepList::Contains(const Component* c) const {
    return c->step_slot_[pass_] != kNone;
}

template <typename T, int Pass>
size_t StepList::RunStretch(StepList& list, size_t i, size_t end) {
    Component* const* members = list.members_.data();
    for (; i < end; ++i) {
        // A member added during the run is due first: back to Run.
        if (i >= list.due_before_) break;
        list.at_ = i;
        // Read afresh each time: an earlier step may have taken this one off.
        Component* c = members[i];
        if (!c) continue;
        ComponentSteps::Call<T, Pass>(c);
        // Only a type not known here finds out at its first call that it lacks the step; a
        // known type's steps are fixed when it is made.
        if constexpr (std::is_same_v<T, Component>)
            if (!ComponentSteps::Has(c, Pass)) list.Remove(c);
    }
    return i;
}

}  // namespace Tarnwick
