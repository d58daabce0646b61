#pragma once
#include "data/GroupData.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace Tarnwick {

class GroupData;
class Sprite;

// A square of the crafting category bar: one group. It reacts on release, like a button.
class CategorySlot : public Component {
public:
    static void Describe(Fields<CategorySlot>& f) {
        f.Field("group", &CategorySlot::group).Field("icon", &CategorySlot::icon).Field("highlight", &CategorySlot::highlight);
    }

    const GroupData* group = nullptr;
    Ref<Image> icon;
    Ref<Image> highlight;
    Hook<const GroupData*> onClick, onClickRight;
    int slot_index = -1;  // set by the bar
    Ref<PointerEvents> events;
    Ref<RectTransform> rect;

    void SelectSlot();
    void UnselectSlot();
    bool IsSelected() const;
    void SetSlot(const GroupData* g, const Sprite* sprite);
    RectTransform* GetRect() const;
    // A click released on the square (button 0 left, 1 right).
    void OnClickButton(int button);

protected:
    void Start() override;
};

}  // namespace Tarnwick
