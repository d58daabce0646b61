#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// Scene content: says whether the static solid colliders of its object and the object's
// descendants carve the navigation mesh.
//
// Without this component every static solid collider carves: one that appears after the
// scene-start build (a construction spawned or finished, its colliders turned solid) is cut
// into the mesh at the end of the frame, widened by the agent radius, and uncarved when it is
// disabled or destroyed. Trigger colliders (a construction ghost) never carve.
// With `carve` off (plants, dig spots) the colliders take no part in the mesh at all, neither
// in the build nor afterwards. SetCarve switches at run time; a disabled component has no say.
class NavMeshObstacle : public Component {
public:
    static void Describe(Fields<NavMeshObstacle>& f) { f.Field("carve", &NavMeshObstacle::carve); }
    bool carve = true;

    void SetCarve(bool on);
    // True when colliders under this component carve (it is off only while active, enabled
    // and with carve off).
    bool Carves() const { return carve || !IsActiveAndEnabled(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Asks the physics world to report the colliders below as changed.
    void MarkColliders();
};

}  // namespace Tarnwick
