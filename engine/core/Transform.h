#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

class SceneObject;

// Placement of a scene object: local position, rotation and scale relative to its parent.
// World values are derived and cached; changing a transform marks its subtree changed.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetSceneObject() const { return owner_; }

    Transform* Parent() const { return parent_; }
    const std::vector<Transform*>& Children() const { return children_; }
    // Re-parents; with keep_world the world placement stays, otherwise the local one does.
    // A parent inside this transform's own subtree is refused, and so is any change while this
    // object or the new parent is being destroyed.
    bool SetParent(Transform* parent, bool keep_world = true);
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;
    // Descendant by name path ("Body/Head"); "" is this transform.
    Transform* Find(std::string_view path);

    const Vec3& LocalPosition() const { return local_position_; }
    const Quat& LocalRotation() const { return local_rotation_; }
    const Vec3& LocalScale() const { return local_scale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& world_pos, const Quat& world_rot);

    Vec3 Forward() const { return Rotation() * Math::kForward; }
    Vec3 Right() const { return Rotation() * Math::kRight; }
    Vec3 Up() const { return Rotation() * Math::kUp; }

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    void Translate(const Vec3& world_delta) { SetPosition(Position() + world_delta); }
    void Rotate(const Quat& world_delta) { SetRotation(world_delta * Rotation()); }
    void LookAt(const Vec3& target, const Vec3& up = Math::kUp);

    // Bumped whenever the world placement of this transform may have changed; lets systems
    // (physics, rendering) skip objects that did not move. The newest change of this transform
    // or of any above it: a change marks only the changed transform, never its subtree.
    uint64_t ChangeStamp() const {
        uint64_t s = change_stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) s = t->change_stamp_ > s ? t->change_stamp_ : s;
        return s;
    }
    // Bumped by any transform change anywhere; a system that finds it unchanged since its last
    // look can skip scanning its objects.
    static uint64_t GlobalChangeStamp();

    // A system holding a copy of the world placement (the physics world) watches the transform:
    // when a watched transform, or one above it, changes, its object is queued on its scene
    // once, until the scene's queue is taken (Scene::TakeMoved).
    void Watch();
    void Unwatch();

private:
    friend class SceneObject;
    friend class Scene;
    void MarkChanged();
    void QueueWatched();
    void Detach();
    void AddWatchedBelow(int64_t delta);

    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 local_position_{0.f};
    Quat local_rotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 local_scale_{1.f};
    mutable Mat4 world_{1.f};
    // The ChangeStamp() world_ was computed at; none yet.
    mutable uint64_t world_stamp_ = ~uint64_t{0};
    uint64_t change_stamp_ = 0;  // the last change of this transform itself
    uint32_t watchers_ = 0;
    uint32_t watched_below_ = 0;  // watchers of this transform and its whole subtree
    bool move_queued_ = false;
};

}  // namespace Tarnwick
