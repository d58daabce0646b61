// The HUD part of TheUI: panels, flash, buttons.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/SceneNav.h"
#include "game/TheAudio.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "ui/BlackPanel.h"
#include "ui/ReadPanel.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"
#include "ui/UIPanel.h"

namespace Tarnwick {

namespace {
// Time from the flash's Show to its Hide, fades not counted apart: at a display_speed of 2 the
// panel fades in for 0.5 s, stays full for 0.5 s, then needs another 0.5 s to fade out.
constexpr float kFlashSeconds = 1.f;
constexpr float kFadeSeconds = 1.f;  // black before a load or a new game changes the scene
constexpr float kUISoundVolume = 0.8f;
const char* const kUIChannel = "UI";

// An unset or removed panel counts as hidden. A panel that is still fading out does too, since
// Hide clears its flag at once.
bool PanelVisible(const Ref<UIPanel>& panel) {
    UIPanel* p = panel.Get();
    return p && p->IsVisible();
}

// Only starts the fade and returns; the callers wait kFadeSeconds themselves, so without a black
// panel the scene still changes after the same delay.
void FadeToBlack() {
    if (BlackPanel* black = BlackPanel::Get()) black->Show(false);
}

// Without a character the answer is false, so OnClickSave is refused only for a character known to
// be dead.
bool CharacterDead() {
    PlayerCharacter* pc = PlayerCharacter::Get();
    return pc && pc->IsDead();
}
}  // namespace

// Fills the canvas reference that Start reads, so it has to run before Start. It takes the nearest
// canvas above the object, while GetCanvas climbs on to the root one. The build mode text stays
// off until Update sees build mode.
void TheUI::InitHud() {
    Canvas* c = GetSceneObject().GetComponentInParent<Canvas>();
    canvas = Ref<Canvas>(c);
    rect = Ref<RectTransform>(c ? c->Rect() : nullptr);
    if (Text* t = build_mode_text.Get()) t->GetSceneObject().SetActive(false);
}

void TheUI::Start() {
    ApplyMaterials();
    Canvas* c = canvas.Get();
    if (c && c->render_mode == CanvasRenderMode::Camera) c->SetCamera(TheCamera::GetCamera());
    if (PlayerCharacter* pc = PlayerCharacter::Get()) pc->onDamaged.Add(this, [this] { DoDamageFX(); });
}

void TheUI::Update() {
    TheGame* game = TheGame::Get();
    // The panel follows the game's paused flag each frame, so OnClickPause changes only the game.
    // SetVisible acts on a difference alone, which keeps the fade from restarting every frame.
    if (UIPanel* pause = pause_panel.Get()) pause->SetVisible(game && game->paused);
    if (Image* speaker = speaker_btn.Get()) {
        PlayerData* pdata = PlayerData::Get();
        // Uses the same 0.1 limit as OnClickMusicToggle, so icon and button agree: a volume of
        // 0.05 shows the off icon, and a click then turns the sound on. No player data also means
        // off.
        const Sprite* want = pdata && pdata->master_volume > 0.1f ? speaker_on : speaker_off;
        if (want && speaker->sprite != want) speaker->sprite = want;
    }
    if (Text* t = build_mode_text.Get()) {
        PlayerCharacter* pc = PlayerCharacter::Get();
        const bool building = pc && pc->IsBuildMode();
        if (t->GetSceneObject().ActiveSelf() != building) t->GetSceneObject().SetActive(building);
    }
    if (Image* cursor = tps_cursor.Get()) {
        TheCamera* cam = TheCamera::Get();
        const bool locked = cam && cam->IsLocked();
        if (cursor->GetSceneObject().ActiveSelf() != locked) cursor->GetSceneObject().SetActive(locked);
    }
}

void TheUI::DoDamageFX() {
    UIPanel* flash = damage_fx.Get();
    if (!flash) return;
    flash->Show(false);
    // The routine holds a Ref instead of the raw pointer, because the panel may be removed during
    // the wait.
    Ref<UIPanel> panel(flash);
    StartRoutine(kFlashSeconds, [panel] {
        if (UIPanel* p = panel.Get()) p->Hide(false);
    });
}

void TheUI::ShowGameOver() {
    CancelSelection();
    if (UIPanel* panel = game_over_panel.Get()) panel->Show(false);
}

void TheUI::ShowUI() {
    ui_hidden = false;
    if (CanvasGroup* g = gameplay_ui.Get()) g->alpha = 1.f;
}

// Only the opacity changes: the group's object stays active, so its components keep updating while
// unseen. The flag is set even when there is no group.
void TheUI::HideUI() {
    ui_hidden = true;
    if (CanvasGroup* g = gameplay_ui.Get()) g->alpha = 0.f;
}

bool TheUI::IsBlockingPanelOpened() const {
    ReadPanel* read = ReadPanel::Get();
    StorageBar* storage = StorageBar::Get();
    return (storage && storage->IsVisible()) || (read && read->IsVisible()) || PanelVisible(pause_panel) ||
           PanelVisible(game_over_panel);
}

void TheUI::OnClickPause() {
    if (TheGame* game = TheGame::Get()) {
        if (game->paused) {
            game->Unpause();
        } else {
            game->Pause();
        }
    }
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX(kUIChannel, ui_sound, kUISoundVolume, true);
}

void TheUI::OnClickSave() {
    // A record saved with no health left would kill the character at every load.
    if (CharacterDead()) return;
    if (TheGame* game = TheGame::Get()) game->Save();
}

void TheUI::OnClickLoad() {
    FadeToBlack();
    StartRoutine(kFadeSeconds, [] {
        // The record is swapped after the wait, not at the click, so the running scene keeps its
        // data while the screen darkens.
        PlayerData::Unload();
        PlayerData::LoadLast();
        PlayerData* pdata = PlayerData::Get();
        std::string scene = pdata ? pdata->current_scene : std::string();
        // A save naming a scene the content no longer has plays on in this one, not on a black screen.
        Engine* engine = Engine::Current();
        if (!engine || !engine->HasScene(scene)) scene = SceneNav::GetCurrentScene();
        SceneNav::GoTo(scene);
    });
}

void TheUI::OnClickNew() {
    FadeToBlack();
    StartRoutine(kFadeSeconds, [] {
        // The new record has to be in place before the current scene is entered again, so that the
        // scene starts from it.
        PlayerData::NewGame();
        SceneNav::GoTo(SceneNav::GetCurrentScene());
    });
}

void TheUI::OnClickMusicToggle() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    // Writes only 0 or 1, so an earlier level is not restored: 0.5 becomes 0 on the first click
    // and 1 on the second. The audio reads the change through RefreshVolume.
    pdata->master_volume = pdata->master_volume > 0.1f ? 0.f : 1.f;
    if (TheAudio* audio = TheAudio::Get()) audio->RefreshVolume();
}

void TheUI::OnClickGuide() {
    Engine* engine = Engine::Current();
    // Tested before the place is kept, so a missing guide scene leaves the record untouched.
    if (!engine || !engine->HasScene(guide_scene)) return;
    // The record remembers this scene and where the character stands (in memory, not saved),
    // so that the guide's back button brings the player back to the same spot.
    if (TheGame* game = TheGame::Get()) game->KeepPlaceForRestart();
    SceneNav::GoTo(guide_scene);
}

}  // namespace Tarnwick
