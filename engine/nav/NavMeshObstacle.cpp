/*
 * Tells the physics world of the colliders below this component whenever their say over carving
 * may have changed: when the flag is switched, or the component enabled or disabled.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Tarnwick {

void NavMeshObstacle::SetCarve(bool on) {
    if (carve == on) return;
    // Set before marking, so that Carves() already answers with the new value.
    carve = on;
    MarkColliders();
}

void NavMeshObstacle::OnEnable() {
    MarkColliders();
}

void NavMeshObstacle::OnDisable() {
    MarkColliders();
}

void NavMeshObstacle::MarkColliders() {
    PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>();
    if (!physics) return;
    std::vector<Collider*> colliders;
    GetSceneObject().GetComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders) physics->NoteColliderChange(*c);
}

}  // namespace Tarnwick
