/*
 * Regrows units of an item over game time and hands them out one at a time. Start restores the
 * saved count, Update adds to it, and OnUse starts a timed action whose callback calls RemoveItem
 * before the character gains the item. Update and RemoveItem both call Store after changing
 * nb_item, so the saved count keeps up. ShowModels matches the visible models to the count.
 */
#include "world/ItemProvider.h"

#include <algorithm>

#include "actions/ActionAnim.h"
#include "data/ItemData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "game/TheAudio.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/Selectable.h"

namespace Tarnwick {

namespace {
constexpr float kTakeSeconds = 0.5f;
}  // namespace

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
    // A saved count replaces the one the object was set up with; without a key or a saved value
    // nb_item stays as it is.
    if (pdata && !key.empty() && pdata->HasUniqueID(key)) nb_item = pdata->GetUniqueID(key);
    if (take_by_default)
        if (Selectable* s = GetComponent<Selectable>())
            s->onUse.Add(this, [this](PlayerCharacter* c) { OnUse(c); });
    ShowModels();
}

void ItemProvider::Update() {
    TheGame* game = TheGame::Get();
    if (!game || game->IsPaused()) return;
    // At a rate of 0.05 game hours per second, the default 2 hours per unit take about 40 seconds.
    item_progress += Time::DeltaTime() * game->GetGameTimeSpeedPerSec();
    if (item_progress > item_spawn_time) {
        // The timer also runs while the provider is full; the cap then leaves the count at
        // item_max.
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
        // With nb_item at 2, models 0 and 1 show and model 2 is hidden; SetActive is called only
        // on a change.
        if (m && m->ActiveSelf() != show) m->SetActive(show);
    }
}

void ItemProvider::OnUse(PlayerCharacter* character) {
    if (nb_item <= 0 || !character) return;
    // The character's action lock times the take (a busy character ignores it); the callback
    // runs on the character, so it holds this provider by a handle.
    Ref<ItemProvider> self(this);
    Ref<PlayerCharacter> taker(character);
    character->TriggerAction(ActionAnim::Take(character), GetTransform().Position(), kTakeSeconds, [self, taker] {
        ItemProvider* provider = self.Get();
        PlayerCharacter* pc = taker.Get();
        // The provider may be gone, or its last unit taken, during the action.
        if (!provider || !pc || provider->nb_item <= 0) return;
        provider->RemoveItem();
        pc->GainItem(provider->item, 1, provider->GetTransform().Position());
        if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("item", provider->take_sound, 0.8f);
    });
}

void ItemProvider::RemoveItem() {
    if (nb_item > 0) nb_item -= 1;
    Store();
}

std::string ItemProvider::GetAmountUID() const {
    UniqueID* uid = unique_id_.Get();
    // An empty key makes Start and Store leave the saved values alone; otherwise providers without
    // a uid would share the key "_amount".
    return uid && !uid->unique_id.empty() ? uid->unique_id + "_amount" : std::string();
}

void ItemProvider::Store() {
    const std::string key = GetAmountUID();
    PlayerData* pdata = PlayerData::Get();
    if (pdata && !key.empty()) pdata->SetUniqueID(key, nb_item);
}

}  // namespace Tarnwick
