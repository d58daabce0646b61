#pragma once
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/SlotList.h"
#include "engine/core/StepList.h"

namespace Tarnwick {

// The objects of a scene in creation order, read past the places of objects already freed
// (the scene closes them up once they are many, so that freeing one costs no walk).
class SceneObjectList {
public:
    using Entry = std::unique_ptr<SceneObject>;
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;
        Iterator() = default;
        Iterator(const Entry* at, const Entry* end) : at_(at), end_(end) { Skip(); }
        const Entry& operator*() const { return *at_; }
        const Entry* operator->() const { return at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        const Entry* at_ = nullptr;
        const Entry* end_ = nullptr;
    };
    SceneObjectList(const std::vector<Entry>& entries, size_t size) : entries_(entries), size_(size) {}
    Iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
    Iterator end() const { return {entries_.data() + entries_.size(), entries_.data() + entries_.size()}; }
    size_t size() const { return size_; }
    bool empty() const { return size() == 0; }
    const Entry& front() const { return *begin(); }
    // The newest object (the places behind it may be open).
    const Entry& back() const {
        const Entry* at = entries_.data() + entries_.size();
        while (!*(at - 1)) --at;
        return *(at - 1);
    }

private:
    const std::vector<Entry>& entries_;
    size_t size_;
};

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
    // The same, for components listed with their CreationOrder, asked as they were made (while
    // their memory was at hand).
    using KeyedComponent = std::pair<int, Component*>;
    void FinishKeyedCreation(std::vector<KeyedComponent> keyed);

    // Destroys at the end of this frame, or after `delay` seconds. Harmless when repeated.
    void Destroy(SceneObject* object, float delay = 0.f);
    void Destroy(Component* component, float delay = 0.f);
    // Destroys at once: removal steps run, handles read as none from now on.
    void DestroyNow(SceneObject* object);
    void DestroyNow(Component* component);

    // Live objects in creation order (children included), and those destroyed in this frame.
    SceneObjectList Objects() const { return {objects_.WithHoles(), objects_.Size()}; }
    // First live object with this name (active ones unless include_inactive).
    SceneObject* FindObject(std::string_view name, bool include_inactive = false) const;

    template <typename T>
    T* FindComponent(bool include_inactive = false) const {
        for (Component* c : components_.WithHoles())
            if (c && !c->IsRemoved() && (include_inactive || c->GetSceneObject().ActiveInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents(bool include_inactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_.WithHoles())
            if (c && !c->IsRemoved() && (include_inactive || c->GetSceneObject().ActiveInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    template <typename T>
    T& GetSystem() {
        if (T* found = FindSystem<T>()) return *found;
        auto sys = std::make_unique<T>(*this);
        T& ref = *sys;
        systems_.push_back({SystemKey<T>(), std::move(sys)});
        system_order_.push_back(&ref);
        return ref;
    }
    template <typename T>
    T* FindSystem() const {
        // A scene has a handful of systems, asked for at every renderer's or collider's
        // enabling: a scan of a few pointers beats hashing the type's name.
        const void* key = SystemKey<T>();
        for (auto& s : systems_)
            if (s.key == key) return static_cast<T*>(s.system.get());
        return nullptr;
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
    // Marks an object as going (its removal steps follow); the next sweep frees it.
    void MarkDestroying(SceneObject* o);
    void QueueMoved(SceneObject& o) { moved_.emplace_back(&o); }

    // One address per system type: a static of an inline function is one object in the whole
    // program (writable, so that no linker folds two of them together).
    template <typename T>
    static const void* SystemKey() {
        static char key;
        return &key;
    }
    struct SystemEntry {
        const void* key;
        std::unique_ptr<SceneSystem> system;
    };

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
    SlotList<SceneObject, &SceneObject::scene_slot_, std::unique_ptr<SceneObject>> objects_;  // creation order
    SlotList<Component, &Component::scene_slot_> components_;  // live components in attach order
    // Since the last sweep: objects marked as going, and objects that stay but lost a component.
    std::vector<SceneObject*> destroyed_;
    std::vector<SceneObject*> trimmed_;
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
    std::vector<SystemEntry> systems_;
    std::vector<SceneSystem*> system_order_;
    uint64_t routine_seq_ = 0;
    uint64_t routine_pass_ = 0;
    bool needs_sweep_ = false;
};

}  // namespace Tarnwick
