#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "ui/ActionSelectorButton.h"

namespace Tarnwick {

class PlayerCharacter;
class SAction;
class Selectable;

// The world action menu: stands where an object was clicked, turns to face the camera and
// lists the object's actions that can be done now. It closes when an action is chosen, on a
// right click in the world, when the character walks past 1.2 x the object's use range from
// the clicked point, or when the object is gone.
class ActionSelector : public Component {
public:
    static void Describe(Fields<ActionSelector>& f) { f.Field("buttons", &ActionSelector::buttons); }

    static constexpr float kAfterHideSeconds = 1.f;

    std::vector<Ref<ActionSelectorButton>> buttons;
    bool visible = false;
    Ref<PlayerCharacter> character;
    Ref<Selectable> select;
    Vec3 interact_pos{0.f};

    static ActionSelector* Get() { return instance_.Get(); }

    void Show(PlayerCharacter* who, Selectable* target, const Vec3& pos);
    void Hide();
    void RefreshPanel();
    void OnClickAction(const SAction* action);
    void OnMouseClick(const Vec3& pos) { Hide(); }
    Selectable* GetSelectable() const { return select.Get(); }
    bool IsVisible() const { return visible; }
    void AfterHide();
    // The buttons showing an action now, in order.
    int ShownButtons() const;

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    static inline Ref<ActionSelector> instance_;
};

}  // namespace Tarnwick
