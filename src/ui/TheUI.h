#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/render/Material.h"

namespace Tarnwick {

class Canvas;
class ItemSlot;

// Root of the game's HUD: the one selection across the slot bars, the filter colours of
// spoiling food and the materials of the interface's images and labels.
class TheUI : public Component {
public:
    static void Describe(Fields<TheUI>& f) {
        f.Field("filter_red", &TheUI::filter_red)
            .Field("filter_yellow", &TheUI::filter_yellow)
            .Field("ui_material", &TheUI::ui_material)
            .Field("text_material", &TheUI::text_material)
            .Method("OnClickCraft", &TheUI::OnClickCraft);
    }

    static constexpr Color kDefaultFilterRed{1.f, 0.f, 0.f, 0.3f};
    static constexpr Color kDefaultFilterYellow{1.f, 1.f, 0.f, 0.3f};

    Color filter_red = kDefaultFilterRed;
    Color filter_yellow = kDefaultFilterYellow;
    const Material* ui_material = nullptr;    // images of the HUD's tree; none: the default
    const Material* text_material = nullptr;  // labels of the HUD's tree; none: the default

    static TheUI* Get() { return instance_.Get(); }

    // Clears every selection of the slot bars and the crafting bars, ends build mode and
    // closes both action menus.
    void CancelSelection();
    // The equipment bar's selected slot, else the storage bar's, else the inventory bar's.
    ItemSlot* GetSelectedItemSlot() const;
    // A screen point (pixels from the bottom-left) in the HUD canvas's positions; the zero
    // vector without a canvas.
    Vec2 ScreenPointToCanvasPos(const Vec2& screen) const;
    Canvas* GetCanvas() const;
    // Gives the images and labels of the HUD's tree that name no material of their own
    // ui_material and text_material (at start).
    void ApplyMaterials();
    // The craft button: clears the selection, then slides the category bar in or out.
    void OnClickCraft();

protected:
    void OnCreate() override;
    void Start() override { ApplyMaterials(); }

private:
    static inline Ref<TheUI> instance_;
};

}  // namespace Tarnwick
