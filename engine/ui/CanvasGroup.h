#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class SceneObject;

// Opacity and input switches for a whole subtree: alpha multiplies every graphic below,
// `interactable` false makes buttons below inert, `blocks_raycasts` false lets the pointer
// through to whatever lies beneath.
class CanvasGroup : public Component {
public:
    static void Describe(Fields<CanvasGroup>& f) {
        f.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocks_raycasts", &CanvasGroup::blocks_raycasts)
            .Field("ignore_parent_groups", &CanvasGroup::ignore_parent_groups);
    }

    float alpha = 1.f;
    bool interactable = true;
    bool blocks_raycasts = true;
    bool ignore_parent_groups = false;

    // Combined effect of the enabled groups on an object and its ancestors.
    static float AlphaOf(SceneObject& object);
    static bool InteractableAt(SceneObject& object);
    static bool BlocksRaycastsAt(SceneObject& object);

protected:
    // Creation: registers with the object's rectangle (adding one when missing).
    void OnCreate() override;
};

}  // namespace Tarnwick
