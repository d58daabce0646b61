#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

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
            .Field("gameplay_ui", &TheUI::gameplay_ui)
            .Field("pause_panel", &TheUI::pause_panel)
            .Field("game_over_panel", &TheUI::game_over_panel)
            .Field("damage_fx", &TheUI::damage_fx)
            .Field("build_mode_text", &TheUI::build_mode_text)
            .Field("tps_cursor", &TheUI::tps_cursor)
            .Field("ui_sound", &TheUI::ui_sound)
            .Field("speaker_btn", &TheUI::speaker_btn)
            .Field("speaker_on", &TheUI::speaker_on)
            .Field("speaker_off", &TheUI::speaker_off)
            .Field("guide_scene", &TheUI::guide_scene)
            .Method("OnClickCraft", &TheUI::OnClickCraft)
            .Method("OnClickPause", &TheUI::OnClickPause)
            .Method("OnClickSave", &TheUI::OnClickSave)
            .Method("OnClickLoad", &TheUI::OnClickLoad)
            .Method("OnClickNew", &TheUI::OnClickNew)
            .Method("OnClickMusicToggle", &TheUI::OnClickMusicToggle)
            .Method("OnClickGuide", &TheUI::OnClickGuide);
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

    Ref<CanvasGroup> gameplay_ui;  // the whole in-game interface
    Ref<UIPanel> pause_panel, game_over_panel, damage_fx;
    Ref<Text> build_mode_text;  // optional
    Ref<Image> tps_cursor;      // optional: shown while the camera locks the pointer
    const AudioClip* ui_sound = nullptr;
    Ref<Image> speaker_btn;
    const Sprite* speaker_on = nullptr;
    const Sprite* speaker_off = nullptr;
    std::string guide_scene = "Guide";  // the scene the guide button opens
    Ref<Canvas> canvas;                 // looked up at creation
    Ref<RectTransform> rect;
    bool ui_hidden = false;

    // Shows the damage overlay for 1 s (each hit its own second).
    void DoDamageFX();
    // Clears the selection and fades the game-over panel in (the game loop calls it).
    void ShowGameOver();
    void ShowUI();
    void HideUI();
    bool IsHidden() const { return ui_hidden; }
    // The read, pause or game-over panel is visible.
    bool IsBlockingPanelOpened() const;
    void OnClickPause();
    // Writes the save; nothing while the character is dead.
    void OnClickSave();
    // Fades to black for 1 s, then loads the last save and its scene (the current one when the
    // content has no such scene).
    void OnClickLoad();
    // Fades to black for 1 s, then starts a new game in the current scene.
    void OnClickNew();
    void OnClickMusicToggle();
    // Opens the guide; its back button returns to where the character stood.
    void OnClickGuide();

protected:
    void OnCreate() override;
    // Start: the materials, the canvas camera and the damage flash's subscription.
    void Start() override;
    void Update() override;

private:
    // The HUD's part of the creation step.
    void InitHud();

    static inline Ref<TheUI> instance_;
};

}  // namespace Tarnwick
