/*
 * Loads item definitions, keeps them in a list and in a map by id, and answers questions about
 * equipment, wear and merging. Load fills the list from a store folder and rebuilds the map from
 * it, so the two always change together. While a definition is read, Read tidies its lists and
 * remembers line numbers, which OnLoaded then uses to report an incomplete prefab or an id already
 * taken. Both registries hold plain pointers to definitions owned by the store.
 */
#include "data/ItemData.h"

#include <algorithm>

#include "actions/MAction.h"
#include "data/ConstructionData.h"
#include "data/PlantData.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"

namespace Tarnwick {

std::vector<const ItemData*> ItemData::item_data;
std::unordered_map<std::string, const ItemData*, ItemData::IdHash, std::equal_to<>> ItemData::item_dict;

void ItemData::Describe(Fields<ItemData>& f) {
    f.Base<CraftData>()
        .Field("type", &ItemData::type)
        .Field("inventory_max", &ItemData::inventory_max)
        .Field("durability_type", &ItemData::durability_type)
        .Field("durability", &ItemData::durability)
        .Field("equip_slot", &ItemData::equip_slot)
        .Field("equip_side", &ItemData::equip_side)
        .Field("armor", &ItemData::armor)
        .Field("equip_bonus", &ItemData::equip_bonus)
        .Field("weapon", &ItemData::weapon)
        .Field("ranged", &ItemData::ranged)
        .Field("damage", &ItemData::damage)
        .Field("range", &ItemData::range)
        .Field("strike_per_attack", &ItemData::strike_per_attack)
        .Field("strike_interval", &ItemData::strike_interval)
        .Field("eat_hp", &ItemData::eat_hp)
        .Field("eat_hunger", &ItemData::eat_hunger)
        .Field("eat_thirst", &ItemData::eat_thirst)
        .Field("eat_happiness", &ItemData::eat_happiness)
        .Field("eat_bonus", &ItemData::eat_bonus)
        .Field("eat_bonus_duration", &ItemData::eat_bonus_duration)
        .Field("actions", &ItemData::actions)
        .Field("container_data", &ItemData::container_data)
        .Field("plant_data", &ItemData::plant_data)
        .Field("construction_data", &ItemData::construction_data)
        .Field("projectile_group", &ItemData::projectile_group)
        .Field("item_prefab", &ItemData::item_prefab)
        .Field("equipped_prefab", &ItemData::equipped_prefab)
        .Field("projectile_prefab", &ItemData::projectile_prefab);
}

void ItemData::Load(const ContentStore& store, std::string_view items_folder) {
    // Registered before the registries are filled, so they never point into a store whose unload
    // goes unnoticed.
    WatchStore();
    item_data = store.LoadFolder<ItemData>(items_folder);
    item_dict.clear();
    // A duplicate id is reported by OnLoaded; the first definition keeps the id, so one slip in
    // the content does not empty the later registries.
    for (const ItemData* item : item_data) item_dict.emplace(item->id, item);
}

void ItemData::Load(std::string_view items_folder) {
    // With no engine running there is no content, so old entries are dropped rather than kept.
    if (Engine* engine = Engine::Current()) {
        Load(engine->Content(), items_folder);
    } else {
        item_data.clear();
        item_dict.clear();
    }
}

const ItemData* ItemData::Get(std::string_view item_id) {
    if (item_id.empty()) return nullptr;
    auto it = item_dict.find(item_id);
    return it == item_dict.end() ? nullptr : it->second;
}

const std::vector<const ItemData*>& ItemData::GetAll() {
    return item_data;
}

// Gives a small dense number for the four slots it knows. Every other slot, Slot5 to Slot9
// included, gives -1, so check the result before using it as a key.
int ItemData::GetEquipIndex(EquipSlot slot) {
    switch (slot) {
        case EquipSlot::Hand:
            return 0;
        case EquipSlot::Head:
            return 1;
        case EquipSlot::Body:
            return 2;
        case EquipSlot::Feet:
            return 3;
        default:
            return -1;
    }
}

// The inverse of GetEquipIndex for 0 to 3; any other index, such as the -1 it returns, gives None.
EquipSlot ItemData::GetEquipType(int index) {
    switch (index) {
        case 0:
            return EquipSlot::Hand;
        case 1:
            return EquipSlot::Head;
        case 2:
            return EquipSlot::Body;
        case 3:
            return EquipSlot::Feet;
        default:
            return EquipSlot::None;
    }
}

int ItemData::GetDurabilityPercent(float current_durability) const {
    // With a full durability of 60, a current value of 7.5 gives 0.125, then 12.5, which rounds to
    // the even 12. A current value above 60 is held at 100.
    float ratio = std::clamp(current_durability / durability, 0.f, 1.f);
    if (ratio != ratio) ratio = 0.f;  // 0/0 for an item without durability
    return Math::RoundToInt(ratio * 100.f);
}

const MAction* ItemData::FindMergeAction(const ItemData* other) const {
    if (!other) return nullptr;
    // Hands over only a group test, so items and world objects share one search, and the order of
    // `actions` decides between several matches.
    return FindMergeActionWith([other](const GroupData* g) { return other->HasGroup(g); });
}

// Lives here because the header only forward-declares the action classes, and the search template
// there cannot cast between incomplete types. An action of another kind gives null and is skipped.
const MAction* ItemData::AsMergeAction(const SAction* action) {
    return dynamic_cast<const MAction*>(action);
}

const GroupData* ItemData::MergeTarget(const MAction* action) {
    return action->merge_target;
}

void ItemData::Read(const JsonValue& root, ReadContext& ctx) {
    // The base goes first: it fills the fields, and the lists must be filled before their empty
    // entries can be taken out.
    CraftData::Read(root, ctx);
    LeaveOutEmpty(equip_bonus, root, "equip_bonus", ctx);
    LeaveOutEmpty(eat_bonus, root, "eat_bonus", ctx);
    LeaveOutEmpty(actions, root, "actions", ctx);
    const JsonValue* prefab = root.Find("item_prefab");
    // Kept because OnLoaded no longer has the JSON at hand; without the field, the line of the
    // whole definition stands in.
    prefab_line_ = prefab ? prefab->line : root.line;
}

std::vector<std::string> ItemData::MissingPrefabComponents() const {
    std::vector<std::string> missing;
    for (const char* type : {"Item", "Selectable", "UniqueID"})
        if (!item_prefab || !item_prefab->RootHasComponent(type)) missing.emplace_back(type);
    return missing;
}

void ItemData::OnLoaded(ReadContext& ctx) {
    if (item_prefab && ctx.errors) {
        // Reported but not counted against the file: the item still exists in inventories,
        // it only cannot lie on the ground.
        std::vector<std::string> missing = MissingPrefabComponents();
        if (!missing.empty()) {
            std::string list;
            for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
            ctx.errors->push_back(ctx.file + ":" + std::to_string(prefab_line_) + ": item_prefab '" +
                                  item_prefab->AssetId() + "' makes an object without " + list +
                                  ": the item can never be dropped or taken");
        }
    }
    // The duplicate search needs an id to compare, a store to search and somewhere to report.
    if (id.empty() || !ctx.store || !ctx.errors) return;
    for (auto& asset : ctx.store->All()) {
        if (asset.get() == this) return;  // only the later of two files reports
        auto* other = dynamic_cast<const ItemData*>(asset.get());
        // A definition that failed to load does not hold its id. The search stops at the first
        // match, so a third item with the same id reports once, naming the first.
        if (other && other->IsLoaded() && other->id == id) {
            // Reported but not counted against this file: the first definition keeps the id and
            // this one still loads, as constructions and plants with a shared id do.
            ctx.errors->push_back(ctx.file + ":" + std::to_string(id_line_) + ": item id '" + id +
                                  "' is already used by " + other->SourceFile() +
                                  "; the first definition keeps it");
            return;
        }
    }
}

}  // namespace Tarnwick
