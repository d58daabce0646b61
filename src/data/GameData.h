#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/content/Template.h"

namespace Tarnwick {

// The global settings of the game: one asset, referenced by TheData.
class GameData : public Asset {
public:
    static void Describe(Fields<GameData>& f) {
        f.Field("game_time_mult", &GameData::game_time_mult)
            .Field("day_light_dir_intensity", &GameData::day_light_dir_intensity)
            .Field("day_light_ambient_intensity", &GameData::day_light_ambient_intensity)
            .Field("night_light_dir_intensity", &GameData::night_light_dir_intensity)
            .Field("night_light_ambient_intensity", &GameData::night_light_ambient_intensity)
            .Field("rotate_shadows", &GameData::rotate_shadows)
            .Field("music_playlist", &GameData::music_playlist)
            .Field("item_take_fx", &GameData::item_take_fx)
            .Field("item_select_fx", &GameData::item_select_fx)
            .Field("item_merge_fx", &GameData::item_merge_fx);
    }

    // TheData's settings, or none when there is no TheData or it names none.
    static const GameData* Get();

    float game_time_mult = 24.f;  // game seconds per real second at normal speed
    float day_light_dir_intensity = 1.f;
    float day_light_ambient_intensity = 1.f;
    float night_light_dir_intensity = 0.2f;
    float night_light_ambient_intensity = 0.5f;
    bool rotate_shadows = true;
    std::vector<const AudioClip*> music_playlist;
    const Template* item_take_fx = nullptr;
    const Template* item_select_fx = nullptr;
    const Template* item_merge_fx = nullptr;
};

}  // namespace Tarnwick
