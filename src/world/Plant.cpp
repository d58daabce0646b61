/*
 * Grows plants by replacing one object with another: Update gathers progress, GrowPlant writes the
 * new stage to the player's record, and Spawn builds the next object from that record while the
 * old one waits for removal. New objects come from Make, either through Create, which finishes the
 * build so that OnFinishBuild can write a record, or through Spawn, which reads an existing one.
 * The uid joins object, record and fruit key. Fruit ripens on its own timer in the same Update.
 * Death arrives through the selectable's onDestroy and removes the record.
 */
#include "world/Plant.h"

#include <algorithm>
#include <cstdint>

#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "fx/ItemTakeFX.h"
#include "game/SceneNav.h"
#include "game/TheAudio.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/Buildable.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/NearestObject.h"
#include "world/SavedPlacement.h"
#include "world/Selectable.h"

namespace Tarnwick {

void Plant::Describe(Fields<Plant>& f) {
    f.Field("data", &Plant::data)
        .Field("growth_stage", &Plant::growth_stage)
        .Field("grow_time", &Plant::grow_time)
        .Field("water_grow_boost", &Plant::water_grow_boost)
        .Field("water_duration", &Plant::water_duration)
        .Field("regrow_on_death", &Plant::regrow_on_death)
        .Field("fruit", &Plant::fruit)
        .Field("fruit_grow_time", &Plant::fruit_grow_time)
        .Field("fruit_model", &Plant::fruit_model)
        .Field("death_on_harvest", &Plant::death_on_harvest)
        .Field("gather_fx", &Plant::gather_fx)
        .Field("gather_audio", &Plant::gather_audio);
}

void Plant::OnCreate() {
    plant_list_.push_back(this);
    selectable_ = GetComponent<Selectable>();
    buildable_ = GetComponent<Buildable>();
    destruct_ = GetComponent<Destructible>();
    unique_id_ = GetComponent<UniqueID>();
    if (Selectable* s = selectable_.Get()) s->onDestroy.Add(this, [this] { OnDeath(); });
    if (Buildable* b = buildable_.Get()) b->onBuild.Add(this, [this] { OnFinishBuild(); });
    CountStages();
}

void Plant::CountStages() {
    // At least one stage, even without data or with an empty list, so that the clamp in Make has a
    // valid range.
    nb_stages = data ? std::max(static_cast<int>(data->growth_stage_prefabs.size()), 1) : 1;
}

void Plant::Start() {
    if (SceneObject* m = fruit_model.Get()) m->SetActive(false);
    PlayerData* pdata = PlayerData::Get();
    const std::string key = GetFruitUID();
    // RemoveFruit stores 0 instead of deleting the key, so a key that exists can still mean no
    // fruit.
    if (pdata && pdata->HasUniqueID(key)) has_fruit = pdata->GetUniqueID(key) > 0;
}

void Plant::OnRemove() {
    // Erasing this way keeps the order of the rest, which settles ties in GetNearest.
    plant_list_.erase(std::remove(plant_list_.begin(), plant_list_.end(), this), plant_list_.end());
}

bool Plant::IsBuilding() const {
    Buildable* b = buildable_.Get();
    return b && b->IsBuilding();
}

bool Plant::IsGone() const {
    Destructible* d = destruct_.Get();
    return replaced_ || (d && d->IsDead());
}

void Plant::Update() {
    TheGame* game = TheGame::Get();
    if (!game || game->IsPaused()) return;
    // A ghost has not been paid for, and a dying or replaced plant must not grow into a record.
    if (IsBuilding() || IsGone()) return;
    const float r = game->GetGameTimeSpeedPerSec();
    const float dt = Time::DeltaTime();

    if (!IsFullyGrown() && grow_time > 0.001f) {
        growth_progress += r * boost_mult * dt;
        if (growth_progress > grow_time) {
            growth_progress = 0.f;
            GrowPlant(growth_stage + 1);
            // This object is now replaced; going on could ripen a fruit under the uid that the
            // next stage uses.
            return;
        }
    }

    if (!has_fruit && fruit) {
        fruit_progress += r * boost_mult * dt;
        if (fruit_progress > fruit_grow_time) {
            fruit_progress = 0.f;
            has_fruit = true;
            // Saved as soon as it is ripe, so that an object spawned later under the same uid
            // finds the fruit in Start.
            if (PlayerData* pdata = PlayerData::Get()) pdata->SetUniqueID(GetFruitUID(), 1);
        }
    }

    if (boost_timer > 0.f) {
        // Water runs out in plain game time: boost_mult speeds up growth and fruit but not this
        // timer.
        boost_timer -= r * dt;
        if (boost_timer <= 0.01f) boost_mult = 1.f;
    }

    if (SceneObject* m = fruit_model.Get(); m && m->ActiveSelf() != has_fruit) m->SetActive(has_fruit);
}

std::string Plant::GetFruitUID() const {
    const std::string uid = GetUID();
    return uid.empty() ? std::string() : uid + "_fruit";
}

std::string Plant::GetUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid ? uid->unique_id : std::string();
}

// With 3 stages, stage 2 is the last, as 2 + 1 >= 3. A plant without data counts one stage, so at
// stage 0 it is already fully grown.
bool Plant::IsFullyGrown() const {
    // Widened: a stage read from a file may sit at the top of the int range.
    return static_cast<int64_t>(growth_stage) + 1 >= nb_stages;
}

void Plant::GrowPlant() {
    if (!IsFullyGrown()) GrowPlant(growth_stage + 1);
}

void Plant::GrowPlant(int grow_stage) {
    // Any stage from 0 to nb_stages - 1 is accepted, not just the next one. The replaced_ test
    // keeps a second call in the same frame from spawning another copy.
    if (!data || grow_stage < 0 || grow_stage >= nb_stages || replaced_) return;
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    std::string uid = GetUID();
    if (pdata->GetSowedPlant(uid)) {
        pdata->GrowPlant(uid, grow_stage);
    } else {
        // A plant placed in the scene has no sowed record yet: its own object is recorded as
        // removed, and a new record with its own uid takes over. A built plant skips the removal.
        if (!was_built) pdata->RemoveObject(uid);
        const Transform& t = GetTransform();
        auto record = pdata->AddPlant(data->id, SceneNav::GetCurrentScene(), t.Position(), t.Rotation(), grow_stage);
        uid = record->uid;
    }
    // Spawn takes the stage and placement from the record, so the record has to be written first.
    Spawn(uid, nullptr);
    // At the end of the frame, not now: an action may still use this destructible right after.
    // Meanwhile the replaced plant neither grows nor counts as a plant.
    replaced_ = true;
    // Goes to the scene directly and not through Selectable::Destroy, whose onDestroy would run
    // OnDeath and remove the record the next stage lives on.
    GetScene().Destroy(&GetSceneObject());
}

void Plant::AddWater(PlayerCharacter*) {
    // Watering again restarts the timer and does not stack the boost. With the defaults the
    // multiplier is 1 + 1 = 2, so 4 game hours of water bring 8 hours of growth.
    boost_mult = 1.f + water_grow_boost;
    boost_timer = water_duration;
}

void Plant::Harvest(PlayerCharacter* character) {
    PlayerData* pdata = PlayerData::Get();
    // Room in the inventory is checked before anything changes, so when there is none the fruit
    // stays on the plant.
    if (!fruit || !has_fruit || IsGone() || !pdata || !pdata->CanTakeItem(fruit->id, 1)) return;
    SceneObject* model = fruit_model.Get();
    const Vec3 from = model ? model->GetTransform().Position() : GetTransform().Position();
    if (character) {
        character->GainItem(fruit, 1, from);
    } else {
        // Without a character the fruit goes straight into the inventory, which can take it
        // (checked above).
        int slot = pdata->AddItem(fruit->id, 1, fruit->durability);
        ItemTakeFX::DoTakeFX(from, fruit, slot);
    }
    // Cleared before the kill below, so that OnDeath sees no fruit and does not drop a second one.
    RemoveFruit();
    if (death_on_harvest)
        if (Destructible* d = destruct_.Get()) d->Kill();
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("plant", gather_audio, 0.8f, true);
    if (gather_fx) gather_fx->Instantiate(GetScene(), GetTransform().Position(), Math::kIdentity);
}

void Plant::RemoveFruit() {
    has_fruit = false;
    if (PlayerData* pdata = PlayerData::Get()) pdata->SetUniqueID(GetFruitUID(), 0);
}

void Plant::Kill() {
    if (Destructible* d = destruct_.Get()) d->Kill();
}

void Plant::OnFinishBuild() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !data) return;
    const Transform& t = GetTransform();
    auto record = pdata->AddPlant(data->id, SceneNav::GetCurrentScene(), t.Position(), t.Rotation(), growth_stage);
    // From here GetUID leads to the new record, so GrowPlant updates it instead of adding another.
    if (UniqueID* uid = unique_id_.Get(); uid && record) uid->unique_id = record->uid;
}

void Plant::OnDeath() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    pdata->RemovePlant(GetUID());
    const bool had_fruit = has_fruit;
    // A plant dying over a delay can no longer be harvested.
    has_fruit = false;
    const Vec3 pos = GetTransform().Position();
    if (had_fruit && fruit) Item::Create(fruit, pos, 1, fruit->durability);
    // The regrown plant is a new object at stage 0 with this one's place and rotation; the old
    // record is already gone.
    if (regrow_on_death && data) Create(data, pos, GetTransform().Rotation(), 0);
}

Selectable* Plant::GetSelectable() const {
    return selectable_.Get();
}
Destructible* Plant::GetDestructible() const {
    return destruct_.Get();
}
Buildable* Plant::GetBuildable() const {
    return buildable_.Get();
}

Plant* Plant::GetNearest(const Vec3& pos, float range) {
    return NearestObject(plant_list_, pos, range,
                         [](Plant* p) { return p->IsBuilding() || p->replaced_ ? nullptr : p; });
}

Plant* Plant::GetByUID(const std::string& uid) {
    // A plant without a UniqueID reports an empty uid and would match an empty request.
    if (uid.empty()) return nullptr;
    for (Plant* p : plant_list_)
        if (!p->replaced_ && p->GetUID() == uid) return p;
    return nullptr;
}

// Shared by Create and Spawn; gives nullptr when no object with a Plant can be made. It reads
// destruct_ straight after Instantiate, so it relies on OnCreate having run by then. A stage
// outside the range is pulled in: with 4 stages, 9 becomes 3 and -2 becomes 0.
Plant* Plant::Make(const PlantData* data, const Vec3& pos, const Quat& rot, SceneObject* parent, int stage) {
    const Template* prefab = data ? data->GetStagePrefab(stage) : nullptr;
    if (!prefab || !Engine::Current()) return nullptr;
    Scene& scene = Engine::Current()->CurrentScene();
    SceneObject* obj = prefab->Instantiate(scene, pos, rot, parent);
    Plant* p = obj ? obj->GetComponent<Plant>() : nullptr;
    if (!p) {
        // A template without a Plant on its root is undone at once, so that a failed call leaves
        // no stray object.
        if (obj) scene.DestroyNow(obj);
        return nullptr;
    }
    p->data = data;
    // OnCreate counted the stages from the template's own data, so they are counted again for the
    // data given here.
    p->CountStages();
    // Kept inside the stages, so that growing on from a stage read from a file cannot overflow.
    p->growth_stage = std::clamp(stage, 0, p->nb_stages - 1);
    p->was_built = true;
    if (Destructible* d = p->destruct_.Get()) d->was_built = true;
    return p;
}

// Takes the rotation from the template and does not finish the build, so no record is written
// here.
Plant* Plant::CreateBuildMode(const PlantData* data, const Vec3& pos, int stage) {
    const Template* prefab = data ? data->GetStagePrefab(stage) : nullptr;
    if (!prefab) return nullptr;
    return Make(data, pos, prefab->Root().rotation, nullptr, stage);
}

Plant* Plant::Create(const PlantData* data, const Vec3& pos, int stage) {
    Plant* p = CreateBuildMode(data, pos, stage);
    // A plant without a Buildable never reaches OnFinishBuild here and gets its record only when
    // it first grows.
    if (p)
        if (Buildable* b = p->GetBuildable()) b->FinishBuild();
    return p;
}

Plant* Plant::Create(const PlantData* data, const Vec3& pos, const Quat& rot, int stage) {
    Plant* p = CreateBuildMode(data, pos, stage);
    if (!p) return nullptr;
    // Set before the build finishes, because OnFinishBuild copies the transform into the record.
    p->GetTransform().SetRotation(rot);
    if (Buildable* b = p->GetBuildable()) b->FinishBuild();
    return p;
}

Plant* Plant::Spawn(const std::string& uid, SceneObject* parent) {
    PlayerData* pdata = PlayerData::Get();
    auto record = pdata ? pdata->GetSowedPlant(uid) : nullptr;
    if (!record) return nullptr;
    const PlantData* data = PlantData::Get(record->plant_id);
    if (!data) return nullptr;
    Vec3 pos;
    Quat rot;
    if (!SavedPlacement(record->pos, record->rot, pos, rot)) return nullptr;
    Plant* p = Make(data, pos, rot, parent, record->growth_stage);
    if (!p) return nullptr;
    // Ties the object to its record: growth, death and the fruit key look it up through GetUID.
    if (UniqueID* id = p->unique_id_.Get()) id->unique_id = uid;
    return p;
}

}  // namespace Tarnwick
