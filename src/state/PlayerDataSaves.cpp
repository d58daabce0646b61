// Making, loading, saving, restarting, unloading and deleting the current record, through the
// save system.
#include "engine/core/Log.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"

namespace Tarnwick {

void PlayerData::NewGame() {
    NewGame("player");
}

void PlayerData::NewGame(const std::string& name) {
    SaveSystem::Unload();
    player_data = std::make_shared<PlayerData>(name);
    player_data->FixData();
}

void PlayerData::Load(const std::string& name) {
    if (!player_data) player_data = SaveSystem::Load(name);
    if (!player_data) player_data = std::make_shared<PlayerData>(name);
    player_data->FixData();
}

void PlayerData::LoadLast() {
    std::string name = SaveSystem::GetLastSave();
    std::string why;
    if (!name.empty() && !SaveSystem::IsValidName(name, &why)) {
        // Not a save-file text: told only to a verbose run.
        if (Log::Verbose()) Log::Info("Ignoring the \"last_save\" preference \"" + name + "\": " + why);
        name.clear();
    }
    Load(name.empty() ? "player" : name);
}

void PlayerData::Unload() {
    player_data.reset();
    SaveSystem::Unload();
}

bool PlayerData::Save() {
    last_save = DateTime::Now();
    version = VERSION;
    // The save system caches the record it writes; that is the current one, shared.
    std::shared_ptr<PlayerData> self =
        player_data.get() == this ? player_data : std::make_shared<PlayerData>(*this);
    return SaveSystem::Save(filename, self);
}

void PlayerData::Restart() {
    std::string name = filename;  // `this` may be the only record left after the swap
    std::shared_ptr<PlayerData> keep = player_data;
    player_data = std::make_shared<PlayerData>(name);
    player_data->FixData();
}

void PlayerData::Delete() {
    std::string name = filename;
    std::shared_ptr<PlayerData> keep = player_data;
    SaveSystem::Delete(name);
    player_data = std::make_shared<PlayerData>(name);
}

}  // namespace Tarnwick
