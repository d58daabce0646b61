/*
 * Turns pointer clicks on a category square into the two click hooks, each carrying the square's
 * group. The highlight image doubles as the selected state, so no separate flag has to be kept in
 * step.
 */
#include "ui/CategorySlot.h"

#include "data/GroupData.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Sprite.h"

namespace Tarnwick {

void CategorySlot::Start() {
    rect = Ref<RectTransform>(&RectTransform::On(GetSceneObject()));
    PointerEvents* pe = GetComponent<PointerEvents>();
    if (!pe) pe = GetSceneObject().AddComponent<PointerEvents>();
    events = Ref<PointerEvents>(pe);
    pe->onPointerClick.Add(this, [this](const PointerEvent& e) { OnClickButton(e.button); });
    // A group without an icon leaves the authored picture in place.
    if (group && group->icon)
        if (Image* i = icon.Get()) i->sprite = dynamic_cast<const Sprite*>(group->icon);
    UnselectSlot();
}

void CategorySlot::OnClickButton(int button) {
    // Other button numbers are ignored.
    if (button == 1) {
        onClickRight(group);
    } else if (button == 0) {
        onClick(group);
    }
}

void CategorySlot::SelectSlot() {
    if (Image* h = highlight.Get()) h->SetEnabled(true);
}

void CategorySlot::UnselectSlot() {
    if (Image* h = highlight.Get()) h->SetEnabled(false);
}

bool CategorySlot::IsSelected() const {
    const Image* h = highlight.Get();
    return h && h->Enabled();
}

void CategorySlot::SetSlot(const GroupData* g, const Sprite* sprite) {
    group = g;
    if (Image* i = icon.Get()) i->sprite = sprite;
}

RectTransform* CategorySlot::GetRect() const {
    // Before Start has run the handle is empty, so the component is looked up directly.
    return rect ? rect.Get() : GetComponent<RectTransform>();
}

}  // namespace Tarnwick
