#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Ray.h"
#include "engine/core/SceneSystem.h"

namespace Tarnwick {

class Collider;
class Rigidbody;
class SceneObject;
struct ColliderEntry;
struct BodyEntry;

// Bit i selects layer i.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr LayerMask LayerBit(int layer) {
    return 1u << (layer & 31);
}

enum class QueryTriggers { Ignore, Include };

// A collider whose registration, shape, trigger flag or standalone placement changed.
// `collider` is only its address, for bookkeeping: `ref` reads as none once it is destroyed.
struct ColliderChange {
    const Collider* collider = nullptr;
    Ref<Collider> ref;
};

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
};

// What a query looks at besides its shape.
struct QueryFilter {
    LayerMask layer_mask = kAllLayers;
    QueryTriggers triggers = QueryTriggers::Ignore;
    // Colliders of this object and its descendants are skipped (a ray cast from inside it).
    const SceneObject* ignore = nullptr;
};

// The physics of one scene, on Bullet: steps at the engine's fixed step after every
// component's physics step, keeps colliders in line with their transforms, answers queries
// and reports first contacts through Component::OnContact.
class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);

    // Nearest hit along the ray within max_distance. A zero direction hits nothing.
    bool Raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit& hit,
                 const QueryFilter& filter = {});
    bool Raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit& hit,
                 LayerMask layer_mask, QueryTriggers triggers = QueryTriggers::Ignore) {
        return Raycast(origin, direction, max_distance, hit, QueryFilter{layer_mask, triggers, nullptr});
    }
    bool Raycast(const Ray& ray, float max_distance, RaycastHit& hit, const QueryFilter& filter = {}) {
        return Raycast(ray.origin, ray.direction, max_distance, hit, filter);
    }
    // Several rays of one length close together (an animal's ground or front rays), with
    // one walk of the broadphase: found[i] and hits[i] are what Raycast answers for rays[i].
    struct RayQuery {
        Vec3 origin{0.f};
        Vec3 direction{0.f};
    };
    void RaycastMany(const RayQuery* rays, size_t count, float max_distance, RaycastHit* hits, bool* found,
                     const QueryFilter& filter = {});
    // Every hit along the ray, nearest first (one per collider).
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float max_distance,
                                       const QueryFilter& filter = {});
    // Colliders touching an axis-aligned box (half extents) or a sphere. The pointers are
    // valid during the calling step only.
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& half_extents,
                                      const QueryFilter& filter = {});
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, const QueryFilter& filter = {});

    // Bumped whenever what a query can hit may change other than by a dynamic body's motion in
    // the simulation: a collider came, went, was reshaped or re-attached, or was moved by code
    // (a static or kinematic collider, a teleported body, an animated part). A caller that
    // casts the same query again while this and its own placement are unchanged gets the same
    // answer unless a simulated body entered the query's reach (which then touches it).
    uint64_t SceneryStamp() const { return scenery_stamp_; }

    // Every registered collider (for navigation builds and tools).
    std::vector<Collider*> Colliders() const;

    // Internal: registration by the components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void MarkTopologyChanged() {
        topology_dirty_ = true;
        bodies_changed_ = true;
    }
    // For the navigation mesh: while on, collider changes are recorded for TakeColliderChanges
    // (a collider may appear more than once). Off drops what is recorded.
    void RecordColliderChanges(bool on);
    std::vector<ColliderChange> TakeColliderChanges();
    // Records a change of c that the physics world itself does not see (what takes part in
    // the navigation mesh).
    void NoteColliderChange(Collider& c);
    void MarkShapeChanged(Collider& c);
    void ApplyBodySettings(Rigidbody& b);
    // Brings Bullet in line with the scene (assignments, shapes, moved transforms).
    void Sync();
    // True while a collider without a Rigidbody above it is moved by its transform: it then
    // touches moving things only, and is static again once it has rested for a while.
    bool IsMovedStatic(const Collider& c) const;
    // Internal, for comparing: every step and sync walks every object and body as Bullet's own
    // world does, instead of only those that can move.
    void SetFullWalks(bool on);
    // Bullet objects the steps walk (bodies, moving colliders): resting static colliders are not.
    size_t WalkedCount() const;
    // Physics steps a moved static collider rests before it is static again.
    static constexpr uint64_t kRestSteps = 25;

private:
    struct Impl;
    struct RayCollector;
    void ResolveTopology();
    void SyncTransforms();
    void BuildBody(BodyEntry& b);
    void AttachStandalone(ColliderEntry& e);
    void DetachCollider(ColliderEntry& e);
    void SyncChildPlacements(BodyEntry& b);
    void WriteBack();
    void ReportContacts();
    void QueueDirty(Collider& c);
    static BodyEntry* WantedBody(const Collider& c);
    void RestMovedStatics();
    void ForgetMovedStatic(ColliderEntry& e);
    bool Accept(const Collider* c, const QueryFilter& filter) const;

    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0.f, -9.81f, 0.f};
    bool topology_dirty_ = false;
    bool bodies_changed_ = false;  // a body came or went: every collider may change hands
    std::vector<Ref<Collider>> dirty_colliders_;
    std::vector<ColliderEntry*> moved_statics_;
    size_t collider_holes_ = 0;
    uint64_t register_count_ = 0;
    uint64_t step_count_ = 0;
    uint64_t synced_stamp_ = ~0ull;
    uint64_t scenery_stamp_ = 1;
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> touching_;  // sorted
    bool record_changes_ = false;
    bool full_walks_ = false;
    std::vector<Ref<Rigidbody>> placed_bodies_;  // placed by code since the last write-back
    std::vector<ColliderChange> changes_;
};

}  // namespace Tarnwick
