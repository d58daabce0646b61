#pragma once
#include "engine/content/Fields.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "game/DurabilityPass.h"

namespace Tarnwick {

// Runs the game in a scene: makes sure the player state is loaded, brings back what the player
// made in this scene, and each frame runs the day clock, the death timer, the music and the
// wear of things. Owns pause, the game speed and the night test.
class TheGame : public Component {
public:
    static void Describe(Fields<TheGame>& f) {
        f.Field("ui_canvas", &TheGame::ui_canvas)
            .Field("ui_canvas_mobile", &TheGame::ui_canvas_mobile)
            .Field("audio_manager", &TheGame::audio_manager)
            .Field("action_selector", &TheGame::action_selector)
            .Field("speed_multiplier", &TheGame::speed_multiplier);
    }

    // The instance of the current scene, or none.
    static TheGame* Get() { return instance_.Get(); }
    // The game targets phones and tablets; the desktop branches apply when this is false.
    static bool IsMobile() { return true; }

    bool IsPaused() const { return paused; }
    void Pause();
    void Unpause();
    void SetGameSpeedMultiplier(float mult) { speed_multiplier = mult; }
    // Game seconds per real second.
    float GetGameTimeSpeed() const;
    // Game hours per real second: every per-hour rate is multiplied by this and the frame time.
    float GetGameTimeSpeedPerSec() const { return GetGameTimeSpeed() / 3600.f; }
    // From 18:00 to before 6:00.
    bool IsNight() const;
    // Stores the scene and the character's position into the player state and writes it;
    // nothing while the character is dead. True when the save file was written.
    bool Save();
    // Before the scene is built again from reloaded content: the record (kept in memory, not
    // written) remembers this scene and the character's place, where the new scene puts it.
    void KeepPlaceForRestart();
    // The wear of this frame over the whole player state; the last step of every unpaused frame.
    void UpdateDurability();

    // Right after TheData in its scene's creation batch, before every other component.
    int CreationOrder() const override { return -900; }

    const Template* ui_canvas = nullptr;  // mouse play; never made, since IsMobile holds
    const Template* ui_canvas_mobile = nullptr;
    const Template* audio_manager = nullptr;
    const Template* action_selector = nullptr;
    bool paused = false;
    float death_timer = 0.f;  // real seconds since the character died
    float speed_multiplier = 1.f;
    Hook<bool> onPause;  // the new pause state, on every pause and unpause

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void SpawnSavedObjects();
    DurabilityPass durability_;
    static inline Ref<TheGame> instance_;
};

}  // namespace Tarnwick
