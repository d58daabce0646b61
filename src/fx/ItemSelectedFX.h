#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

class ItemData;
class ItemSlot;
class MAction;
class Selectable;

// Follows the pointer over the floor while a slot is selected (mouse play): the selected
// item's icon, and the title of its merge action on the hovered object when it can run there.
// Each part is switched only when its state changes.
class ItemSelectedFX : public Component {
public:
    static void Describe(Fields<ItemSelectedFX>& f) {
        f.Field("icon_group", &ItemSelectedFX::icon_group)
            .Field("icon", &ItemSelectedFX::icon)
            .Field("title", &ItemSelectedFX::title);
    }

    Ref<SceneObject> icon_group;  // icon and title
    Ref<Image> icon;
    Ref<Text> title;

    static ItemSelectedFX* Get() { return _instance.Get(); }

    // The HUD's selected slot (TheUI's, else that of the slot bars), or nullptr.
    static ItemSlot* SelectedSlot();
    // The merge action of the selected item on select, or nullptr.
    static const MAction* MergeAction(const ItemSlot* slot, const Selectable* select);

protected:
    void OnCreate() override;
    void Update() override;

private:
    static inline Ref<ItemSelectedFX> _instance;
};

}  // namespace Tarnwick
