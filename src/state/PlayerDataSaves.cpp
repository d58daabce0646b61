// Making, loading and saving the current record, held in memory only: the save file (and the
// "last_save" preference) replace these bodies when the save system lands.
#include "state/PlayerData.h"

namespace Tarnwick {

void PlayerData::NewGame() {
    NewGame("player");
}

void PlayerData::NewGame(const std::string& name) {
    player_data = std::make_shared<PlayerData>(name);
    player_data->FixData();
}

void PlayerData::Load(const std::string& name) {
    if (!player_data) player_data = std::make_shared<PlayerData>(name);
    player_data->FixData();
}

void PlayerData::LoadLast() {
    Load("player");
}

void PlayerData::Unload() {
    player_data.reset();
}

void PlayerData::Save() {
    last_save = DateTime::Now();
    version = VERSION;
}

void PlayerData::Restart() {
    player_data = std::make_shared<PlayerData>(filename);
    player_data->FixData();
}

void PlayerData::Delete() {
    player_data = std::make_shared<PlayerData>(filename);
}

}  // namespace Tarnwick
