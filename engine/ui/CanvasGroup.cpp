/*
 * Combines the canvas groups on an object and its ancestors by climbing the parents anew on each
 * query, multiplying alpha and and-ing the switches, with nothing cached in between.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Tarnwick {
namespace {
// Visits the enabled groups from the object up, stopping after one that ignores its parents.
template <typename F>
void ForGroups(SceneObject& object, F&& f) {
    for (Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        std::vector<CanvasGroup*> groups;
        t->GetSceneObject().GetComponents<CanvasGroup>(groups);
        bool stop = false;
        for (CanvasGroup* g : groups) {
            if (!g->Enabled()) continue;
            f(*g);
            stop = stop || g->ignore_parent_groups;
        }
        // Tested once the whole object is done, so groups sharing it with one that ignores its
        // parents still count.
        if (stop) return;
    }
}
}  // namespace

void CanvasGroup::OnCreate() {
    // The canvas walk finds groups through these parts, while the queries here search the
    // components.
    RectTransform::On(GetSceneObject()).AddPart(this, RectTransform::kGroupPart, this);
}

float CanvasGroup::AlphaOf(SceneObject& object) {
    float a = 1.f;
    ForGroups(object, [&](CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::InteractableAt(SceneObject& object) {
    bool on = true;
    ForGroups(object, [&](CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(SceneObject& object) {
    bool on = true;
    ForGroups(object, [&](CanvasGroup& g) { on = on && g.blocks_raycasts; });
    return on;
}

}  // namespace Tarnwick
