/*
 * Draws one square from an item definition and turns pointer presses into the callbacks a bar
 * listens to. SetSlot and SetSlotCustom store what is shown and switch the child widgets to match.
 * OnDown and Update later hand the stored definition to the hooks, so a listener gets what was
 * last drawn, or null for an empty or custom square. OnDown sets the two timers and Update
 * advances them, which is how double and long presses are told from single ones.
 */
#include "ui/ItemSlot.h"

#include "data/CraftData.h"
#include "data/ItemData.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Sprite.h"
#include "ui/TheUI.h"
#include "ui/UIAnim.h"

namespace Tarnwick {

namespace {
template <typename G>
void Show(const Ref<G>& g, bool on) {
    if (G* p = g.Get()) p->SetEnabled(on);
}
}  // namespace

void ItemSlot::SetSlot(const CraftData* item, int quantity, float durability, bool selected) {
    // An empty square stays active with its default icon, unlike one put away by Hide, and plays
    // no gain effect.
    if (!item) {
        item_ = nullptr;
        quantity_ = 0;
        durability_ = 0.f;
        Show(icon, false);
        Show(value, false);
        Show(dura, false);
        Show(filter, false);
        Show(title, false);
        Show(highlight, false);
        Show(default_icon, true);
        GetSceneObject().SetActive(true);
        return;
    }
    const CraftData* prev_item = item_;
    const int prev_quantity = quantity_;
    item_ = item;
    quantity_ = quantity;
    durability_ = durability;

    if (Image* i = icon.Get()) {
        i->sprite = dynamic_cast<const Sprite*>(item->icon);
        i->SetEnabled(true);
    }
    if (Text* v = value.Get()) {
        v->SetText(std::to_string(quantity));
        v->SetEnabled(quantity > 1);
    }
    if (Text* t = title.Get()) {
        t->SetEnabled(selected);
        t->SetText(item->title);
    }
    Show(highlight, selected);
    Show(default_icon, false);
    Show(dura, false);
    Show(filter, false);

    if (const ItemData* idata = item->GetItem()) {
        const int p = idata->GetDurabilityPercent(durability);
        const bool wears = idata->HasDurability();
        const bool spoils = idata->durability_type == DurabilityType::Spoilage;
        if (Text* d = dura.Get()) {
            d->SetText(std::to_string(p) + "%");
            // At 80% a worn tool shows its label while spoiling food shows none; food gets the
            // label from 50%, the yellow tint from 40% and the red one from 20% down.
            d->SetEnabled(p < 100 && wears && (!spoils || p <= 50));
        }
        if (Image* f = filter.Get()) {
            f->SetEnabled(p <= 40 && wears && spoils);
            const TheUI* ui = TheUI::Get();
            f->color = p <= 20 ? (ui ? ui->filter_red : TheUI::kDefaultFilterRed)
                               : (ui ? ui->filter_yellow : TheUI::kDefaultFilterYellow);
        }
    }
    // Bars redraw unchanged squares over and over, so the effect plays only when the item or
    // quantity differs from the last draw; a change of durability alone does not count.
    if (quantity != prev_quantity || item != prev_item) AnimateGain();
    GetSceneObject().SetActive(true);
}

// With no definition stored, GetItem and GetConstruction return null and SelectSlot has no effect;
// the quantity of 1 is kept but not shown.
void ItemSlot::SetSlotCustom(const Sprite* sprite, const std::string& title_text, bool selected) {
    item_ = nullptr;
    quantity_ = 1;
    durability_ = 0.f;
    if (Image* i = icon.Get()) {
        i->SetEnabled(sprite != nullptr);
        if (sprite) i->sprite = sprite;
    }
    Show(value, false);
    if (Text* t = title.Get()) {
        t->SetEnabled(selected);
        t->SetText(title_text);
    }
    Show(dura, false);
    Show(filter, false);
    Show(highlight, selected);
    Show(default_icon, false);
    GetSceneObject().SetActive(true);
}

void ItemSlot::ShowTitle() {
    Show(title, true);
}

void ItemSlot::AnimateGain() {
    UIAnim::Trigger(GetSceneObject(), "Gain");
}

void ItemSlot::Hide() {
    GetSceneObject().SetActive(false);
}

void ItemSlot::SelectSlot() {
    if (item_) Show(highlight, true);
}

void ItemSlot::UnselectSlot() {
    Show(highlight, false);
}

bool ItemSlot::IsSelected() const {
    const Image* h = highlight.Get();
    return h && h->Enabled();
}

const ItemData* ItemSlot::GetItem() const {
    return item_ ? item_->GetItem() : nullptr;
}

const ConstructionData* ItemSlot::GetConstruction() const {
    return item_ ? item_->GetConstruction() : nullptr;
}

// Until Start has filled rect, the component is looked up on each call.
RectTransform* ItemSlot::GetRect() const {
    return rect ? rect.Get() : GetComponent<RectTransform>();
}

int ItemSlot::DigitKeyFor(int index) {
    if (index < 0 || index > 9) return -1;
    return index == 9 ? 0 : index + 1;
}

void ItemSlot::Start() {
    rect = Ref<RectTransform>(&RectTransform::On(GetSceneObject()));
    PointerEvents* pe = GetComponent<PointerEvents>();
    if (!pe) pe = GetSceneObject().AddComponent<PointerEvents>();
    events = Ref<PointerEvents>(pe);
    pe->onPointerDown.Add(this, [this](const PointerEvent& e) { OnDown(e.button); });
    pe->onPointerUp.Add(this, [this](const PointerEvent&) { is_holding = false; });
    pe->onPointerExit.Add(this, [this](const PointerEvent&) { is_holding = false; });
    Show(highlight, false);
    Show(dura, false);
}

void ItemSlot::OnDown(int button) {
    is_holding = true;
    holding_timer = 0.f;
    if (button == 1) {
        onClickRight(item_);
    } else if (button == 0) {
        // A click sets the timer to -0.3 and Update counts it up, so a press while it is still
        // negative is the second of a pair. The first press has already sent onClick by then.
        // Setting 0 afterwards makes a third press a new click.
        if (double_timer < 0.f) {
            onClickDouble(item_);
            double_timer = 0.f;
        } else {
            onClick(item_);
            double_timer = -kDoubleSeconds;
        }
    }
}

void ItemSlot::Update() {
    const float dt = Time::DeltaTime();
    if (double_timer < 1.f) double_timer += dt;
    if (is_holding) {
        holding_timer += dt;
        if (holding_timer > kLongSeconds) {
            // Cleared before the call so that one press gives at most one long press; the same
            // press has already sent its click callback.
            is_holding = false;
            onClickLong(item_);
        }
    }
    if (type == ItemSlotType::Inventory) {
        const int k = DigitKeyFor(index);
        if (k >= 0 && Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Alpha0) + k)))
            onPressKey(item_);
    }
}

}  // namespace Tarnwick
