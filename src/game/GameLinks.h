#pragma once
#include <functional>
#include <optional>
#include <string>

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

    // Empties every slot (tests).
    static void Reset();
};

}  // namespace Tarnwick
