#include "game/TheGame.h"

#include <optional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/SceneEntrance.h"
#include "game/SceneNav.h"
#include "game/TheAudio.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "ui/ActionSelector.h"
#include "ui/BlackPanel.h"
#include "ui/TheUI.h"
#include "world/Construction.h"
#include "world/Item.h"
#include "world/Plant.h"

namespace Tarnwick {

namespace {
constexpr float kDeathDelay = 2.f;  // real seconds between death and the game-over panel
constexpr float kMusicVolume = 0.4f;
const char* const kMusicChannel = "music";

// The character's position, or none while the scene has no character.
std::optional<Vec3> CharacterPosition() {
    if (PlayerCharacter* pc = PlayerCharacter::Get()) return pc->GetTransform().Position();
    return std::nullopt;
}

// Puts the character and the camera at a point at once. The body follows its moved transform;
// prev_pos moves too, so that the jump does not count as a step of movement.
void PlaceCharacter(const Vec3& pos) {
    if (PlayerCharacter* pc = PlayerCharacter::Get()) pc->Teleport(pos);
    if (TheCamera* cam = TheCamera::Get()) cam->MoveToTarget(pos);
}

bool CharacterDead() {
    PlayerCharacter* pc = PlayerCharacter::Get();
    return pc && pc->is_dead;
}

// The black panel's part of every scene start: shown at once, then faded out.
void FadeFromBlack() {
    if (BlackPanel* black = BlackPanel::Get()) {
        black->Show(true);
        black->Hide(false);
    }
}

// The uids of the records of one scene, in map order: collected first, so that a spawn that
// changes the map cannot disturb the walk.
template <typename Map>
std::vector<std::string> UidsInScene(const Map& records, const std::string& scene) {
    std::vector<std::string> uids;
    if (!records) return uids;
    for (auto& [uid, record] : *records)
        if (record && record->scene == scene) uids.push_back(uid);
    return uids;
}
}  // namespace

void TheGame::OnCreate() {
    instance_ = this;
    if (Engine* engine = Engine::Current())
        engine->on_content_switch = [] {
            if (TheGame* game = TheGame::Get()) game->KeepPlaceForRestart();
        };
    PlayerData::LoadLast();
    Scene& scene = GetScene();
    // Each root is made from its template only when the scene has none of its own.
    if (ui_canvas_mobile && !scene.FindComponent<TheUI>(true)) ui_canvas_mobile->Instantiate(scene);
    if (audio_manager && !scene.FindComponent<TheAudio>(true)) audio_manager->Instantiate(scene);
    if (action_selector && !scene.FindComponent<ActionSelector>(true)) action_selector->Instantiate(scene);
}

void TheGame::Start() {
    PlayerData* pdata = PlayerData::Get();
    const std::string scene_name = GetScene().Name();
    if (pdata) {
        if (CharacterPosition() && !pdata->current_scene.empty() && pdata->current_entry_index < 0 &&
            pdata->current_scene == scene_name) {
            PlaceCharacter(pdata->current_pos);
        } else if (pdata->current_entry_index >= 0 && pdata->current_scene == scene_name) {
            // Came through another scene's exit: the entrance of that number, if the scene has one.
            if (SceneEntrance* entrance = SceneEntrance::Find(GetScene(), pdata->current_entry_index))
                PlaceCharacter(entrance->GetTransform().Position());
        }
        pdata->current_scene = scene_name;
        SpawnSavedObjects();
    }
    FadeFromBlack();
}

void TheGame::SpawnSavedObjects() {
    PlayerData* pdata = PlayerData::Get();
    const std::string scene_name = GetScene().Name();
    SceneObject* parent = GetScene().CreateObject("SaveFileSpawns");
    auto items = UidsInScene(pdata->dropped_items, scene_name);
    auto constructions = UidsInScene(pdata->built_constructions, scene_name);
    auto plants = UidsInScene(pdata->sowed_plants, scene_name);
    for (auto& uid : items) Item::Spawn(uid, parent);
    for (auto& uid : constructions) Construction::Spawn(uid, parent);
    for (auto& uid : plants) Plant::Spawn(uid, parent);
}

void TheGame::Update() {
    if (paused) return;
    const float dt = Time::DeltaTime();

    if (CharacterDead()) {
        death_timer += dt;
        if (death_timer > kDeathDelay) {
            // Disabled for good: the clock and all wear stop until a new scene makes a new TheGame.
            SetEnabled(false);
            if (TheUI* ui = TheUI::Get()) ui->ShowGameOver();
        }
    }

    if (PlayerData* pdata = PlayerData::Get()) {
        pdata->day_time += GetGameTimeSpeed() / 3600.f * dt;
        if (pdata->day_time >= 24.f) {
            pdata->day_time = 0.f;  // the part past midnight is dropped
            pdata->day += 1;
        }
    }

    const GameData* settings = GameData::Get();
    TheAudio* audio = TheAudio::Get();
    if (settings && audio && !settings->music_playlist.empty() && !audio->IsMusicPlaying(kMusicChannel)) {
        const auto& playlist = settings->music_playlist;
        const AudioClip* clip = playlist[Random::Range(0, static_cast<int>(playlist.size()))];
        audio->PlayMusic(kMusicChannel, clip, kMusicVolume, false);
    }

    UpdateDurability();
}

void TheGame::KeepPlaceForRestart() {
    PlayerData* pdata = PlayerData::Get();
    std::optional<Vec3> at = CharacterPosition();
    if (!pdata || !at) return;
    pdata->current_scene = GetScene().Name();
    pdata->current_entry_index = -1;
    pdata->current_pos = *at;
}

void TheGame::Pause() {
    paused = true;
    onPause(true);
}

void TheGame::Unpause() {
    paused = false;
    onPause(false);
}

float TheGame::GetGameTimeSpeed() const {
    const GameData* settings = GameData::Get();
    static const GameData defaults;
    return speed_multiplier * (settings ? settings : &defaults)->game_time_mult;
}

bool TheGame::IsNight() const {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return false;
    return pdata->day_time >= 18.f || pdata->day_time < 6.f;
}

bool TheGame::Save() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return false;
    // A record saved with no health left would kill the character at once on every load.
    if (CharacterDead()) return false;
    pdata->current_scene = SceneNav::GetCurrentScene();
    // Without a character there is no position to come back to: the old one stays.
    if (std::optional<Vec3> pos = CharacterPosition()) {
        pdata->current_pos = *pos;
        pdata->current_entry_index = -1;
    }
    return pdata->Save();
}

void TheGame::UpdateDurability() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    const float h = GetGameTimeSpeed() / 3600.f * Time::DeltaTime();
    durability_.Run(*pdata, h, GetScene().Name());
}

}  // namespace Tarnwick
