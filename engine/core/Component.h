#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace Tarnwick {

class Collider;
class Scene;
class SceneObject;
class Transform;
struct TypeInfo;

// Behaviour attached to a scene object. The engine calls the virtual steps below; a
// disabled component, or one on an inactive object, gets no frame, late or physics step.
class Component : public Object {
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
    virtual void Update() {}
    // Each frame after every Update and every routine. Default: nothing.
    virtual void LateUpdate() {}
    // Each physics step, before the physics world advances. Default: nothing.
    virtual void FixedUpdate() {}
    // When the component becomes active and enabled / stops being so. Default: nothing.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, when the component or its object is destroyed. Default: nothing.
    virtual void OnRemove() {}
    // When a collider or trigger of this object first touches another collider. Default: nothing.
    virtual void OnContact(Collider& other) {}

private:
    friend class Scene;
    friend class SceneObject;
    friend class TemplateBuilder;

    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enable_sent_ = false;  // OnEnable has been sent and not yet matched by OnDisable
    bool removed_ = false;
};

}  // namespace Tarnwick
