/*
 * Keeps a tree of local positions, rotations and scales and derives world values from it on
 * demand. Every setter ends in MarkChanged(), which takes a new stamp from one shared counter;
 * LocalToWorld() rebuilds its cached matrix only when the stamp it sees differs from the one it
 * was built for. Watched transforms are also queued with their scene, and watched_below_ counts
 * the watches in each subtree so that unwatched branches are skipped. SetParent() must keep links,
 * counts, stamps and local values in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Tarnwick {
namespace {
uint64_t g_change_counter = 0;
}  // namespace

uint64_t Transform::GlobalChangeStamp() {
    return g_change_counter;
}

void Transform::MarkChanged() {
    // The subtree below reads the new stamp through ChangeStamp(); only watchers are told.
    change_stamp_ = ++g_change_counter;
    if (watched_below_) QueueWatched();
}

// The flag keeps a transform from being queued again while it is still set, but the walk goes on
// to the children either way.
void Transform::QueueWatched() {
    if (watchers_ && !move_queued_) {
        move_queued_ = true;
        owner_.GetScene().QueueMoved(owner_);
    }
    for (Transform* c : children_)
        if (c->watched_below_) c->QueueWatched();
}

// Starts at this transform, so the count includes its own watches. The sum is made in 64 bits so
// that a negative delta works: 5 with -2 gives 3.
void Transform::AddWatchedBelow(int64_t delta) {
    for (Transform* t = this; t; t = t->parent_) t->watched_below_ = static_cast<uint32_t>(t->watched_below_ + delta);
}

void Transform::Watch() {
    ++watchers_;
    AddWatchedBelow(1);
}

void Transform::Unwatch() {
    // A surplus call changes nothing, which keeps the unsigned counts here and in the ancestors
    // from wrapping below zero.
    if (!watchers_) return;
    --watchers_;
    AddWatchedBelow(-1);
}

void Transform::Detach() {
    if (!parent_) return;
    // Must come before parent_ is cleared, as the old ancestors are reached through it.
    if (watched_below_) parent_->AddWatchedBelow(-static_cast<int64_t>(watched_below_));
    // Its world no longer follows the old parent: a stamp newer than any world read before.
    change_stamp_ = ++g_change_counter;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

// Returns false when the move is refused, with nothing changed. Without keep_world the local
// values stay as they are, so the object takes up the same offset under its new parent.
bool Transform::SetParent(Transform* parent, bool keep_world) {
    if (parent == parent_) return true;
    if (parent && (parent == this || parent->IsChildOf(this))) return false;
    // An object on its way out stays in its subtree, and nothing joins one: either would leave a
    // live object linked to a freed one.
    if (owner_.IsDestroying() || (parent && parent->owner_.IsDestroying())) return false;
    // Read before Detach(), while the old parent still counts towards them.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    Detach();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (watched_below_) parent_->AddWatchedBelow(watched_below_);
    }
    if (keep_world) {
        if (parent_) {
            // Under an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0)
            // becomes (2, 0, 0).
            local_position_ = parent_->InverseTransformPoint(pos);
            local_rotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * rot);
            // World scale 6 under a parent scale of 2 gives 3; an axis the parent flattens to 0
            // gets 0 instead of a division by zero.
            Vec3 ps = parent_->LossyScale();
            local_scale_ = Vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                                ps.z != 0 ? scale.z / ps.z : 0);
        } else {
            local_position_ = pos;
            local_rotation_ = rot;
            local_scale_ = scale;
        }
    }
    // Comes after linking and the new local values, so that OnParentChanged() already sees the
    // final state.
    MarkChanged();
    owner_.OnParentChanged();
    return true;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform is not its own child, which is why SetParent() tests for itself separately.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// Each part takes the first direct child of that name and never goes back: if two children are
// called Body and only the second has a Head, "Body/Head" finds nothing. An empty path gives this
// transform, and "Body/" the same as "Body".
Transform* Transform::Find(std::string_view path) {
    Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        Transform* next = nullptr;
        for (Transform* c : t->children_) {
            if (c->owner_.Name() == part) {
                next = c;
                break;
            }
        }
        t = next;
    }
    return t;
}

void Transform::SetLocalPosition(const Vec3& p) {
    local_position_ = p;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quat& q) {
    // LocalToWorld() turns this into a matrix, which is a pure rotation only for a unit
    // quaternion.
    local_rotation_ = glm::normalize(q);
    MarkChanged();
}

void Transform::SetLocalScale(const Vec3& s) {
    local_scale_ = s;
    MarkChanged();
}

const Mat4& Transform::LocalToWorld() const {
    const uint64_t stamp = ChangeStamp();
    if (stamp != world_stamp_) {
        // A point is scaled first, then rotated, then moved: 3 with scale 2 and offset 1 ends at
        // 7. The parent's matrix goes on the left and refreshes itself the same way.
        Mat4 local = glm::translate(Mat4(1.f), local_position_) * glm::mat4_cast(local_rotation_) *
                     glm::scale(Mat4(1.f), local_scale_);
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        world_stamp_ = stamp;
    }
    return world_;
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::Position() const {
    return Vec3(LocalToWorld()[3]);
}

// Built from the quaternions up the chain, not from the matrix, so scale can't distort it.
Quat Transform::Rotation() const {
    Quat q = local_rotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->local_rotation_ * q;
    return glm::normalize(q);
}

// A product per axis that leaves rotation out, so it is only approximate where a rotated child
// sits under uneven scale.
Vec3 Transform::LossyScale() const {
    Vec3 s = local_scale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->local_scale_;
    return s;
}

void Transform::SetPosition(const Vec3& world) {
    local_position_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    MarkChanged();
}

void Transform::SetRotation(const Quat& world) {
    local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
    MarkChanged();
}

void Transform::SetPositionAndRotation(const Vec3& world_pos, const Quat& world_rot) {
    SetPosition(world_pos);
    SetRotation(world_rot);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.f));
}

// The inverse is computed on each call; only the forward matrix is cached.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1.f));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - Position();
    // A target this close gives no usable direction, so the rotation stays as it was.
    if (glm::length(dir) < Math::kEpsilon) return;
    SetRotation(Math::LookRotation(dir, up));
}

}  // namespace Tarnwick
