#pragma once
#include "engine/content/Fields.h"
#include "ui/ActionMenu.h"

namespace Tarnwick {

class ItemSlot;
class PlayerCharacter;
class SAction;

// The item action menu: opens over an inventory or equipment square and lists the actions of
// the item in it that can be done now, kept inside the screen. Hiding keeps the square.
class ActionSelectorUI : public ActionMenu {
public:
    static void Describe(Fields<ActionSelectorUI>& f) { f.Base<ActionMenu>(); }

    Ref<ItemSlot> slot;

    static ActionSelectorUI* Get() { return instance_.Get(); }

    void Show(PlayerCharacter* who, ItemSlot* target);
    void RefreshPanel();
    void OnClickAction(const SAction* action) override;

protected:
    void OnCreate() override;

private:
    void PlaceOver(ItemSlot& target);
    static inline Ref<ActionSelectorUI> instance_;
};

}  // namespace Tarnwick
