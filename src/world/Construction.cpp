/*
 * Keeps built world objects in step with the player state. New objects come from Make, which
 * instantiates the template and marks the copy as made during play. Finishing the build then
 * writes a record and takes over its uid, while Spawn starts from an existing record and reuses
 * the uid it has. Kill goes through the destructible or the selectable, and the selectable's
 * onDestroy leads to OnDeath, which deletes the record. Live instances share one static list,
 * which the lookups by distance and by uid walk.
 */
#include "world/Construction.h"

#include <algorithm>

#include "data/ConstructionData.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/SceneNav.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/Buildable.h"
#include "world/Destructible.h"
#include "world/NearestObject.h"
#include "world/SavedPlacement.h"
#include "world/Selectable.h"

namespace Tarnwick {

void Construction::Describe(Fields<Construction>& f) {
    f.Field("data", &Construction::data);
}

void Construction::OnCreate() {
    construct_list_.push_back(this);
    selectable_ = GetComponent<Selectable>();
    buildable_ = GetComponent<Buildable>();
    destruct_ = GetComponent<Destructible>();
    unique_id_ = GetComponent<UniqueID>();
    if (Selectable* s = selectable_.Get()) {
        s->onUse.Add(this, [this](PlayerCharacter* c) { OnUse(c); });
        s->onDestroy.Add(this, [this] { OnDeath(); });
    }
    if (Buildable* b = buildable_.Get()) b->onBuild.Add(this, [this] { OnFinishBuild(); });
}

void Construction::Start() {
    PlayerData* pdata = PlayerData::Get();
    // Make sets was_built before Start runs, so an object made during play skips this check; it
    // concerns scene-placed ones.
    if (!was_built && pdata && pdata->IsObjectRemoved(GetUID())) GetScene().DestroyNow(&GetSceneObject());
}

void Construction::OnRemove() {
    construct_list_.erase(std::remove(construct_list_.begin(), construct_list_.end(), this),
                          construct_list_.end());
}

void Construction::OnUse(PlayerCharacter*) {}

void Construction::OnFinishBuild() {
    PlayerData* pdata = PlayerData::Get();
    if (pdata && data) {
        const Transform& t = GetTransform();
        // The record takes the transform as it stands now, so position and rotation must be final
        // before the build is finished.
        auto record = pdata->AddConstruction(data->id, SceneNav::GetCurrentScene(), t.Position(), t.Rotation(),
                                             data->durability);
        // From here on the object answers to the record's uid, which OnDeath needs to delete that
        // same record.
        if (UniqueID* uid = unique_id_.Get(); uid && record) uid->unique_id = record->uid;
    }
}

void Construction::OnDeath() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    const std::string uid = GetUID();
    pdata->RemoveConstruction(uid);
    // A scene-placed object comes back with its scene, so Start needs this removal mark to drop it
    // again.
    if (!was_built) pdata->RemoveObject(uid);
}

void Construction::Kill() {
    if (Destructible* d = destruct_.Get()) {
        d->Kill();
    } else if (Selectable* s = selectable_.Get()) {
        s->Destroy(0.f);
    }
}

std::string Construction::GetUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid ? uid->unique_id : std::string();
}
Selectable* Construction::GetSelectable() const {
    return selectable_.Get();
}
Destructible* Construction::GetDestructible() const {
    return destruct_.Get();
}
Buildable* Construction::GetBuildable() const {
    return buildable_.Get();
}

Construction* Construction::GetNearest(const Vec3& pos, float range) {
    return NearestObject(construct_list_, pos, range, [](Construction* c) { return c; });
}

Construction* Construction::GetByUID(const std::string& uid) {
    // GetUID gives an empty string for objects without a UniqueID, so an empty search would match
    // the first of them.
    if (uid.empty()) return nullptr;
    for (Construction* c : construct_list_)
        if (c->GetUID() == uid) return c;
    return nullptr;
}

Construction* Construction::Make(const ConstructionData* data, const Vec3& pos, const Quat& rot,
                                 SceneObject* parent) {
    if (!data || !data->construction_prefab || !Engine::Current()) return nullptr;
    Scene& scene = Engine::Current()->CurrentScene();
    SceneObject* obj = data->construction_prefab->Instantiate(scene, pos, rot, parent);
    Construction* c = obj ? obj->GetComponent<Construction>() : nullptr;
    if (!c) {
        // A template without the component cannot stand for a record: nothing is left behind.
        if (obj) scene.DestroyNow(obj);
        return nullptr;
    }
    c->data = data;
    c->was_built = true;
    // The destructible needs the flag too, or its Kill would list an object made during play as a
    // removed scene object.
    if (Destructible* d = c->destruct_.Get()) d->was_built = true;
    return c;
}

Construction* Construction::CreateBuildMode(const ConstructionData* data, const Vec3& pos) {
    if (!data || !data->construction_prefab) return nullptr;
    return Make(data, pos, data->construction_prefab->Root().rotation, nullptr);
}

Construction* Construction::Create(const ConstructionData* data, const Vec3& pos) {
    Construction* c = CreateBuildMode(data, pos);
    if (c)
        if (Buildable* b = c->GetBuildable()) b->FinishBuild();
    return c;
}

Construction* Construction::Create(const ConstructionData* data, const Vec3& pos, const Quat& rot) {
    Construction* c = CreateBuildMode(data, pos);
    if (!c) return nullptr;
    // FinishBuild records the current transform, so the rotation goes in first; otherwise the
    // record would keep the template's rotation.
    c->GetTransform().SetRotation(rot);
    if (Buildable* b = c->GetBuildable()) b->FinishBuild();
    return c;
}

Construction* Construction::Spawn(const std::string& uid, SceneObject* parent) {
    PlayerData* pdata = PlayerData::Get();
    auto record = pdata ? pdata->GetConstructed(uid) : nullptr;
    if (!record) return nullptr;
    const ConstructionData* data = ConstructionData::Get(record->construction_id);
    if (!data) return nullptr;
    Vec3 pos;
    Quat rot;
    if (!SavedPlacement(record->pos, record->rot, pos, rot)) return nullptr;
    Construction* c = Make(data, pos, rot, parent);
    if (!c) return nullptr;
    // The build is not finished here, because that would add a second record with its own uid. The
    // copy gets the saved uid instead, so OnDeath reaches the record it was made from.
    if (UniqueID* id = c->unique_id_.Get()) id->unique_id = uid;
    return c;
}

}  // namespace Tarnwick
