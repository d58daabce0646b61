#pragma once
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

class ItemSlot;
class PlayerCharacter;
class Selectable;

// An action on one target, a world object or an item slot: a shared content asset that holds
// configuration only, never per-use state (hence const). Work that finishes later captures
// its own state.
class SAction : public Asset {
public:
    std::string title;  // label of the selector button and of the merge hint

    static void Describe(Fields<SAction>& f) { f.Field("title", &SAction::title); }

    // Acts on a world object. Default: nothing.
    virtual void DoAction(PlayerCharacter* character, Selectable* select) const;
    // Acts on the item in a slot. Default: nothing.
    virtual void DoAction(PlayerCharacter* character, ItemSlot* slot) const;
    // Whether DoAction on this world object may run now. Default: true.
    virtual bool CanDoAction(PlayerCharacter* character, Selectable* select) const;
    // Whether DoAction on this slot may run now. Default: true.
    virtual bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const;
};

}  // namespace Tarnwick
