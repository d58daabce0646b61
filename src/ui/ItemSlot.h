#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

class CraftData;
class ConstructionData;
class ItemData;
class Sprite;

enum class ItemSlotType { None = 0, Inventory = 5, Equipment = 10, Storage = 15 };
TW_ENUM_NAMES(ItemSlotType, {"None", 0}, {"Inventory", 5}, {"Equipment", 10}, {"Storage", 15})

// One square of a slot bar or of the crafting UI. What it shows is what item actions receive,
// so that they learn which item, how many, how worn and from which bar. It reacts on press:
// a left press is a click, a second one within 0.3 s a double press, a press held 0.5 s a
// long press; inventory squares 0 to 9 also answer the digit keys 1 to 9 and 0.
class ItemSlot : public Component {
public:
    static void Describe(Fields<ItemSlot>& f) {
        f.Field("type", &ItemSlot::type)
            .Field("icon", &ItemSlot::icon)
            .Field("default_icon", &ItemSlot::default_icon)
            .Field("highlight", &ItemSlot::highlight)
            .Field("filter", &ItemSlot::filter)
            .Field("value", &ItemSlot::value)
            .Field("dura", &ItemSlot::dura)
            .Field("title", &ItemSlot::title)
            .Field("is_equip", &ItemSlot::is_equip);
    }

    static constexpr float kDoubleSeconds = 0.3f;
    static constexpr float kLongSeconds = 0.5f;

    ItemSlotType type = ItemSlotType::None;
    Ref<Image> icon;
    Ref<Image> default_icon;  // shown while empty
    Ref<Image> highlight;     // the selection frame
    Ref<Image> filter;        // tint over spoiling food
    Ref<Text> value;          // quantity
    Ref<Text> dura;           // durability percentage
    Ref<Text> title;

    Hook<const CraftData*> onClick, onClickRight, onClickLong, onClickDouble, onPressKey;

    int index = -1;  // position in its bar, set by the bar
    bool is_equip = false;

    Ref<PointerEvents> events;  // looked up at start
    Ref<RectTransform> rect;    // looked up at start

    bool is_holding = false;
    float holding_timer = 0.f;
    float double_timer = 0.f;

    // Shows a definition, or empties the slot when item is none; plays "Gain" on a change.
    void SetSlot(const CraftData* item, int quantity, float durability, bool selected);
    // A bare picture and title (a craft_near group among costs).
    void SetSlotCustom(const Sprite* sprite, const std::string& title_text, bool selected);
    void ShowTitle();
    void AnimateGain();
    // Deactivates the square; SetSlot and SetSlotCustom bring it back.
    void Hide();
    // The highlight, on only while the slot holds a definition.
    void SelectSlot();
    void UnselectSlot();
    bool IsSelected() const;

    const CraftData* GetCraftable() const { return item_; }
    const ItemData* GetItem() const;
    const ConstructionData* GetConstruction() const;
    int GetQuantity() const { return quantity_; }
    float GetDurability() const { return durability_; }
    RectTransform* GetRect() const;

    // A press of the pointer on the square (button 0 left, 1 right).
    void OnDown(int button);

    // The digit key of an inventory square: 1..9 for indexes 0..8, 0 for index 9, -1 beyond.
    static int DigitKeyFor(int index);

protected:
    void Start() override;
    void Update() override;

private:
    const CraftData* item_ = nullptr;
    int quantity_ = 0;
    float durability_ = 0.f;
};

}  // namespace Tarnwick
