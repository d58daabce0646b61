#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/StepList.h"

namespace Tarnwick {

// The live objects of one loaded scene, and the frame phases that drive them.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }

    // Runs every object's removal steps and empties the scene (the destructor does it too).
    void Unload();

    // A new empty object; when parent is given it becomes its child (local placement zero).
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);

    // Runs the creation steps of components attached without them (ordered by CreationOrder,
    // then by attach order), then enables them. Loaders call it once per batch.
    void FinishCreation(const std::vector<Component*>& batch);

    // Destroys at the end of this frame, or after `delay` seconds. Harmless when repeated.
    void Destroy(SceneObject* object, float delay = 0.f);
    void Destroy(Component* component, float delay = 0.f);
    // Destroys at once: removal steps run, handles read as none from now on.
    void DestroyNow(SceneObject* object);
    void DestroyNow(Component* component);

    // Live objects in creation order (children included).
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    // First live object with this name (active ones unless include_inactive).
    SceneObject* FindObject(std::string_view name, bool include_inactive = false) const;

    template <typename T>
    T* FindComponent(bool include_inactive = false) const {
        for (Component* c : components_)
            if (!c->IsRemoved() && (include_inactive || c->GetSceneObject().ActiveInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents(bool include_inactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (!c->IsRemoved() && (include_inactive || c->GetSceneObject().ActiveInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    template <typename T>
    T& GetSystem() {
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>(*this);
        T& ref = *sys;
        systems_.emplace(std::type_index(typeid(T)), std::move(sys));
        system_order_.push_back(&ref);
        return ref;
    }
    template <typename T>
    T* FindSystem() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Frame phases, in the order the engine runs them.
    void RunStarts();
    void RunFixedStep(float dt);
    void RunUpdate();
    void RunRoutines(double now);
    void RunLateUpdate();
    void EndFrame(double now);

    void AddRoutine(Component* owner, double due, std::function<void()> fn);

    // Objects with a watched transform (Transform::Watch) that moved since the last call, in
    // the order they first moved; the queue is empty afterwards.
    std::vector<Ref<SceneObject>> TakeMoved();

    size_t PendingRoutines() const { return routines_.size(); }
    // Components each pass runs now: started, active and enabled, and of a type with that step.
    size_t UpdateListSize() const { return update_list_.Size(); }
    size_t LateUpdateListSize() const { return late_list_.Size(); }
    size_t FixedUpdateListSize() const { return fixed_list_.Size(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void Register(Component* c);
    void QueueStart(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void RemoveComponent(Component* c);
    // Puts c on or takes it off the pass lists after a change of its started, enabled or
    // removed state.
    void RefreshSteps(Component* c);
    void Sweep();
    void QueueMoved(SceneObject& o) { moved_.emplace_back(&o); }

    struct Routine {
        Ref<Component> owner;
        double due;
        uint64_t seq;
        uint64_t pass;  // routine pass during which it was added
        std::function<void()> fn;
    };
    struct PendingDestroy {
        Ref<Object> target;
        bool is_object;
        double due;  // < 0: end of the current frame
    };

    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;  // live components in attach order
    uint64_t attach_seq_ = 0;
    StepList update_list_{0};
    StepList late_list_{1};
    StepList fixed_list_{2};
    // Components whose start is due, each knowing its place (start_slot_); nullptr where one
    // was removed meanwhile.
    std::vector<Component*> pending_start_;
    std::vector<Routine> routines_;
    std::vector<Ref<SceneObject>> moved_;
    std::vector<PendingDestroy> pending_destroy_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> component_graveyard_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> system_order_;
    uint64_t routine_seq_ = 0;
    uint64_t routine_pass_ = 0;
    bool needs_sweep_ = false;
};

}  // namespace Tarnwick
