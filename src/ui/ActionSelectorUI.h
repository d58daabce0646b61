#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "ui/ActionSelectorButton.h"

namespace Tarnwick {

class ItemSlot;
class PlayerCharacter;
class SAction;

// The item action menu: opens over an inventory or equipment square and lists the actions of
// the item in it that can be done now, kept inside the screen.
class ActionSelectorUI : public Component {
public:
    static void Describe(Fields<ActionSelectorUI>& f) { f.Field("buttons", &ActionSelectorUI::buttons); }

    static constexpr float kAfterHideSeconds = 1.f;

    std::vector<Ref<ActionSelectorButton>> buttons;
    bool visible = false;
    Ref<PlayerCharacter> character;
    Ref<ItemSlot> slot;

    static ActionSelectorUI* Get() { return instance_.Get(); }

    void Show(PlayerCharacter* who, ItemSlot* target);
    void Hide();
    void RefreshPanel();
    void OnClickAction(const SAction* action);
    void OnMouseClick(const Vec3& pos) { Hide(); }
    bool IsVisible() const { return visible; }
    void AfterHide();
    int ShownButtons() const;

protected:
    void OnCreate() override;
    void Start() override;

private:
    void PlaceOver(ItemSlot& target);
    static inline Ref<ActionSelectorUI> instance_;
};

}  // namespace Tarnwick
