#pragma once
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

class AudioClip;
class Scene;
class SceneObject;

// What the game loop asks of subsystems that are built on their own: the player character,
// the camera, the HUD, the audio manager, the action selector, the black panel, the objects
// brought back from the player state and the durability pass. Each subsystem fills in its
// slots once (in RegisterGameTypes); until then a slot is empty and TheGame skips the step.
struct GameLinks {
    // Player character: its position (none while the scene has no character), a move to a
    // point at once, and whether it is dead.
    static inline std::function<std::optional<Vec3>()> character_position;
    static inline std::function<void(const Vec3&)> move_character;
    static inline std::function<bool()> character_dead;

    // Camera: jump to look at a point at once.
    static inline std::function<void(const Vec3&)> camera_move_to;

    // HUD: whether the scene has its root, and showing the game-over panel.
    static inline std::function<bool(Scene&)> scene_has_hud;
    static inline std::function<void()> show_game_over;
    // HUD: a panel that blocks play is open (the camera frees a locked view then).
    static inline std::function<bool()> is_blocking_panel_opened;

    // Audio manager: whether the scene has one, and the music channel.
    static inline std::function<bool(Scene&)> scene_has_audio;
    static inline std::function<bool(const std::string& channel)> is_music_playing;
    static inline std::function<void(const AudioClip* clip, const std::string& channel, float volume,
                                     bool loop)>
        play_music;

    // Action selector: whether the scene has one.
    static inline std::function<bool(Scene&)> scene_has_action_selector;

    // Black panel: shown at once, then faded out, at every scene start.
    static inline std::function<void()> fade_from_black;

    // Objects made during play, made again from their records (uid) under parent.
    static inline std::function<void(const std::string& uid, SceneObject* parent)> spawn_item;
    static inline std::function<void(const std::string& uid, SceneObject* parent)> spawn_construction;
    static inline std::function<void(const std::string& uid, SceneObject* parent)> spawn_plant;

    // Wear of equipment, inventory, storage, dropped items and constructions for one frame.
    static inline std::function<void()> durability_pass;

    // Every slot, once: Reset, Take and Restore work through this list.
    static auto Slots() {
        return std::tie(character_position, move_character, character_dead, camera_move_to, scene_has_hud,
                        show_game_over, is_blocking_panel_opened, scene_has_audio, is_music_playing,
                        play_music, scene_has_action_selector, fade_from_black, spawn_item,
                        spawn_construction, spawn_plant, durability_pass);
    }
    // A copy of every slot as it is now, for Restore (tests that put stand-ins in the slots).
    static auto Take() {
        return std::apply([](auto&... slot) { return std::make_tuple(slot...); }, Slots());
    }
    template <typename Saved>
    static void Restore(const Saved& saved) {
        Slots() = saved;
    }
    // Empties every slot.
    static void Reset() {
        std::apply([](auto&... slot) { ((slot = nullptr), ...); }, Slots());
    }
};

// What GameLinks::Take returns.
using GameLinksSnapshot = decltype(GameLinks::Take());

}  // namespace Tarnwick
