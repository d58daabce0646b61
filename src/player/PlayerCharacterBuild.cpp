// Building of PlayerCharacter: crafting straight into the world, and build mode, in which a
// ghost is placed, walked to and finished, paying the cost only at completion.
#include "data/ConstructionData.h"
#include "data/CraftData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/core/Scene.h"
#include "game/TheAudio.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "ui/TheUI.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Plant.h"

namespace Tarnwick {

namespace {
constexpr float kCraftAhead = 0.4f;  // direct crafting puts the object this far in front

void PlayCraftSound(const AudioClip* clip) {
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("craft", clip, 0.8f, true);
}
}  // namespace

bool PlayerCharacter::IsBuildMode() const {
    Buildable* b = current_buildable.Get();
    return b && b->IsBuilding();
}

void PlayerCharacter::CraftCraftable(const CraftData* data) {
    if (!data) return;
    if (const ItemData* item = data->GetItem()) {
        CraftItem(item, true);
    } else if (const ConstructionData* construction = data->GetConstruction()) {
        CraftConstructionBuildMode(construction, true, nullptr);
    } else if (const PlantData* plant = data->GetPlant()) {
        CraftPlantBuildMode(plant, 0, true, nullptr);
    }
    PlayCraftSound(data->craft_sound);
}

Construction* PlayerCharacter::CraftConstruction(const ConstructionData* construct, bool pay_craft_cost) {
    if (!construct) return nullptr;
    if (pay_craft_cost) {
        if (!CanCraft(construct, false)) return nullptr;
        PayCraftingCost(construct);
    }
    Transform& t = GetTransform();
    return Construction::Create(construct, t.Position() + t.Forward() * kCraftAhead);
}

Plant* PlayerCharacter::CraftPlant(const PlantData* plant, bool pay_craft_cost) {
    if (!plant) return nullptr;
    if (pay_craft_cost) {
        if (!CanCraft(plant, false)) return nullptr;
        PayCraftingCost(plant);
    }
    Transform& t = GetTransform();
    return Plant::Create(plant, t.Position() + t.Forward() * kCraftAhead, 0);
}

void PlayerCharacter::BuildItem(int slot, const Vec3&) {
    PlayerData* pdata = PlayerData::Get();
    InventoryItemRef r = pdata ? pdata->GetItemSlot(slot) : nullptr;
    const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr;
    if (!d || !d->construction_data) return;
    const float durability = r->durability;
    pdata->RemoveItemAt(slot, 1);
    // Placed ahead of the character like any direct craft; the given point is not used.
    Construction* built = CraftConstruction(d->construction_data, false);
    if (built && d->HasDurability())
        if (auto record = pdata->GetConstructed(built->GetUID())) record->durability = durability;
    if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
    Buildable* b = built ? built->GetBuildable() : nullptr;
    PlayCraftSound(b ? b->build_audio : nullptr);
}

void PlayerCharacter::CraftConstructionBuildMode(const ConstructionData* item, bool pay_craft_cost,
                                                 std::function<void(Buildable*)> callback) {
    if (!item || (pay_craft_cost && !CanCraft(item, false))) return;
    CancelBuilding();
    Construction* c = Construction::CreateBuildMode(item, GetTransform().Position());
    Buildable* b = c ? c->GetBuildable() : nullptr;
    current_buildable = b;
    if (b) b->StartBuild();
    clicked_build = false;
    build_pay_cost = pay_craft_cost;
    build_callback = std::move(callback);
}

void PlayerCharacter::CraftPlantBuildMode(const PlantData* plant, int stage, bool pay_craft_cost,
                                          std::function<void(Buildable*)> callback) {
    if (!plant || (pay_craft_cost && !CanCraft(plant, false))) return;
    CancelBuilding();
    Plant* p = Plant::CreateBuildMode(plant, GetTransform().Position(), stage);
    Buildable* b = p ? p->GetBuildable() : nullptr;
    current_buildable = b;
    if (b) b->StartBuild();
    clicked_build = false;
    build_pay_cost = pay_craft_cost;
    build_callback = std::move(callback);
}

void PlayerCharacter::TryBuildAt(const Vec3& pos) {
    Buildable* b = current_buildable.Get();
    if (clicked_build || !b) return;
    b->GetTransform().SetPosition(pos);
    const bool valid = b->CheckIfCanBuild();
    if (!valid && !TheGame::IsMobile()) return;
    // On a phone an invalid spot is still shown where the finger was; the character stays.
    b->SetBuildPosition(pos);
    if (valid) {
        clicked_build = true;
        MoveTo(pos);
    }
}

void PlayerCharacter::CompleteBuildingWhereItStands() {
    if (Buildable* b = current_buildable.Get()) CompleteBuilding(b->GetTransform().Position());
}

void PlayerCharacter::CompleteBuilding(const Vec3& pos) {
    Buildable* b = current_buildable.Get();
    if (!b) return;
    const CraftData* data = nullptr;
    if (Construction* c = b->GetComponent<Construction>()) data = c->data;
    if (Plant* p = b->GetComponent<Plant>()) data = p->data;
    // The near-group rule is not asked again: the station was there when the build began.
    if (!data || (build_pay_cost && !CanCraft(data, true))) return;
    b->SetBuildPosition(pos);
    if (!b->CheckIfCanBuild()) return;  // stays pending
    FaceTorward(pos);
    if (build_pay_cost) PayCraftingCost(data);
    b->FinishBuild();
    // Own copies first: the callback may start a new build, and the selection is cancelled
    // only once this buildable is no longer the current one, or cancelling would destroy it.
    Ref<Buildable> built(b);
    std::function<void(Buildable*)> callback = std::move(build_callback);
    current_buildable.Reset();
    build_callback = nullptr;
    clicked_build = false;
    auto_move = false;
    if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
    if (Buildable* done = built.Get()) {
        PlayCraftSound(done->build_audio);
        onBuild(done);
        if (callback && built) callback(built.Get());
    }
    is_action = true;
    Wait(1.f, [this] { is_action = false; });
}

void PlayerCharacter::CancelBuilding() {
    Buildable* b = current_buildable.Get();
    if (!b) return;
    current_buildable.Reset();
    build_callback = nullptr;
    clicked_build = false;
    GetScene().Destroy(&b->GetSceneObject());
}

}  // namespace Tarnwick
