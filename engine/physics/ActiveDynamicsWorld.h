#pragma once
// Bullet's dynamics world with its per-step walks over every collision object narrowed to the
// objects that can take part: only the physics sources include this.
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace Tarnwick {

// Bullet walks every collision object several times a step (saving kinematic state, refreshing
// bounding boxes, numbering simulation islands), although a static object that sleeps takes no
// part in any of them. This world keeps the other objects (bodies, kinematic objects, anything
// added awake) in a list of its own and runs those walks over it in Bullet's order, so a world
// of thousands of resting colliders costs a step what its moving things cost, with the same
// results to the bit.
//
// What it relies on: an object added static and asleep (CF_STATIC_OBJECT, ISLAND_SLEEPING) stays
// so until it is removed, as Bullet itself never wakes a static object; the owner re-adds an
// object whose flags or activation it changes that way.
class ActiveDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Bullet's addRigidBody adds through addCollisionObject.
    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void removeRigidBody(btRigidBody* body) override;

    // Every step walks every object, as Bullet does (for comparing the two).
    void SetFullWalks(bool on) { full_walks_ = on; }
    // Objects the steps walk.
    size_t WalkedCount() const { return walked_.size(); }
    // Bodies awake at the end of the last step (dynamic and kinematic), in no set order.
    const std::vector<btRigidBody*>& AwakeBodies() const { return awake_; }

    void updateAabbs() override;

protected:
    void saveKinematicState(btScalar time_step) override;
    void calculateSimulationIslands() override;
    void updateActivationState(btScalar time_step) override;

private:
    void Track(btCollisionObject* o);
    void Untrack(btCollisionObject* o);
    // The walked objects in the order of Bullet's own array.
    const std::vector<btCollisionObject*>& InWorldOrder();

    bool full_walks_ = false;
    bool order_dirty_ = false;
    std::vector<btCollisionObject*> walked_;  // place of each in getUserIndex3() (-1: not walked)
    std::vector<btCollisionObject*> ordered_;
    std::vector<btRigidBody*> awake_;
};

}  // namespace Tarnwick
