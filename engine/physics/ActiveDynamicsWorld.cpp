/*
 * Keeps a list of the collision objects that are not both static and asleep, and runs Bullet's
 * per-step walks over that list alone. Adding an object sorts it into the list or leaves it out,
 * and removing it takes it off again; the object's user index 3 holds its slot, so nothing else
 * may write that index. The walks go through a copy sorted by Bullet's array index, rebuilt when
 * objects came or went. With full walks on, the narrowed walks hand over to Bullet's own.
 */
#include "engine/physics/ActiveDynamicsWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace Tarnwick {
namespace {

// Asked only when an object is added, so a later change of flags or activation does not move it on
// or off the list.
bool Untouched(const btCollisionObject& o) {
    return o.isStaticObject() && o.getActivationState() == ISLAND_SLEEPING;
}

}  // namespace

void ActiveDynamicsWorld::Track(btCollisionObject* o) {
    if (Untouched(*o)) {
        // What Bullet's island pass leaves on a static object after its first step.
        o->setUserIndex3(-1);
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(btScalar(1.));
        return;
    }
    // The size before the push is the slot the object is about to take.
    o->setUserIndex3(static_cast<int>(walked_.size()));
    walked_.push_back(o);
    order_dirty_ = true;
}

void ActiveDynamicsWorld::Untrack(btCollisionObject* o) {
    // Bullet fills the hole in its array with its last object: the order changes.
    order_dirty_ = true;
    const int slot = o->getUserIndex3();
    // An object left out holds -1 here. Comparing the pointer as well keeps a stale index from
    // removing some other object.
    if (slot < 0 || static_cast<size_t>(slot) >= walked_.size() || walked_[slot] != o) return;
    // The last object fills the hole: taking A out of {A, B, C} gives {C, B}, with C's index now
    // 0. When o is itself the last, these lines write it onto its own place, so its index may be
    // set to -1 only afterwards.
    walked_[slot] = walked_.back();
    walked_[slot]->setUserIndex3(slot);
    walked_.pop_back();
    o->setUserIndex3(-1);
}

void ActiveDynamicsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    Track(o);
}

void ActiveDynamicsWorld::removeCollisionObject(btCollisionObject* o) {
    Untrack(o);
    btDiscreteDynamicsWorld::removeCollisionObject(o);
}

// Bullet removes a body past the virtual removeCollisionObject: both untrack (the second finds
// nothing to do).
void ActiveDynamicsWorld::removeRigidBody(btRigidBody* body) {
    Untrack(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
    // awake_ is refilled only by a step, so without this AwakeBodies() would go on listing a
    // removed body until the next one.
    awake_.erase(std::remove(awake_.begin(), awake_.end(), body), awake_.end());
}

const std::vector<btCollisionObject*>& ActiveDynamicsWorld::InWorldOrder() {
    if (order_dirty_) {
        // Sorts a copy, since sorting walked_ itself would break the slots stored in the objects.
        // However many objects came or went since the last walk, they cost one sort.
        ordered_ = walked_;
        std::sort(ordered_.begin(), ordered_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
        order_dirty_ = false;
    }
    return ordered_;
}

void ActiveDynamicsWorld::saveKinematicState(btScalar time_step) {
    if (full_walks_) return btDiscreteDynamicsWorld::saveKinematicState(time_step);
    for (btCollisionObject* o : InWorldOrder()) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(time_step);
    }
}

void ActiveDynamicsWorld::updateAabbs() {
    // Forcing all boxes includes those of sleeping static objects, which are not in the list, so
    // Bullet's own walk has to do it.
    if (full_walks_ || m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
    for (btCollisionObject* o : InWorldOrder())
        if (o->isActive()) updateSingleAabb(o);
}

// Bullet's island numbering (btSimulationIslandManager::updateActivationState and
// storeIslandActivationState around the merges of btDiscreteDynamicsWorld) over the walked
// objects: a static sleeping object keeps the values that pass would write on it every step.
void ActiveDynamicsWorld::calculateSimulationIslands() {
    if (full_walks_) return btDiscreteDynamicsWorld::calculateSimulationIslands();
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    const std::vector<btCollisionObject*>& objects = InWorldOrder();
    int index = 0;
    for (btCollisionObject* o : objects) {
        // Dynamic objects get tags without gaps, to serve as union-find elements: dynamic,
        // kinematic, dynamic gives 0, none, 1.
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1.));
    }
    islands.initUnionFind(index);
    islands.findUnions(getDispatcher(), this);
    btUnionFind& find = islands.getUnionFind();
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        const btCollisionObject* a = m_predictiveManifolds[i]->getBody0();
        const btCollisionObject* b = m_predictiveManifolds[i]->getBody1();
        // Islands join only through two dynamic objects; otherwise everything resting on one floor
        // would be a single island.
        if (a && !a->isStaticOrKinematicObject() && b && !b->isStaticOrKinematicObject())
            find.unite(a->getIslandTag(), b->getIslandTag());
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
        btTypedConstraint* c = m_constraints[i];
        if (!c->isEnabled()) continue;
        const btRigidBody& a = c->getRigidBodyA();
        const btRigidBody& b = c->getRigidBodyB();
        if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
            find.unite(a.getIslandTag(), b.getIslandTag());
    }
    // Counts again in the same order as the first walk, so index meets each object at the element
    // it was given there.
    index = 0;
    for (btCollisionObject* o : objects) {
        if (!o->isStaticOrKinematicObject()) {
            o->setIslandTag(find.find(index));
            // Bullet's island builder reads m_sz as the object's place in the world array, not in
            // this shorter list. With a static object at 0 and dynamic ones at 1 and 2, elements 0
            // and 1 hold 1 and 2.
            find.getElement(index).m_sz = o->getWorldArrayIndex();
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

void ActiveDynamicsWorld::updateActivationState(btScalar time_step) {
    // Bullet settles who sleeps first, so the list below shows the states after this step.
    btDiscreteDynamicsWorld::updateActivationState(time_step);
    awake_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (btRigidBody* body = m_nonStaticRigidBodies[i]; body && body->isActive()) awake_.push_back(body);
}

}  // namespace Tarnwick
