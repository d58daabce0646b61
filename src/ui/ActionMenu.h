#pragma once
#include <functional>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "ui/ActionSelectorButton.h"

namespace Tarnwick {

class PlayerCharacter;
class SAction;

// What the world and item action menus share: their buttons, one per action that can be done
// now, and their life: hidden (object off), visible, or closing for a second after Hide while
// the "Hide" animation plays. A right click in the world closes the menu.
class ActionMenu : public Component {
public:
    static void Describe(Fields<ActionMenu>& f) { f.Field("buttons", &ActionMenu::buttons); }

    static constexpr float kAfterHideSeconds = 1.f;

    std::vector<Ref<ActionSelectorButton>> buttons;
    bool visible = false;
    Ref<PlayerCharacter> character;

    // Not visible, character forgotten; the object goes off a second later unless shown again.
    void Hide();
    void AfterHide();
    void OnMouseClick(const Vec3& pos) { Hide(); }
    bool IsVisible() const { return visible; }
    // The buttons showing an action now, in order.
    int ShownButtons() const;
    // A button chose an action.
    virtual void OnClickAction(const SAction* action) = 0;

protected:
    // Creation: starts hidden and hears its buttons.
    void OnCreate() override;
    // Start: a right click in the world hides the menu.
    void Start() override;
    // Hide's step for what the menu stands on (the world menu forgets its object).
    virtual void ForgetTarget() {}
    // Opening: the animation from its start, taps taken.
    void PlayOpening();
    // One button per action of the list that `can_do` accepts, in order, up to the buttons.
    void FillButtons(const std::vector<const SAction*>& actions,
                     const std::function<bool(const SAction*)>& can_do);
};

}  // namespace Tarnwick
