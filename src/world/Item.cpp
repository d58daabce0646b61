/*
 * Puts items into the world, lets a character take them and removes them when they spoil. Create
 * writes a dropped-item record and makes the object under that record's uid; Spawn makes the
 * object again from an existing record. Using an item passes it to the character, and TakeItem
 * moves it into the inventory. Taking and spoiling both end in DestroyItem, which runs once thanks
 * to taken_ and either removes the dropped-item record or marks a scene-placed item as removed.
 */
#include "world/Item.h"

#include <algorithm>

#include "data/ItemData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "fx/ItemTakeFX.h"
#include "game/SceneNav.h"
#include "game/TheAudio.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/NearestObject.h"
#include "world/Selectable.h"

namespace Tarnwick {

void Item::Describe(Fields<Item>& f) {
    f.Field("data", &Item::data)
        .Field("quantity", &Item::quantity)
        .Field("take_audio", &Item::take_audio)
        .Field("take_fx", &Item::take_fx)
        .Field("was_dropped", &Item::was_dropped);
}

void Item::OnCreate() {
    item_list_.Add(this);
    selectable_ = GetComponent<Selectable>();
    unique_id_ = GetComponent<UniqueID>();
    if (Selectable* s = selectable_.Get()) s->onUse.Add(this, [this](PlayerCharacter* c) { OnUse(c); });
}

void Item::Start() {
    PlayerData* pdata = PlayerData::Get();
    if (!was_dropped && pdata && pdata->IsObjectRemoved(GetUID())) GetScene().DestroyNow(&GetSceneObject());
}

void Item::Update() {
    // Spoiling goes through SpoilItem, the same path as the durability pass, so that the
    // container is left whichever of the two runs first.
    Selectable* s = selectable_.Get();
    if (!was_dropped || taken_ || !data || !s || !s->IsActive()) return;
    PlayerData* pdata = PlayerData::Get();
    auto record = pdata ? pdata->GetDroppedItem(GetUID()) : nullptr;
    // A record at 0 means spoiled only for data that has durability.
    if (record && data->HasDurability() && record->durability <= 0.f) SpoilItem();
}

void Item::OnRemove() {
    item_list_.Remove(this);
}

void Item::OnUse(PlayerCharacter* character) {
    if (character) character->TakeItem(this);
}

bool Item::CanTakeItem() const {
    PlayerData* pdata = PlayerData::Get();
    return !taken_ && data && pdata && GetSceneObject().ActiveSelf() &&
           pdata->CanTakeItem(data->id, quantity);
}

void Item::TakeItem() {
    if (!CanTakeItem()) return;
    PlayerData* pdata = PlayerData::Get();
    // The worn durability is read before DestroyItem deletes the record. A scene-placed item has
    // no such record and enters the inventory with the durability of its data.
    auto record = pdata->GetDroppedItem(GetUID());
    float durability = record ? record->durability : data->durability;
    int slot = pdata->AddItem(data->id, quantity, durability);
    Vec3 pos = GetTransform().Position();
    // The effects below still read this component's fields, so the scene's Destroy has to leave it
    // alive until the method returns.
    DestroyItem();
    ItemTakeFX::DoTakeFX(pos, data, slot);
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("item", take_audio, 0.8f, true);
    if (take_fx) take_fx->Instantiate(GetScene(), pos, Math::kIdentity);
}

void Item::SpoilItem() {
    if (taken_) return;
    // The container takes over place and quantity: three spoiled items leave three containers. If
    // it cannot be made, the item still goes.
    if (data && data->container_data)
        Create(data->container_data, GetTransform().Position(), quantity, data->container_data->durability);
    DestroyItem();
}

void Item::DestroyItem() {
    if (taken_) return;
    taken_ = true;
    if (PlayerData* pdata = PlayerData::Get()) {
        if (was_dropped) {
            pdata->RemoveDroppedItem(GetUID());
        } else {
            pdata->RemoveObject(GetUID());
        }
    }
    GetScene().Destroy(&GetSceneObject());
}

std::string Item::GetUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid ? uid->unique_id : std::string();
}

Item* Item::GetNearest(const Vec3& pos, float range) {
    return NearestObject(item_list_.Items(), pos, range, [](Item* item) { return item; });
}

Item* Item::GetByUID(const std::string& uid) {
    // An item without a UniqueID has an empty uid and would match an empty search.
    if (uid.empty()) return nullptr;
    for (Item* item : item_list_.Items())
        if (item->GetUID() == uid) return item;
    return nullptr;
}

bool Item::CanMake(const ItemData* data) {
    // The object a copy makes must carry the item, its selectable and its id, or the record
    // would have no object that can be taken.
    return data && data->item_prefab && Engine::Current() && data->MissingPrefabComponents().empty();
}

// Relies on CanMake having passed for this data: the pointers used here are not tested for null.
Item* Item::Make(const ItemData* data, const Vec3& pos, SceneObject* parent, const std::string& uid,
                 int quantity) {
    Scene& scene = Engine::Current()->CurrentScene();
    SceneObject* obj = data->item_prefab->Instantiate(scene, pos, data->item_prefab->RootRotation(), parent);
    Item* item = obj->GetComponent<Item>();
    UniqueID* id = obj->GetComponent<UniqueID>();
    item->data = data;
    // Set before Start runs, so that Start does not look this object up among the removed ones.
    item->was_dropped = true;
    item->quantity = quantity;
    id->unique_id = uid;
    return item;
}

Item* Item::Create(const ItemData* data, const Vec3& pos, int quantity, float durability) {
    PlayerData* pdata = PlayerData::Get();
    // Tested before the record is written, or a failure would leave a record with no object for
    // it.
    if (!pdata || !CanMake(data)) return nullptr;
    auto record = pdata->AddDroppedItem(data->id, SceneNav::GetCurrentScene(), pos, quantity, durability);
    return Make(data, pos, nullptr, record->uid, quantity);
}

Item* Item::Spawn(const std::string& uid, SceneObject* parent) {
    PlayerData* pdata = PlayerData::Get();
    auto record = pdata ? pdata->GetDroppedItem(uid) : nullptr;
    if (!record) return nullptr;
    const ItemData* data = ItemData::Get(record->item_id);
    if (!CanMake(data)) return nullptr;
    // Position and quantity come from the record and the uid is kept, so no second record is
    // added.
    return Make(data, record->pos, parent, uid, record->quantity);
}

}  // namespace Tarnwick
