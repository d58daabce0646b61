#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace Tarnwick {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Parent() const {
    Transform* p = transform_.Parent();
    return p ? &p->GetSceneObject() : nullptr;
}

void SceneObject::SetActive(bool active) {
    if (active_self_ == active || destroying_) return;
    active_self_ = active;
    SceneObject* parent = Parent();
    RefreshActive(parent ? parent->active_in_hierarchy_ : true);
}

void SceneObject::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

void SceneObject::OnParentChanged() {
    SceneObject* parent = Parent();
    RefreshActive(parent ? parent->active_in_hierarchy_ : true);
}

void SceneObject::RefreshActive(bool parent_active) {
    bool now = parent_active && active_self_;
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        // Index loop: a step may add components to this object.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->removed_) continue;
            if (now) {
                scene_.Enable(c);
            } else {
                scene_.Disable(c);
            }
        }
    }
    std::vector<Transform*> children = transform_.Children();
    for (Transform* child : children) child->GetSceneObject().RefreshActive(active_in_hierarchy_);
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component, bool run_creation) {
    Component* raw = component.get();
    raw->owner_ = this;
    // Most objects carry a few components: room for them at once instead of growing one by one.
    if (components_.capacity() == 0) components_.reserve(4);
    components_.push_back(std::move(component));
    if (destroying_) {
        // Too late to take part: it runs no step (so no class list keeps it) and reads as none.
        raw->removed_ = true;
        raw->Invalidate();
        return raw;
    }
    scene_.Register(raw);
    if (run_creation) scene_.FinishCreation({raw});
    return raw;
}

SceneObject* SceneObject::Find(std::string_view path) {
    Transform* t = transform_.Find(path);
    return t ? &t->GetSceneObject() : nullptr;
}

}  // namespace Tarnwick
