#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/Scene.h"
#include "engine/physics/ActiveDynamicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/Rigidbody.h"

namespace Tarnwick {
namespace {

// Contact points closer than this count as touching.
constexpr float kTouchDistance = 0.01f;
// Broadphase groups. Bodies, and colliders carried by one, pair with everything. Static colliders
// never pair with each other; one moved by its transform (a shaken tree, a bird) stays static
// to the solid static colliders when it is solid itself, and touches every collider when it is
// a trigger.
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticSolid = btBroadphaseProxy::StaticFilter;
constexpr int kMovedSolid = btBroadphaseProxy::KinematicFilter;
constexpr int kStaticTrigger = 1 << 6;
constexpr int kMovedTrigger = 1 << 7;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

int GroupOf(bool moving, bool trigger) {
    if (moving) return trigger ? kMovedTrigger : kMovedSolid;
    return trigger ? kStaticTrigger : kStaticSolid;
}
int MaskOf(int group) {
    switch (group) {
        case kStaticSolid: return kAllGroups ^ (kStaticSolid | kStaticTrigger | kMovedSolid);
        case kStaticTrigger: return kAllGroups ^ (kStaticSolid | kStaticTrigger);
        case kMovedSolid: return kAllGroups ^ (kStaticSolid | kMovedSolid);
        default: return kAllGroups;
    }
}

btTransform MakeTransform(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

// In registration order, each once.
void SortByOrder(std::vector<BodyEntry*>& v) {
    std::sort(v.begin(), v.end(), [](const BodyEntry* a, const BodyEntry* b) { return a->order < b->order; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

ColliderEntry* ResolveEntry(const btCollisionObject* o, int index) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderTag) return static_cast<ColliderEntry*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyTag) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (index >= 0 && static_cast<size_t>(index) < b->children.size()) return b->children[index];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

bool CanJoinBody(const Collider& c) {
    return !c.is_trigger && !dynamic_cast<const MeshCollider*>(&c);
}

}  // namespace

// The registered body a collider joins: the nearest Rigidbody on its object or above it.
BodyEntry* PhysicsWorld::WantedBody(const Collider& c) {
    if (!CanJoinBody(c)) return nullptr;
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetSceneObject().GetComponent<Rigidbody>();
        if (rb && rb->entry_) return rb->entry_;
    }
    return nullptr;
}

// Bullet's pools of contact records are made and written in full with the world: at their
// default size (4,096 each) that is 4 MB of fresh memory for every scene. A few hundred cover a
// scene's contacts; past them Bullet takes memory from the heap.
namespace {
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}
}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    ActiveDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    // The pairs touching in this step, sorted; swapped with the world's touching pairs when
    // they change (kept to spare an allocation each step).
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> touching_now;
    // The objects a batch of rays may meet (kept to spare an allocation each batch).
    std::vector<btCollisionObject*> ray_candidates;

    // Sleeping bodies near an object that goes away or starts moving wake: Bullet would leave
    // them standing on what is no longer there.
    void WakeAround(const btCollisionObject& o) {
        const btCollisionShape* shape = o.getCollisionShape();
        if (!shape) return;
        btVector3 mn, mx;
        shape->getAabb(o.getWorldTransform(), mn, mx);
        const btVector3 margin(0.1f, 0.1f, 0.1f);
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (other && !other->isStaticOrKinematicObject() && other->getActivationState() == ISLAND_SLEEPING)
                    other->activate(true);
                return true;
            }
        } waker;
        broadphase.aabbTest(mn - margin, mx + margin, waker);
    }
};

PhysicsWorld::PhysicsWorld(Scene& scene) : SceneSystem(scene), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(ToBt(gravity_));
    impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& e : impl_->colliders) {
        if (!e) continue;
        if (e->object) impl_->world.removeCollisionObject(e->object.get());
        if (Collider* c = e->collider.Get()) c->entry_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        if (b->body) impl_->world.removeRigidBody(b->body.get());
        if (Rigidbody* r = b->rigidbody.Get()) r->entry_ = nullptr;
    }
    impl_->bodies.clear();
    impl_->colliders.clear();
}

void PhysicsWorld::SetFullWalks(bool on) {
    full_walks_ = on;
    impl_->world.SetFullWalks(on);
}

size_t PhysicsWorld::WalkedCount() const {
    return impl_->world.WalkedCount();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        if (Rigidbody* r = b->rigidbody.Get()) ApplyBodySettings(*r);
}

// Registration

void PhysicsWorld::Register(Collider& c) {
    ++scenery_stamp_;
    if (c.entry_) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = Ref<Collider>(&c);
    e->order = ++register_count_;
    e->index = impl_->colliders.size();
    c.entry_ = e.get();
    c.GetTransform().Watch();
    impl_->colliders.push_back(std::move(e));
    QueueDirty(c);
}

void PhysicsWorld::QueueDirty(Collider& c) {
    dirty_colliders_.emplace_back(&c);
    topology_dirty_ = true;
    NoteColliderChange(c);
}

void PhysicsWorld::ForgetMovedStatic(ColliderEntry& e) {
    if (e.moved_slot < 0) return;
    size_t slot = static_cast<size_t>(e.moved_slot);
    moved_statics_[slot] = moved_statics_.back();
    moved_statics_[slot]->moved_slot = static_cast<int>(slot);
    moved_statics_.pop_back();
    e.moved_slot = -1;
}

bool PhysicsWorld::IsMovedStatic(const Collider& c) const {
    return c.entry_ && c.entry_->moved_slot >= 0;
}

void PhysicsWorld::Unregister(Collider& c) {
    ++scenery_stamp_;
    ColliderEntry* e = c.entry_;
    if (!e) return;
    NoteColliderChange(c);
    DetachCollider(*e);
    ForgetMovedStatic(*e);
    c.GetTransform().Unwatch();
    std::erase_if(touching_, [e](const auto& p) { return p.first == e || p.second == e; });
    // A hole, closed by the next full walk: no linear erase per removed collider.
    impl_->colliders[e->index].reset();
    ++collider_holes_;
    c.entry_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody& b) {
    ++scenery_stamp_;
    if (b.entry_) return;
    auto e = std::make_unique<BodyEntry>();
    e->rigidbody = Ref<Rigidbody>(&b);
    e->order = ++register_count_;
    b.entry_ = e.get();
    // Watched so that the sync after a step visits only bodies whose placement changed.
    b.GetTransform().Watch();
    impl_->bodies.push_back(std::move(e));
    topology_dirty_ = true;
    bodies_changed_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    ++scenery_stamp_;
    BodyEntry* b = rb.entry_;
    if (!b) return;
    if (b->body) {
        rb.velocity_ = ToVec3(b->body->getLinearVelocity());
        impl_->world.removeRigidBody(b->body.get());
    }
    b->body.reset();
    b->compound.reset();
    for (ColliderEntry* e : b->children) {
        e->body = nullptr;
        e->shape.reset();
        e->dirty = true;
    }
    auto& v = impl_->bodies;
    v.erase(std::remove_if(v.begin(), v.end(), [b](auto& p) { return p.get() == b; }), v.end());
    rb.entry_ = nullptr;
    rb.GetTransform().Unwatch();
    topology_dirty_ = true;
    bodies_changed_ = true;
}

void PhysicsWorld::MarkShapeChanged(Collider& c) {
    if (!c.entry_) return;
    c.entry_->dirty = true;
    QueueDirty(c);
}

void PhysicsWorld::RecordColliderChanges(bool on) {
    record_changes_ = on;
    if (!on) changes_.clear();
}

void PhysicsWorld::NoteColliderChange(Collider& c) {
    if (record_changes_) changes_.push_back({&c, Ref<Collider>(&c)});
}

std::vector<ColliderChange> PhysicsWorld::TakeColliderChanges() {
    std::vector<ColliderChange> out;
    out.swap(changes_);
    return out;
}

std::vector<Collider*> PhysicsWorld::Colliders() const {
    std::vector<Collider*> out;
    for (auto& e : impl_->colliders)
        if (e)
            if (Collider* c = e->collider.Get()) out.push_back(c);
    return out;
}

// Keeping Bullet in line with the scene

void PhysicsWorld::Sync() {
    if (topology_dirty_) ResolveTopology();
    SyncTransforms();
    // A body part that moved in a way its compound cannot follow asks for a rebuild.
    if (topology_dirty_) {
        ResolveTopology();
        synced_stamp_ = ~0ull;
        SyncTransforms();
    }
}

void PhysicsWorld::DetachCollider(ColliderEntry& e) {
    if (e.object) {
        impl_->WakeAround(*e.object);
        impl_->world.removeCollisionObject(e.object.get());
        e.object.reset();
    }
    if (e.body) {
        BodyEntry* b = e.body;
        if (b->compound && e.shape) b->compound->removeChildShape(e.shape.get());
        b->children.erase(std::remove(b->children.begin(), b->children.end(), &e), b->children.end());
        b->dirty = true;
        topology_dirty_ = true;
        e.body = nullptr;
    }
    e.shape.reset();
}

void PhysicsWorld::AttachStandalone(ColliderEntry& e) {
    Collider* c = e.collider.Get();
    if (!c) return;
    const Transform& t = c->GetTransform();
    e.scale = t.LossyScale();
    e.shape = c->MakeShape(e.scale);
    if (!e.shape) return;
    e.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = e.object.get();
    o->setCollisionShape(e.shape.get());
    o->setWorldTransform(MakeTransform(c->WorldCenter(), t.Rotation()));
    o->setFriction(c->friction);
    o->setRestitution(c->bounciness);
    o->setUserPointer(&e);
    o->setUserIndex(kColliderTag);
    int flags = 0;
    if (c->is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (e.moving) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Asleep: Bullet refreshes no bounding box of it; a move comes through SyncTransforms.
        o->setActivationState(ISLAND_SLEEPING);
    }
    o->setCollisionFlags(flags);
    if (e.moving && e.follows_body) {
        impl_->world.addCollisionObject(o, kMovingGroup, kAllGroups);
    } else {
        int group = GroupOf(e.moving, c->is_trigger);
        impl_->world.addCollisionObject(o, group, MaskOf(group));
    }
    // What sleeps where it appears meets it (a trap set under a resting animal).
    impl_->WakeAround(*o);
    e.stamp = t.ChangeStamp();
}

void PhysicsWorld::ResolveTopology() {
    topology_dirty_ = false;
    ++scenery_stamp_;
    // Colliders to look at, in registration order: all of them when a body came or went (any
    // collider may change hands), otherwise only those registered or reshaped since.
    std::vector<ColliderEntry*> work;
    if (bodies_changed_ || collider_holes_ > impl_->colliders.size() / 2) {
        auto& v = impl_->colliders;
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        for (size_t i = 0; i < v.size(); ++i) v[i]->index = i;
        collider_holes_ = 0;
    }
    if (bodies_changed_) {
        for (auto& up : impl_->colliders) work.push_back(up.get());
    } else {
        for (auto& r : dirty_colliders_)
            if (Collider* c = r.Get(); c && c->entry_) work.push_back(c->entry_);
        std::sort(work.begin(), work.end(),
                  [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });
        work.erase(std::unique(work.begin(), work.end()), work.end());
    }
    bodies_changed_ = false;
    dirty_colliders_.clear();
    for (ColliderEntry* ep : work) {
        ColliderEntry& e = *ep;
        Collider* c = e.collider.Get();
        if (!c) continue;
        BodyEntry* want = WantedBody(*c);
        bool attached = e.body || e.object;
        if (!e.dirty && attached && want == e.body) continue;
        if (!e.dirty && !attached && !want && e.shape == nullptr && e.stamp != 0)
            continue;  // no usable shape
        DetachCollider(e);
        e.dirty = false;
        if (want) {
            ForgetMovedStatic(e);
            want->children.push_back(&e);
            want->dirty = true;
            e.body = want;
        } else {
            e.follows_body = c->AttachedRigidbody() != nullptr;
            if (e.moving && !e.follows_body && e.moved_slot < 0) {
                e.moved_slot = static_cast<int>(moved_statics_.size());
                moved_statics_.push_back(&e);
                e.moved_step = step_count_;
            }
            AttachStandalone(e);
            if (!e.object) e.stamp = 1;  // remember that it was tried
        }
    }
    for (auto& b : impl_->bodies)
        if (b->dirty) BuildBody(*b);
    topology_dirty_ = false;
}

void PhysicsWorld::BuildBody(BodyEntry& b) {
    b.dirty = false;
    Rigidbody* rb = b.rigidbody.Get();
    if (!rb) return;
    Vec3 lin = rb->velocity_, ang = rb->angular_velocity_;
    if (b.body) {
        lin = ToVec3(b.body->getLinearVelocity());
        ang = ToVec3(b.body->getAngularVelocity());
        impl_->world.removeRigidBody(b.body.get());
        b.body.reset();
    }
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    const Transform& bt = rb->GetTransform();
    Quat inv = glm::inverse(bt.Rotation());
    Vec3 origin = bt.Position();
    std::vector<ColliderEntry*> kept;
    for (ColliderEntry* e : b.children) {
        Collider* c = e->collider.Get();
        if (!c) continue;
        const Transform& ct = c->GetTransform();
        e->scale = ct.LossyScale();
        e->shape = c->MakeShape(e->scale);
        if (!e->shape) continue;
        Vec3 lp = inv * (c->WorldCenter() - origin);
        Quat lr = inv * ct.Rotation();
        b.compound->addChildShape(MakeTransform(lp, lr), e->shape.get());
        e->local_position = lp;
        e->local_rotation = lr;
        kept.push_back(e);
    }
    // Children without a usable shape stay listed so they are rebuilt with the body, but
    // compound indices must match the order of kept shapes.
    for (ColliderEntry* e : b.children)
        if (std::find(kept.begin(), kept.end(), e) == kept.end()) kept.push_back(e);
    b.children = kept;
    btCollisionShape* shape = b.compound.get();
    bool empty = b.compound->getNumChildShapes() == 0;
    // A lone shape at the body's origin is used as it is: Bullet runs continuous collision
    // for convex shapes only, and projectiles are such bodies.
    if (b.compound->getNumChildShapes() == 1) {
        const btTransform& ct = b.compound->getChildTransform(0);
        btCollisionShape* only = b.compound->getChildShape(0);
        if (only->isConvex() && ct.getOrigin().length2() < 1e-12f &&
            ct.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-5f)
            shape = only;
    }
    b.direct_shape = shape != b.compound.get() && !empty;
    if (empty) {
        b.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = b.placeholder.get();
    }
    float mass = rb->is_kinematic ? 0.f : std::max(rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = MakeTransform(origin, bt.Rotation());
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody* body = b.body.get();
    body->setUserPointer(&b);
    body->setUserIndex(kBodyTag);
    if (!b.children.empty())
        if (Collider* c = b.children[0]->collider.Get()) {
            body->setFriction(c->friction);
            body->setRestitution(c->bounciness);
        }
    if (empty) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    impl_->world.addRigidBody(body, kMovingGroup, kAllGroups);
    body->setLinearVelocity(ToBt(lin));
    body->setAngularVelocity(ToBt(ang));
    b.stamp = bt.ChangeStamp();
    ApplyBodySettings(*rb);
    placed_bodies_.emplace_back(rb);
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    if (!b || !b->body) return;
    btRigidBody* body = b->body.get();
    bool was_kinematic = body->isKinematicObject();
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    btCollisionShape* shape = body->getCollisionShape();
    if (rb.is_kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.f, btVector3(0, 0, 0));
        if (!was_kinematic) rb.velocity_ = Vec3(0.f);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(flags);
        float mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
        if (was_kinematic) body->setLinearVelocity(ToBt(rb.velocity_));
    }
    if (rb.can_sleep && !rb.is_kinematic) {
        // Bullet's own test puts it to sleep after a while nearly still; steering it faster
        // than rest speed keeps it awake (Rigidbody::SetVelocity).
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0.f);
    } else {
        body->forceActivationState(DISABLE_DEACTIVATION);
    }
    ++scenery_stamp_;
    body->setAngularFactor(btVector3(rb.lock_rotation_x ? 0.f : 1.f, rb.lock_rotation_y ? 0.f : 1.f,
                                     rb.lock_rotation_z ? 0.f : 1.f));
    body->setDamping(std::clamp(rb.linear_damping, 0.f, 1.f), std::clamp(rb.angular_damping, 0.f, 1.f));
    if (rb.use_gravity) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(gravity_));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    // Continuous collision for anything that moves more than half its smallest size in a step.
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 size = mx - mn;
    float smallest = std::min({size.x(), size.y(), size.z()});
    if (!rb.is_kinematic && smallest > 0.f) {
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        body->setCcdMotionThreshold(0.f);
    }
    body->updateInertiaTensor();
    // Re-adding refreshes the broadphase after a change between kinematic and dynamic.
    if (was_kinematic != rb.is_kinematic) {
        impl_->world.removeRigidBody(body);
        impl_->world.addRigidBody(body, kMovingGroup, kAllGroups);
    }
}

void PhysicsWorld::SyncTransforms() {
    uint64_t now = Transform::GlobalChangeStamp();
    if (now == synced_stamp_) return;
    // Only colliders whose transform moved: the scene queues watched transforms as they change.
    std::vector<ColliderEntry*> moved;
    // Bodies whose own object, or a collider of their compound, moved: nothing else needs a look.
    std::vector<BodyEntry*> moved_bodies;
    for (const Ref<SceneObject>& r : GetScene().TakeMoved()) {
        SceneObject* o = r.Get();
        if (!o) continue;
        for (auto& comp : o->Components()) {
            if (comp->IsRemoved()) continue;
            if (auto* c = dynamic_cast<Collider*>(comp.get())) {
                if (c->entry_) moved.push_back(c->entry_);
            } else if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->entry_) {
                moved_bodies.push_back(rb->entry_);
            }
        }
    }
    std::sort(moved.begin(), moved.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });
    for (ColliderEntry* ep : moved) {
        ColliderEntry& e = *ep;
        if (e.body) moved_bodies.push_back(e.body);
        if (Collider* c = e.collider.Get(); c && !e.dirty && WantedBody(*c) != e.body) {
            // Moved into or out of a body's subtree: attached anew at the next topology pass.
            e.dirty = true;
            QueueDirty(*c);
        }
        if (!e.object) continue;
        Collider* c = e.collider.Get();
        if (!c) continue;
        const Transform& t = c->GetTransform();
        if (t.ChangeStamp() == e.stamp) continue;
        NoteColliderChange(*c);
        ++scenery_stamp_;
        if (!e.follows_body) e.moved_step = step_count_;
        if (t.LossyScale() != e.scale || !e.moving) {
            // Re-added as a moving (kinematic) object, with its shape at the new scale.
            impl_->WakeAround(*e.object);
            impl_->world.removeCollisionObject(e.object.get());
            e.object.reset();
            e.shape.reset();
            e.moving = true;
            e.follows_body = c->AttachedRigidbody() != nullptr;
            if (!e.follows_body && e.moved_slot < 0) {
                e.moved_slot = static_cast<int>(moved_statics_.size());
                moved_statics_.push_back(&e);
            }
            AttachStandalone(e);
            continue;
        }
        e.object->setWorldTransform(MakeTransform(c->WorldCenter(), t.Rotation()));
        impl_->world.updateSingleAabb(e.object.get());
        e.stamp = t.ChangeStamp();
    }
    if (full_walks_) {
        moved_bodies.clear();
        for (auto& up : impl_->bodies) moved_bodies.push_back(up.get());
    }
    SortByOrder(moved_bodies);
    for (BodyEntry* bp : moved_bodies) {
        BodyEntry& b = *bp;
        Rigidbody* rb = b.rigidbody.Get();
        if (!rb || !b.body) continue;
        const Transform& t = rb->GetTransform();
        SyncChildPlacements(b);
        if (t.ChangeStamp() == b.stamp) continue;
        // Moved by code, not by the simulation.
        ++scenery_stamp_;
        if (rb->can_sleep && !rb->is_kinematic) b.body->activate(true);
        btTransform tr = MakeTransform(t.Position(), t.Rotation());
        b.body->setWorldTransform(tr);
        b.body->setInterpolationWorldTransform(tr);
        impl_->world.updateSingleAabb(b.body.get());
        b.stamp = t.ChangeStamp();
        // Written back after the next step even if it sleeps through it.
        placed_bodies_.emplace_back(rb);
    }
    synced_stamp_ = Transform::GlobalChangeStamp();
}

void PhysicsWorld::SyncChildPlacements(BodyEntry& b) {
    Rigidbody* rb = b.rigidbody.Get();
    if (!rb || !b.compound) return;
    const Transform& bt = rb->GetTransform();
    Quat inv = glm::inverse(bt.Rotation());
    Vec3 origin = bt.Position();
    int shapes = b.compound->getNumChildShapes();
    for (int i = 0; i < shapes && i < static_cast<int>(b.children.size()); ++i) {
        ColliderEntry* e = b.children[i];
        Collider* c = e->collider.Get();
        if (!c) continue;
        // Children of a body moved on their own (an animated part) carry their shape along.
        Vec3 lp = inv * (c->WorldCenter() - origin);
        Quat lr = glm::normalize(inv * c->GetTransform().Rotation());
        if (glm::length(lp - e->local_position) < 1e-4f && Math::Angle(lr, e->local_rotation) < 0.01f &&
            c->GetTransform().LossyScale() == e->scale)
            continue;
        if (b.direct_shape || c->GetTransform().LossyScale() != e->scale) {
            b.dirty = true;
            topology_dirty_ = true;
            return;
        }
        e->local_position = lp;
        e->local_rotation = lr;
        ++scenery_stamp_;
        if (rb->can_sleep && !rb->is_kinematic) b.body->activate(true);
        b.compound->updateChildTransform(i, MakeTransform(lp, lr), true);
    }
}

// Visits the bodies Bullet kept awake through the step and those placed by code since the
// last write: a sleeping body's placement is what was written when it last moved.
void PhysicsWorld::WriteBack() {
    std::vector<BodyEntry*> visit;
    if (full_walks_) {
        for (auto& up : impl_->bodies) visit.push_back(up.get());
    } else {
        for (btRigidBody* body : impl_->world.AwakeBodies())
            if (body->getUserIndex() == kBodyTag) visit.push_back(static_cast<BodyEntry*>(body->getUserPointer()));
        for (const Ref<Rigidbody>& r : placed_bodies_)
            if (Rigidbody* rb = r.Get(); rb && rb->entry_) visit.push_back(rb->entry_);
        SortByOrder(visit);
    }
    placed_bodies_.clear();
    for (BodyEntry* bp : visit) {
        BodyEntry& b = *bp;
        Rigidbody* rb = b.rigidbody.Get();
        if (!rb || !b.body || rb->is_kinematic) continue;
        const btTransform& tr = b.body->getWorldTransform();
        Transform& t = rb->GetTransform();
        const Vec3 pos = ToVec3(tr.getOrigin());
        const Quat rot = ToQuat(tr.getRotation());
        // A body the step left where it was (at rest, asleep) marks nothing changed below it.
        if (t.ChangeStamp() != b.stamp || !b.written || pos != b.written_position || rot != b.written_rotation) {
            t.SetPositionAndRotation(pos, rot);
            b.stamp = t.ChangeStamp();
            b.written = true;
            b.written_position = pos;
            b.written_rotation = rot;
            // The step moved it: its box follows now, so queries before the next step see it.
            impl_->world.updateSingleAabb(b.body.get());
        }
        rb->velocity_ = ToVec3(b.body->getLinearVelocity());
    }
}

void PhysicsWorld::RestMovedStatics() {
    std::vector<ColliderEntry*> rested;
    for (ColliderEntry* e : moved_statics_)
        if (step_count_ - e->moved_step >= kRestSteps) rested.push_back(e);
    std::sort(rested.begin(), rested.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });
    for (ColliderEntry* e : rested) {
        ForgetMovedStatic(*e);
        if (!e->object) continue;
        // Static again: re-added asleep among the statics (contacts with moving things go on).
        impl_->world.removeCollisionObject(e->object.get());
        e->object.reset();
        e->shape.reset();
        e->moving = false;
        AttachStandalone(*e);
    }
}

void PhysicsWorld::FixedStep(float dt) {
    ++step_count_;
    Sync();
    if (dt > 0.f) impl_->world.stepSimulation(dt, 0, dt);
    WriteBack();
    SyncTransforms();
    ReportContacts();
    if (!moved_statics_.empty()) RestMovedStatics();
}

void PhysicsWorld::ReportContacts() {
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>>& now = impl_->touching_now;
    now.clear();
    btDispatcher& d = impl_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            ColliderEntry* a = ResolveEntry(m->getBody0(), pt.m_index0);
            ColliderEntry* b = ResolveEntry(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            // The earlier registered first, so a pair reads the same on every heap.
            now.push_back(a->order < b->order ? std::make_pair(a, b) : std::make_pair(b, a));
        }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // Bodies resting on the ground keep the same pairs step after step: nothing began, and the
    // set of touching pairs is left as it is.
    if (now.size() == touching_.size() && std::equal(now.begin(), now.end(), touching_.begin())) return;
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> began;
    for (auto& p : now) {
        if (std::binary_search(touching_.begin(), touching_.end(), p)) continue;
        Collider* a = p.first->collider.Get();
        Collider* b = p.second->collider.Get();
        if (!a || !b) continue;
        // Parts of one body (a character's own trigger and capsule) never touch each other.
        Rigidbody* ra = a->AttachedRigidbody();
        if (ra && ra == b->AttachedRigidbody()) continue;
        began.push_back(p);
    }
    // Handlers run in registration order, not in the order of the entries' addresses, so that a
    // seeded run repeats whatever the allocator does.
    std::sort(began.begin(), began.end(), [](const auto& x, const auto& y) {
        return x.first->order != y.first->order ? x.first->order < y.first->order
                                                : x.second->order < y.second->order;
    });
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> fresh;
    fresh.reserve(began.size());
    for (auto& [a, b] : began) fresh.emplace_back(a->collider, b->collider);
    touching_.swap(now);
    // Handlers may destroy colliders or whole objects; everything goes through handles.
    auto send = [](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* c = self.Get();
        if (!c) return;
        std::vector<Ref<Component>> targets;
        for (auto& comp : c->GetSceneObject().Components()) targets.emplace_back(comp.get());
        for (auto& t : targets) {
            Collider* o = other.Get();
            if (!o) return;
            if (Component* comp = t.Get()) comp->NotifyContact(*o);
        }
    };
    for (auto& [a, b] : fresh) {
        send(a, b);
        send(b, a);
    }
}

// Queries

bool PhysicsWorld::Accept(const Collider* c, const QueryFilter& f) const {
    if (!c || !c->IsActiveAndEnabled()) return false;
    if (!(f.layer_mask & LayerBit(c->Layer()))) return false;
    if (c->is_trigger && f.triggers == QueryTriggers::Ignore) return false;
    if (f.ignore) {
        const Transform& t = c->GetTransform();
        if (&t.GetSceneObject() == f.ignore || t.IsChildOf(&f.ignore->GetTransform())) return false;
    }
    return true;
}

// A ray's results under one filter: what it accepts, the object it ignores, and the ray's
// origin (a collider holding the origin is not hit).
struct PhysicsWorld::RayCollector : btCollisionWorld::RayResultCallback {
    std::function<bool(const Collider*)> accept;
    const SceneObject* ignore = nullptr;  // the filter's, for refusing a whole body at once
    Vec3 from{0.f};
    bool all = false;
    // Nearest hit per collider entry: fraction and world normal.
    std::map<ColliderEntry*, std::pair<float, Vec3>> hits;
    ColliderEntry* best = nullptr;
    float best_fraction = 2.f;
    Vec3 best_normal{0.f};

    RayCollector(const PhysicsWorld& world, const QueryFilter& filter, const Vec3& origin)
        : accept([&world, &filter](const Collider* c) { return world.Accept(c, filter); }),
          ignore(filter.ignore),
          from(origin) {
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Objects the filter refuses whole (the caster's own colliders, other layers, triggers) are
    // left out before Bullet intersects the ray with their shapes.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o) return true;
        if (o->getUserIndex() == kColliderTag) {
            const auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
            const Collider* c = e ? e->collider.Get() : nullptr;
            return c && accept(c);
        }
        if (o->getUserIndex() == kBodyTag) {
            const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
            if (!b) return true;
            // A body's colliders are all on its object or below it: the caster's own body is
            // refused without a look at each.
            if (ignore)
                if (const Rigidbody* rb = b->rigidbody.Get()) {
                    const Transform& t = rb->GetTransform();
                    if (&t.GetSceneObject() == ignore || t.IsChildOf(&ignore->GetTransform())) return false;
                }
            for (const ColliderEntry* e : b->children)
                if (const Collider* c = e ? e->collider.Get() : nullptr; c && accept(c)) return true;
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = ResolveEntry(r.m_collisionObject, index);
        Collider* c = e ? e->collider.Get() : nullptr;
        if (!c || !accept(c) || c->ContainsPoint(from)) return m_closestHitFraction;
        Vec3 n = normal_in_world
                     ? ToVec3(r.m_hitNormalLocal)
                     : ToVec3(r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        n = Math::Normalized(n);
        float f = r.m_hitFraction;
        if (all) {
            auto it = hits.find(e);
            if (it == hits.end() || f < it->second.first) hits[e] = {f, n};
            return m_closestHitFraction;
        }
        if (f < best_fraction) {
            best_fraction = f;
            best = e;
            best_normal = n;
            m_closestHitFraction = f;
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }
};

namespace {

// Exact ray tests for boxes and spheres, which Bullet would run through its general convex
// cast (the largest share of the cost of a short ray). False when the shape is of another kind
// or the ray starts inside it: Bullet answers those. Otherwise `hit` says whether the segment
// from -> to meets the shape, at `fraction` of its length, with the world `normal` there.
bool RayPrimitive(const btCollisionShape& shape, const btTransform& t, const btVector3& from, const btVector3& to,
                  bool& hit, btScalar& fraction, btVector3& normal) {
    hit = false;
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        const btVector3 d = to - from, m = from - t.getOrigin();
        const btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - r * r;
        if (c <= 0 || a <= 0) return false;
        if (b > 0) return true;  // starts outside, heading away
        const btScalar disc = b * b - a * c;
        if (disc < 0) return true;
        const btScalar f = (-b - std::sqrt(disc)) / a;
        if (f > 1) return true;
        hit = true;
        fraction = std::max<btScalar>(f, 0);
        normal = (from + d * fraction - t.getOrigin()).normalized();
        return true;
    }
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btTransform inv = t.inverse();
        const btVector3 a = inv * from, d = inv * to - a;
        if (std::fabs(a.x()) <= h.x() && std::fabs(a.y()) <= h.y() && std::fabs(a.z()) <= h.z()) return false;
        btScalar lo = 0, hi = 1;
        int axis = -1;
        btScalar side = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < btScalar(1e-12)) {
                if (a[i] < -h[i] || a[i] > h[i]) return true;
                continue;
            }
            btScalar t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
            // Heading along +axis the ray enters through the -h face, and the other way round.
            const btScalar s = d[i] > 0 ? -1 : 1;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > lo) {
                lo = t1;
                axis = i;
                side = s;
            }
            hi = std::min(hi, t2);
            if (lo > hi) return true;
        }
        if (axis < 0) return false;
        btVector3 n(0, 0, 0);
        n[axis] = side;
        hit = true;
        fraction = lo;
        normal = t.getBasis() * n;
        return true;
    }
    return false;
}

// Walks the broadphase as Bullet's own ray test does, answering boxes and spheres (alone or as
// parts of a body) exactly and everything else through Bullet.
struct PrimitiveRay : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform from_t, to_t;
    btCollisionWorld::RayResultCallback& result;

    PrimitiveRay(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), result(r) {
        from_t.setIdentity();
        from_t.setOrigin(from);
        to_t.setIdentity();
        to_t.setOrigin(to);
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!o || !result.needsCollision(o->getBroadphaseHandle())) return true;
        Test(*o);
        return true;
    }

    // The ray against one object the filter lets through.
    void Test(btCollisionObject& o) {
        if (!Primitives(o))
            btCollisionWorld::rayTestSingle(from_t, to_t, &o, o.getCollisionShape(), o.getWorldTransform(), result);
    }

    // False (nothing reported) when some shape of o needs Bullet's test.
    bool Primitives(const btCollisionObject& o) {
        const btCollisionShape* shape = o.getCollisionShape();
        if (!shape) return false;
        bool hit = false;
        btScalar f = 0;
        btVector3 n;
        if (!shape->isCompound()) {
            if (!RayPrimitive(*shape, o.getWorldTransform(), from, to, hit, f, n)) return false;
            if (hit && f < result.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(&o, nullptr, n, f);
                result.addSingleResult(r, true);
            }
            return true;
        }
        const auto& compound = static_cast<const btCompoundShape&>(*shape);
        const int count = compound.getNumChildShapes();
        if (count > 4) return false;
        struct Found {
            bool hit;
            btScalar f;
            btVector3 n;
        } found[4];
        for (int i = 0; i < count; ++i) {
            const btTransform child = o.getWorldTransform() * compound.getChildTransform(i);
            if (!RayPrimitive(*compound.getChildShape(i), child, from, to, found[i].hit, found[i].f, found[i].n))
                return false;
        }
        for (int i = 0; i < count; ++i) {
            if (!found[i].hit || found[i].f >= result.m_closestHitFraction) continue;
            btCollisionWorld::LocalShapeInfo info;
            info.m_shapePart = -1;
            info.m_triangleIndex = i;
            btCollisionWorld::LocalRayResult r(&o, &info, found[i].n, found[i].f);
            result.addSingleResult(r, true);
        }
        return true;
    }
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float QueryLength(float max_distance) {
    if (!(max_distance > 0.f)) return 0.f;
    return std::min(max_distance, 1e5f);
}

// The unit direction of a ray, or zero for a ray that meets nothing (an origin or a direction
// that is not finite, or no direction at all).
Vec3 RayDirection(const Vec3& origin, const Vec3& direction) {
    if (!Finite(origin) || !Finite(direction)) return Vec3(0.f);
    return Math::Normalized(direction);
}

// A hit `fraction` of the way along a ray of `len` from `origin` in the unit direction `dir`.
RaycastHit MakeHit(ColliderEntry& e, float fraction, const Vec3& normal, const Vec3& origin, const Vec3& dir,
                   float len) {
    RaycastHit h;
    h.collider = e.collider;
    h.distance = fraction * len;
    h.point = origin + dir * h.distance;
    h.normal = normal;
    return h;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit& hit,
                           const QueryFilter& filter) {
    const Vec3 dir = RayDirection(origin, direction);
    float len = QueryLength(max_distance);
    if (dir == Vec3(0.f) || len <= 0.f) return false;
    Sync();
    RayCollector cb(*this, filter, origin);
    PrimitiveRay ray(ToBt(origin), ToBt(origin + dir * len), cb);
    impl_->broadphase.rayTest(ray.from, ray.to, ray);
    if (!cb.best) return false;
    hit = MakeHit(*cb.best, cb.best_fraction, cb.best_normal, origin, dir, len);
    return true;
}

namespace {

struct CandidateCollector : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>& out;
    explicit CandidateCollector(std::vector<btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject)) out.push_back(o);
        return true;
    }
};

}  // namespace

void PhysicsWorld::RaycastMany(const RayQuery* rays, size_t count, float max_distance, RaycastHit* hits, bool* found,
                               const QueryFilter& filter) {
    constexpr size_t kBatch = 8;
    for (size_t i = 0; i < count; ++i) found[i] = false;
    const float len = QueryLength(max_distance);
    if (count > kBatch || len <= 0.f) {
        for (size_t i = 0; i < count; ++i)
            found[i] = Raycast(rays[i].origin, rays[i].direction, max_distance, hits[i], filter);
        return;
    }
    // Each ray's unit direction, zero for one that hits nothing; the box around them all.
    Vec3 dirs[kBatch];
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        dirs[i] = RayDirection(rays[i].origin, rays[i].direction);
        if (dirs[i] == Vec3(0.f)) continue;
        any = true;
        const Vec3 to = rays[i].origin + dirs[i] * len;
        lo = glm::min(lo, glm::min(rays[i].origin, to));
        hi = glm::max(hi, glm::max(rays[i].origin, to));
    }
    if (!any) return;
    Sync();
    // What any ray can meet lies in the box around them all: one walk of the broadphase finds
    // it, and the filter is asked once per object rather than once per ray.
    std::vector<btCollisionObject*>& candidates = impl_->ray_candidates;
    candidates.clear();
    CandidateCollector collect(candidates);
    impl_->broadphase.aabbTest(ToBt(lo), ToBt(hi), collect);
    const RayCollector cb(*this, filter, Vec3(0.f));
    size_t kept = 0;
    for (btCollisionObject* o : candidates)
        if (cb.needsCollision(o->getBroadphaseHandle())) candidates[kept++] = o;
    candidates.resize(kept);
    for (size_t i = 0; i < count; ++i) {
        if (dirs[i] == Vec3(0.f) || candidates.empty()) continue;
        RayCollector one(*this, filter, rays[i].origin);
        PrimitiveRay ray(ToBt(rays[i].origin), ToBt(rays[i].origin + dirs[i] * len), one);
        for (btCollisionObject* o : candidates) {
            if (one.m_closestHitFraction == btScalar(0)) break;
            ray.Test(*o);
        }
        if (!one.best) continue;
        hits[i] = MakeHit(*one.best, one.best_fraction, one.best_normal, rays[i].origin, dirs[i], len);
        found[i] = true;
    }
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float max_distance, const QueryFilter& filter) {
    std::vector<RaycastHit> out;
    const Vec3 dir = RayDirection(origin, direction);
    float len = QueryLength(max_distance);
    if (dir == Vec3(0.f) || len <= 0.f) return out;
    Sync();
    RayCollector cb(*this, filter, origin);
    cb.all = true;
    PrimitiveRay ray(ToBt(origin), ToBt(origin + dir * len), cb);
    impl_->broadphase.rayTest(ray.from, ray.to, ray);
    for (auto& [e, fn] : cb.hits) out.push_back(MakeHit(*e, fn.first, fn.second, origin, dir, len));
    std::sort(out.begin(), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

namespace {

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::function<bool(const Collider*)> accept;
    std::vector<ColliderEntry*> found;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 1e-3f) return 0;
        bool first_is_probe = w0->getCollisionObject() == probe;
        const btCollisionObject* other = first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderEntry* e = ResolveEntry(other, first_is_probe ? index1 : index0);
        Collider* c = e ? e->collider.Get() : nullptr;
        if (c && accept(c) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        return 0;
    }
};

}  // namespace

static std::vector<Collider*> RunOverlap(btDiscreteDynamicsWorld& world, btCollisionShape& shape,
                                         const Vec3& center, std::function<bool(const Collider*)> accept) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector cb;
    cb.probe = &probe;
    cb.accept = std::move(accept);
    world.contactTest(&probe, cb);
    std::vector<Collider*> out;
    for (ColliderEntry* e : cb.found)
        if (Collider* c = e->collider.Get()) out.push_back(c);
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& half_extents,
                                                const QueryFilter& filter) {
    Vec3 h = glm::abs(half_extents);
    if (!Finite(center) || !Finite(h) || !(h.x > 0.f && h.y > 0.f && h.z > 0.f)) return {};
    Sync();
    btBoxShape shape(ToBt(h));
    shape.setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.2f));
    return RunOverlap(impl_->world, shape, center, [&](const Collider* c) { return Accept(c, filter); });
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   const QueryFilter& filter) {
    if (!Finite(center) || !(radius > 0.f) || !std::isfinite(radius)) return {};
    Sync();
    btSphereShape shape(radius);
    return RunOverlap(impl_->world, shape, center, [&](const Collider* c) { return Accept(c, filter); });
}

}  // namespace Tarnwick
