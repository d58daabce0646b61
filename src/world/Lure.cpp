/*
 * Keeps the list of lures and finds the nearest one to a point, judged by each lure's own reach or
 * by the caller's range.
 */
#include "world/Lure.h"

#include "engine/core/Scene.h"
#include "world/NearestObject.h"
#include "world/Selectable.h"

namespace Tarnwick {

void Lure::OnCreate() {
    lure_list_.Add(this);
    selectable = GetComponent<Selectable>();
}

void Lure::OnRemove() {
    lure_list_.Remove(this);
}

Lure* Lure::GetNearestInRange(const Vec3& pos) {
    Lure* best = nullptr;
    float best_dist = 999.f;
    for (Lure* lure : lure_list_.Items()) {
        const float d = Math::Distance(lure->GetTransform().Position(), pos);
        // A lure 4 away with range 3 is skipped, so one 8 away with range 10 wins.
        if (d < lure->range && d < best_dist) {
            best_dist = d;
            best = lure;
        }
    }
    return best;
}

Lure* Lure::GetNearest(const Vec3& pos, float range) {
    return NearestObject(lure_list_.Items(), pos, range, [](Lure* l) { return l; });
}

void Lure::Kill() {
    if (Selectable* s = selectable.Get()) {
        s->Destroy(0.f);
    } else {
        // Without a selectable there are no onDestroy handlers to run, so the scene removes the
        // object directly.
        GetScene().Destroy(&GetSceneObject());
    }
}

}  // namespace Tarnwick
