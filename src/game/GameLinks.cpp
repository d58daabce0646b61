/*
 * Assigns a default-constructed value to each slot it names, so that a step which tests its slot
 * before calling finds it empty afterwards.
 */
#include "game/GameLinks.h"

namespace Tarnwick {

void GameLinks::Reset() {
    character_position = {};
    move_character = {};
    character_dead = {};
    camera_move_to = {};
    scene_has_hud = {};
    show_game_over = {};
    scene_has_audio = {};
    is_music_playing = {};
    play_music = {};
    scene_has_action_selector = {};
    fade_from_black = {};
    spawn_item = {};
    spawn_construction = {};
    spawn_plant = {};
    durability_pass = {};
}

}  // namespace Tarnwick
