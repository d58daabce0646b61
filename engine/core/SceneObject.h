#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Tarnwick {

class Scene;

// An object of a scene: a name, an active flag, a layer (0 to 31), a transform and an ordered
// list of components. Made and destroyed through its Scene only.
class SceneObject : public Object, public SlabAllocated {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene& GetScene() const { return scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    SceneObject* Parent() const;

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer);  // clamped to 0..31

    bool IsDestroying() const { return destroying_; }

    // Adds a component made in code; its creation step runs at once, its start before its first frame.
    // On an object being destroyed the component runs no step and reads as none at once.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        ComponentSteps::Mark<T>(*raw);
        AttachComponent(std::move(c), true);
        return raw;
    }
    // Adds without running the creation step (used by loaders that set fields first).
    Component* AttachComponent(std::unique_ptr<Component> component, bool run_creation);

    using ComponentList = std::vector<std::unique_ptr<Component>, SlabAllocator<std::unique_ptr<Component>>>;
    const ComponentList& Components() const { return components_; }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsRemoved())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->IsRemoved())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <typename T>
    T* GetComponentInChildren(bool include_inactive = false) {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.Children())
            if (T* t = c->GetSceneObject().GetComponentInChildren<T>(include_inactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool include_inactive = false) {
        if (!include_inactive && !active_in_hierarchy_) return;
        GetComponents<T>(out);
        for (Transform* c : transform_.Children())
            c->GetSceneObject().GetComponentsInChildren<T>(out, include_inactive);
    }
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->GetSceneObject().GetComponent<T>()) return c;
        return nullptr;
    }

    // Descendant by name path ("Body/Head"); "" is this object.
    SceneObject* Find(std::string_view path);

private:
    friend class Scene;
    friend class Transform;
    void OnParentChanged();
    void RefreshActive(bool parent_active);

    Scene& scene_;
    std::string name_;
    Transform transform_;
    ComponentList components_;
    int layer_ = 0;
    int scene_slot_ = -1;  // place in its scene's list of objects
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroying_ = false;
};

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace Tarnwick
