#include "world/ItemProvider.h"

#include <algorithm>

#include "data/ItemData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "fx/ItemTakeFX.h"
#include "game/TheAudio.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ItemProvider::Describe(Fields<ItemProvider>& f) {
    f.Field("item_max", &ItemProvider::item_max)
        .Field("item_spawn_time", &ItemProvider::item_spawn_time)
        .Field("item", &ItemProvider::item)
        .Field("take_by_default", &ItemProvider::take_by_default)
        .Field("take_sound", &ItemProvider::take_sound)
        .Field("item_models", &ItemProvider::item_models)
        .Field("nb_item", &ItemProvider::nb_item);
}

void ItemProvider::OnCreate() {
    unique_id_ = GetComponent<UniqueID>();
}

void ItemProvider::Start() {
    PlayerData* pdata = PlayerData::Get();
    const std::string key = GetAmountUID();
    if (pdata && !key.empty() && pdata->HasUniqueID(key)) nb_item = pdata->GetUniqueID(key);
    if (take_by_default)
        if (Selectable* s = GetComponent<Selectable>())
            s->onUse.Add(this, [this](PlayerCharacter* c) { OnUse(c); });
    ShowModels();
}

void ItemProvider::Update() {
    TheGame* game = TheGame::Get();
    if (!game || game->IsPaused()) return;
    item_progress += Time::DeltaTime() * game->GetGameTimeSpeedPerSec();
    if (item_progress > item_spawn_time) {
        nb_item = std::min(nb_item + 1, item_max);
        item_progress = 0.f;
        Store();
    }
    ShowModels();
}

void ItemProvider::ShowModels() {
    for (size_t i = 0; i < item_models.size(); ++i) {
        SceneObject* m = item_models[i].Get();
        bool show = static_cast<int>(i) < nb_item;
        if (m && m->ActiveSelf() != show) m->SetActive(show);
    }
}

void ItemProvider::OnUse(PlayerCharacter* character) {
    if (nb_item <= 0 || !character) return;
    character->FaceTorward(GetTransform().Position());
    // The routine belongs to this provider: it is dropped if the provider goes first.
    StartRoutine(0.5f, [this] {
        // The last unit may have been taken during the action.
        if (nb_item <= 0) return;
        RemoveItem();
        GiveItem();
        if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("item", take_sound, 0.8f);
    });
}

void ItemProvider::GiveItem() {
    PlayerData* pdata = PlayerData::Get();
    if (!item || !pdata) return;
    const Vec3 pos = GetTransform().Position();
    if (pdata->CanTakeItem(item->id, 1)) {
        int slot = pdata->AddItem(item->id, 1, item->durability);
        ItemTakeFX::DoTakeFX(pos, item, slot);
    } else {
        // A full inventory: the unit falls at the provider.
        Item::Create(item, pos, 1, item->durability);
    }
}

void ItemProvider::RemoveItem() {
    if (nb_item > 0) nb_item -= 1;
    Store();
}

std::string ItemProvider::GetAmountUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid && !uid->unique_id.empty() ? uid->unique_id + "_amount" : std::string();
}

void ItemProvider::Store() {
    const std::string key = GetAmountUID();
    PlayerData* pdata = PlayerData::Get();
    if (pdata && !key.empty()) pdata->SetUniqueID(key, nb_item);
}

}  // namespace Tarnwick
