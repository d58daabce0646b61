#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Tarnwick {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    Unload();
    systems_.clear();
}

void Scene::Unload() {
    // Every object gets its removal steps, so that class-wide lists forget them. Index loop:
    // removal steps may make objects, which go too.
    for (size_t i = 0; i < objects_.WithHoles().size(); ++i) {
        SceneObject* o = objects_.WithHoles()[i].get();
        if (o && !o->destroying_ && !o->GetTransform().Parent()) DestroyNow(o);
    }
    Sweep();
}

SceneObject* Scene::CreateObject(const std::string& name, SceneObject* parent) {
    auto made = std::make_unique<SceneObject>(*this, name);
    SceneObject* o = made.get();
    objects_.Add(std::move(made));
    if (parent && parent->destroying_) {
        // Made under an object already on its way out (from a removal step): it goes with it,
        // rather than outliving its parent.
        MarkDestroying(o);
        o->Invalidate();
        return o;
    }
    if (parent) o->GetTransform().SetParent(&parent->GetTransform(), false);
    return o;
}

void Scene::Register(Component* c) {
    c->seq_ = ++attach_seq_;
    components_.Add(c);
}

void Scene::RefreshSteps(Component* c) {
    const bool runs = c->started_ && c->enable_sent_ && !c->removed_;
    StepList* lists[3] = {&update_list_, &late_list_, &fixed_list_};
    const uint8_t bits[3] = {Component::kUpdateStep, Component::kLateStep, Component::kFixedStep};
    for (int i = 0; i < 3; ++i) {
        if (runs && (c->steps_ & ~c->paused_steps_ & bits[i])) {
            lists[i]->Add(c);
        } else if (lists[i]->Contains(c)) {
            // Most components have no step, and are on no list: no call for them.
            lists[i]->Remove(c);
        }
    }
}

void Scene::FinishCreation(const std::vector<Component*>& batch) {
    // Each component's order is asked once.
    std::vector<KeyedComponent> keyed;
    keyed.reserve(batch.size());
    for (Component* c : batch) keyed.emplace_back(c->CreationOrder(), c);
    FinishKeyedCreation(std::move(keyed));
}

void Scene::FinishKeyedCreation(std::vector<KeyedComponent> keyed) {
    // Most batches need no reordering at all.
    auto by_order = [](const KeyedComponent& a, const KeyedComponent& b) { return a.first < b.first; };
    if (!std::is_sorted(keyed.begin(), keyed.end(), by_order))
        std::stable_sort(keyed.begin(), keyed.end(), by_order);
    // A large batch (a scene) is more than the caches hold, and each step reads a component
    // first at its table of steps: fetched a few components ahead.
    constexpr size_t kAhead = 8;
    const size_t n = keyed.size();
    // A creation step may destroy others of its batch: they are marked removed, and their
    // memory stays until the scene's next sweep, which no creation step reaches.
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(keyed[i + kAhead].second);
        Component* c = keyed[i].second;
        if (c->removed_ || c->created_) continue;
        c->created_ = true;
        c->OnCreate();
    }
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(keyed[i + kAhead].second);
        if (!keyed[i].second->removed_) Enable(keyed[i].second);
    }
}

void Scene::Enable(Component* c) {
    if (!c->created_ || c->removed_ || c->enable_sent_ || !c->IsActiveAndEnabled()) return;
    c->enable_sent_ = true;
    RefreshSteps(c);
    c->OnEnable();
    if (!c->started_ && !c->removed_) QueueStart(c);
}

void Scene::Disable(Component* c) {
    if (!c->enable_sent_) return;
    c->enable_sent_ = false;
    RefreshSteps(c);
    c->OnDisable();
}

void Scene::QueueStart(Component* c) {
    if (c->start_slot_ >= 0) return;
    c->start_slot_ = static_cast<int32_t>(pending_start_.size());
    pending_start_.push_back(c);
}

void Scene::RunStarts() {
    // Starts may queue further starts (objects made in a start step); run those too.
    while (!pending_start_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pending_start_);
        for (Component* c : batch)
            if (c) c->start_slot_ = -1;
        // One removed during this batch keeps its memory until the next sweep, after the batch.
        for (Component* c : batch) {
            if (!c || c->removed_ || c->started_ || !c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            RefreshSteps(c);
            c->Start();
        }
    }
}

void Scene::RunFixedStep(float dt) {
    RunStarts();
    Time::SetInFixedStep(true);
    fixed_list_.Run(attach_seq_ + 1);
    for (size_t i = 0; i < system_order_.size(); ++i) system_order_[i]->FixedStep(dt);
    Time::SetInFixedStep(false);
}

void Scene::RunUpdate() {
    RunStarts();
    for (size_t i = 0; i < system_order_.size(); ++i) system_order_[i]->FrameStart();
    update_list_.Run(attach_seq_ + 1);
}

void Scene::RunLateUpdate() {
    for (size_t i = 0; i < system_order_.size(); ++i) system_order_[i]->BeforeLateStep();
    late_list_.Run(attach_seq_ + 1);
    for (size_t i = 0; i < system_order_.size(); ++i) system_order_[i]->FrameEnd();
}

void Scene::AddRoutine(Component* owner, double due, std::function<void()> fn) {
    routines_.push_back({Ref<Component>(owner), due, routine_seq_++, routine_pass_, std::move(fn)});
}

void Scene::RunRoutines(double now) {
    uint64_t pass = ++routine_pass_;
    std::vector<Routine> due;
    auto keep = std::partition(routines_.begin(), routines_.end(),
                               [&](const Routine& r) { return !(r.due <= now && r.pass < pass) && r.owner; });
    for (auto it = keep; it != routines_.end(); ++it)
        if (it->owner) due.push_back(std::move(*it));
    routines_.erase(keep, routines_.end());
    std::sort(due.begin(), due.end(), [](const Routine& a, const Routine& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& r : due)
        if (r.owner) r.fn();
}

std::vector<Ref<SceneObject>> Scene::TakeMoved() {
    std::vector<Ref<SceneObject>> out;
    out.swap(moved_);
    for (auto& r : out)
        if (SceneObject* o = r.Get()) o->GetTransform().move_queued_ = false;
    return out;
}

void Scene::Destroy(SceneObject* object, float delay) {
    if (!object || object->destroying_) return;
    pending_destroy_.push_back({Ref<Object>(object), true, delay > 0.f ? Time::Now() + delay : -1.0});
}

void Scene::Destroy(Component* component, float delay) {
    if (!component || component->removed_) return;
    pending_destroy_.push_back({Ref<Object>(component), false, delay > 0.f ? Time::Now() + delay : -1.0});
}

void Scene::RemoveComponent(Component* c) {
    if (c->removed_) return;
    Disable(c);
    c->removed_ = true;
    RefreshSteps(c);
    if (c->start_slot_ >= 0) {
        pending_start_[static_cast<size_t>(c->start_slot_)] = nullptr;
        c->start_slot_ = -1;
    }
    c->OnRemove();
    c->Invalidate();
    components_.Remove(c);
    // An object that stays drops it at the sweep; a going one frees it with itself.
    if (!c->owner_->destroying_) trimmed_.push_back(c->owner_);
    needs_sweep_ = true;
}

void Scene::MarkDestroying(SceneObject* o) {
    o->destroying_ = true;
    destroyed_.push_back(o);
    needs_sweep_ = true;
}

void Scene::DestroyNow(Component* component) {
    if (!component || component->removed_) return;
    RemoveComponent(component);
}

void Scene::DestroyNow(SceneObject* object) {
    if (!object || object->destroying_) return;
    if (object->GetTransform().Children().empty()) {
        // A leaf, as most objects are: no walk, so unloading a large scene makes no lists.
        MarkDestroying(object);
        for (size_t i = 0; i < object->components_.size(); ++i) RemoveComponent(object->components_[i].get());
        object->GetTransform().Detach();
        object->Invalidate();
        needs_sweep_ = true;
        return;
    }
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroying_) continue;
        MarkDestroying(o);
        subtree.push_back(o);
        auto& children = o->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetSceneObject());
    }
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) RemoveComponent(o->components_[i].get());
    object->GetTransform().Detach();
    for (SceneObject* o : subtree) o->Invalidate();
    needs_sweep_ = true;
}

SceneObject* Scene::FindObject(std::string_view name, bool include_inactive) const {
    for (auto& o : Objects())
        if (!o->destroying_ && o->Name() == name && (include_inactive || o->ActiveInHierarchy()))
            return o.get();
    return nullptr;
}

void Scene::EndFrame(double now) {
    if (!pending_destroy_.empty()) {
        std::vector<PendingDestroy> due;
        auto keep =
            std::partition(pending_destroy_.begin(), pending_destroy_.end(),
                           [&](const PendingDestroy& p) { return p.target && p.due >= 0 && p.due > now; });
        for (auto it = keep; it != pending_destroy_.end(); ++it) due.push_back(std::move(*it));
        pending_destroy_.erase(keep, pending_destroy_.end());
        for (auto& p : due) {
            Object* target = p.target.Get();
            if (!target) continue;
            if (p.is_object) {
                DestroyNow(static_cast<SceneObject*>(target));
            } else {
                DestroyNow(static_cast<Component*>(target));
            }
        }
    }
    Sweep();
}

void Scene::Sweep() {
    if (!needs_sweep_) return;
    needs_sweep_ = false;
    // Only what was destroyed is visited: a sweep costs what went, not what the scene holds.
    for (SceneObject* o : trimmed_) {
        if (o->destroying_) continue;  // freed whole below
        auto& comps = o->components_;
        for (auto& c : comps)
            if (c->removed_) component_graveyard_.push_back(std::move(c));
        std::erase(comps, nullptr);
    }
    trimmed_.clear();
    if (destroyed_.size() == objects_.Size()) {
        // Everything goes (an unload): no places to open one by one.
        graveyard_ = objects_.TakeAll();
    } else {
        for (SceneObject* o : destroyed_) graveyard_.push_back(objects_.Take(o));
        objects_.CompactIfSparse();
    }
    destroyed_.clear();
    components_.CompactIfSparse();
    component_graveyard_.clear();
    graveyard_.clear();
}

}  // namespace Tarnwick
