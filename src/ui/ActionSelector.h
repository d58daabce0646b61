#pragma once
#include "engine/content/Fields.h"
#include "engine/core/MathUtil.h"
#include "ui/ActionMenu.h"

namespace Tarnwick {

class PlayerCharacter;
class SAction;
class Selectable;

// The world action menu: stands where an object was clicked, turns to face the camera and
// lists the object's actions that can be done now. It closes when an action is chosen, on a
// right click in the world, when the character walks past 1.2 x the object's use range from
// the clicked point, or when the object is gone.
class ActionSelector : public ActionMenu {
public:
    static void Describe(Fields<ActionSelector>& f) { f.Base<ActionMenu>(); }

    Ref<Selectable> select;
    Vec3 interact_pos{0.f};

    static ActionSelector* Get() { return instance_.Get(); }

    void Show(PlayerCharacter* who, Selectable* target, const Vec3& pos);
    void RefreshPanel();
    void OnClickAction(const SAction* action) override;
    Selectable* GetSelectable() const { return select.Get(); }

protected:
    void OnCreate() override;
    void Update() override;
    void ForgetTarget() override { select.Reset(); }

private:
    static inline Ref<ActionSelector> instance_;
};

}  // namespace Tarnwick
