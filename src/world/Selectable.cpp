/*
 * Lets the player hover, use and find world objects. Each object is in a full list for its whole
 * life and in an active list while it is not culled; SetActive moves it in and out of the latter,
 * and the nearest queries and GetByUID search only there. Use picks one response, in the order
 * merge action, automatic action, action selector, and then tells the onUse listeners. Destroy
 * informs other components through onDestroy, which is how a plant learns of its death. Groups are
 * copied at creation, so that changes in play leave the configured list alone.
 */
#include "world/Selectable.h"

#include <algorithm>

#include "actions/AAction.h"
#include "actions/MAction.h"
#include "data/GameData.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "fx/ItemMergeFX.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "state/UniqueID.h"
#include "ui/ActionSelector.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "ui/TheUI.h"
#include "world/Buildable.h"
#include "world/Destructible.h"
#include "world/NearestObject.h"

namespace Tarnwick {

void Selectable::Describe(Fields<Selectable>& f) {
    f.Field("use_range", &Selectable::use_range)
        .Field("surface", &Selectable::surface)
        .Field("actions", &Selectable::actions)
        .Field("groups", &Selectable::groups)
        .Field("active_range", &Selectable::active_range)
        .Field("always_run_scripts", &Selectable::always_run_scripts)
        .Field("outline", &Selectable::outline)
        .Field("generate_outline", &Selectable::generate_outline)
        .Field("outline_material", &Selectable::outline_material)
        .Field("dont_optimize", &Selectable::dont_optimize);
}

void Selectable::OnCreate() {
    destruct_ = GetComponent<Destructible>();
    unique_id_ = GetComponent<UniqueID>();
    buildable_ = GetComponent<Buildable>();
    selectable_list_.Add(this);
    active_list_.Add(this);
    active_groups_.insert(active_groups_.end(), groups.begin(), groups.end());
    is_active_ = true;
    // Only behaviours present now are remembered; SetActive does not switch a component added
    // later.
    for (auto& c : GetSceneObject().Components())
        if (!c->IsRemoved() && TypeRegistry::IsBehaviour(*c)) scripts_.emplace_back(c.get());
}

void Selectable::Start() {
    GenerateAutomaticOutline();
    if (!active_groups_.empty()) MakeMergeMarker();
}

void Selectable::MakeMergeMarker() {
    const GameData* game = GameData::Get();
    // The merge_fx_ test makes repeated calls harmless, which AddGroup relies on as it calls this
    // for each new group.
    if (merge_fx_ || !TheGame::IsMobile() || !game || !game->item_merge_fx) return;
    SceneObject* fx =
        game->item_merge_fx->Instantiate(GetScene(), GetPosition(), game->item_merge_fx->Root().rotation);
    if (ItemMergeFX* marker = fx ? fx->GetComponentInChildren<ItemMergeFX>(true) : nullptr) {
        marker->target = Ref<Selectable>(this);
        marker->SetEnabled(is_active_);
        merge_fx_ = Ref<ItemMergeFX>(marker);
    }
}

void Selectable::Update() {
    // Applies the hover state found by the previous update; the new state is read just below.
    if (SceneObject* o = outline.Get(); o && o->ActiveSelf() != is_hovered_) o->SetActive(is_hovered_);
    PlayerControlsMouse* mouse = PlayerControlsMouse::Get();
    is_hovered_ = mouse && mouse->IsInRaycast(&GetSceneObject());
}

void Selectable::OnRemove() {
    selectable_list_.Remove(this);
    active_list_.Remove(this);
    // The marker was instantiated without a parent, so it does not go away with this object.
    if (ItemMergeFX* m = merge_fx_.Get()) GetScene().Destroy(&m->GetSceneObject());
}

// A selected slot in the equip bar wins over one in the inventory bar. A merge action that exists
// but cannot be done falls through to the automatic one, and that to the selector.
void Selectable::Use(PlayerCharacter* character, const Vec3& pos) {
    if (!Enabled()) return;
    ItemSlot* slot = nullptr;
    if (EquipBar* bar = EquipBar::Get()) slot = bar->GetSelectedSlot();
    if (!slot)
        if (InventoryBar* bar = InventoryBar::Get()) slot = bar->GetSelectedSlot();

    const MAction* merge = nullptr;
    if (slot && slot->GetItem()) merge = slot->GetItem()->FindMergeAction(this);
    const AAction* automatic = FindAutoAction(character);

    if (merge && merge->CanDoAction(character, this)) {
        merge->DoAction(character, slot, this);
        if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
    } else if (automatic && automatic->CanDoAction(character, this)) {
        automatic->DoAction(character, this);
    } else if (!actions.empty()) {
        if (ActionSelector* selector = ActionSelector::Get()) selector->Show(character, this, pos);
    }
    // Runs whichever branch was taken, and also when there was no action; a provider with
    // take_by_default depends on this.
    onUse(character);
}

const AAction* Selectable::FindAutoAction(PlayerCharacter* character) {
    for (const SAction* a : actions) {
        // The list holds both kinds of action; the cast skips those that are not automatic, and
        // the first one that can be done wins, so list order is priority.
        auto* automatic = dynamic_cast<const AAction*>(a);
        if (automatic && automatic->CanDoAction(character, this)) return automatic;
    }
    return nullptr;
}

void Selectable::Select() {
    onSelect();
}

// Culls or restores the object. With turn_off_object the whole scene object is switched, otherwise
// its remembered scripts one by one. With always_run_scripts only this component is switched, in
// either mode.
void Selectable::SetActive(bool visible, bool turn_off_object) {
    if (is_active_ == visible) return;
    // Refuses only hiding, so an object that is already inactive can still be shown.
    if (dont_optimize && !visible) return;
    // A ghost being placed keeps its parts as build mode set them: culling would switch them
    // back on, or stop the ghost from following the pointer.
    if (Buildable* b = buildable_.Get(); b && b->IsBuilding()) return;
    if (turn_off_object) {
        if (!always_run_scripts) GetSceneObject().SetActive(visible);
        SetEnabled(visible);
    } else {
        SetEnabled(visible);
        if (!always_run_scripts)
            for (auto& s : scripts_)
                if (Component* c = s.Get(); c && c != this) c->SetEnabled(visible);
    }
    is_active_ = visible;
    // Update does not refresh the hover while this component is disabled, so an old value would
    // linger.
    is_hovered_ = false;
    // A culled object's marker takes no frame step, so markers cost only around the player.
    if (ItemMergeFX* m = merge_fx_.Get()) m->SetEnabled(visible);
    if (visible) {
        active_list_.Add(this);
    } else {
        active_list_.Remove(this);
    }
}

// The handlers run at once even with a delay, while the object itself stays until the delay has
// passed. Handlers must therefore clear what could still be used, as Plant::OnDeath does with its
// fruit.
void Selectable::Destroy(float delay) {
    // A second call must not run the death handlers again (a plant would drop its fruit twice).
    if (destroyed_) return;
    destroyed_ = true;
    GetScene().Destroy(&GetSceneObject(), delay);
    onDestroy();
}

void Selectable::AddGroup(const GroupData* group) {
    // Refusing a group already held keeps one entry for it, so a single RemoveGroup is enough to
    // take it back.
    if (!group || HasGroup(group)) return;
    active_groups_.push_back(group);
    // An object that gains its first group in play (a fire once lit) gets its marker then.
    if (IsStarted()) MakeMergeMarker();
}

void Selectable::RemoveGroup(const GroupData* group) {
    auto it = std::find(active_groups_.begin(), active_groups_.end(), group);
    // An existing marker stays, even when the last group goes.
    if (it != active_groups_.end()) active_groups_.erase(it);
}

bool Selectable::HasGroup(const GroupData* group) const {
    return group && std::find(active_groups_.begin(), active_groups_.end(), group) != active_groups_.end();
}

// One shared group is enough; an empty list matches nothing, so GetNearestGroup with an empty list
// gives nullptr.
bool Selectable::HasGroup(const std::vector<const GroupData*>& any) const {
    for (const GroupData* g : any)
        if (HasGroup(g)) return true;
    return false;
}

Vec3 Selectable::GetPosition() const {
    return GetTransform().Position();
}
Destructible* Selectable::GetDestructible() const {
    return destruct_.Get();
}

std::string Selectable::GetUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid ? uid->unique_id : std::string();
}

// Common base of the nearest queries: each passes its own test as filter, and disabled or
// switched-off objects are dropped before that test runs. Distance and ties follow NearestObject,
// so an object exactly at range is not found.
template <typename Filter>
Selectable* Selectable::Nearest(const Vec3& pos, float range, Filter filter) {
    return NearestObject(active_list_.Items(), pos, range, [&](Selectable* s) -> Selectable* {
        bool usable = s->Enabled() && s->GetSceneObject().ActiveSelf() && filter(s);
        return usable ? s : nullptr;
    });
}

Selectable* Selectable::GetNearest(const Vec3& pos, float range) {
    return Nearest(pos, range, [](Selectable*) { return true; });
}

Selectable* Selectable::GetNearestInteractable(const Vec3& pos, float range) {
    return Nearest(pos, range, [](Selectable* s) { return s->CanInteractWith(); });
}

Selectable* Selectable::GetNearestUseRange(const Vec3& pos, float range) {
    // Both limits apply: with range 10 and use_range 2, an object 3 away is passed over.
    return Nearest(pos, range,
                   [&](Selectable* s) { return Math::Distance(s->GetPosition(), pos) < s->use_range; });
}

Selectable* Selectable::GetNearestHover(const Vec3& pos, float range) {
    return Nearest(pos, range, [](Selectable* s) { return s->IsHovered(); });
}

Selectable* Selectable::GetNearestGroup(const GroupData* group, const Vec3& pos, float range) {
    return Nearest(pos, range, [&](Selectable* s) { return s->HasGroup(group); });
}

Selectable* Selectable::GetNearestGroup(const std::vector<const GroupData*>& any, const Vec3& pos,
                                        float range) {
    return Nearest(pos, range, [&](Selectable* s) { return s->HasGroup(any); });
}

Selectable* Selectable::GetByUID(const std::string& uid) {
    // Objects without a UniqueID report an empty uid, so an empty request would return the first
    // of them.
    if (uid.empty()) return nullptr;
    for (Selectable* s : active_list_.Items())
        if (s->GetUID() == uid) return s;
    return nullptr;
}

// Builds the outline from copies of the object's meshes drawn with outline_material. If no outline
// object is set, the first copy becomes it and later copies are attached below it.
void Selectable::GenerateAutomaticOutline() {
    if (!generate_outline || !outline_material) return;
    std::vector<MeshRenderer*> renderers;
    // Gathered before any copy is made, so that the copies are not outlined in turn.
    GetSceneObject().GetComponentsInChildren<MeshRenderer>(renderers, true);
    Scene& scene = GetScene();
    for (MeshRenderer* r : renderers) {
        // Only the mesh and a renderer with the outline material are copied: a copy of the
        // whole object would carry its selectable, item and unique id into every query.
        const MeshFilter* source = r->GetComponent<MeshFilter>();
        if (!source) continue;
        // What is not drawn now (unlit flames, a switched-off part) gets no outline.
        if (!r->Enabled() || !r->GetSceneObject().ActiveInHierarchy()) continue;
        Transform& from = r->GetTransform();
        SceneObject* copy = scene.CreateObject("OutlineMesh");
        copy->SetLayer(r->GetSceneObject().Layer());
        copy->GetTransform().SetPositionAndRotation(from.Position(), from.Rotation());
        // The copy has no parent yet, so the world scale can serve as its local scale; SetParent
        // below is told to keep the world placement.
        copy->GetTransform().SetLocalScale(from.LossyScale());
        auto* filter = copy->AddComponent<MeshFilter>();
        filter->primitive = source->primitive;
        filter->model = source->model;
        filter->SetMesh(source->GetMesh());
        auto* renderer = copy->AddComponent<MeshRenderer>();
        // One outline material for each material of the source, and at least one: 3 give 3, and 0
        // gives 1.
        renderer->materials.assign(std::max(1, r->MaterialCount()), outline_material);
        renderer->cast_shadows = false;
        renderer->receive_shadows = false;
        Transform* parent = outline ? &outline->GetTransform() : &GetTransform();
        copy->GetTransform().SetParent(parent, true);
        if (!outline) outline = copy;
    }
    // Starts out matching the hover state, so a new outline stays hidden until the object is
    // hovered.
    if (SceneObject* o = outline.Get()) o->SetActive(is_hovered_);
}

}  // namespace Tarnwick
