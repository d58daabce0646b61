/*
 * Holds what items, constructions and plants have in common: the shared fields, the reading of ids
 * and lists, and a combined registry for lookups by id or group. The combined list is a copy of
 * pointers taken from the three kinds' own registries, so those are filled first and Load is run
 * again after one of them changes. Content stores own the definitions; an unload handler empties
 * the registries that point into a store that goes away.
 */
#include "data/CraftData.h"

#include <algorithm>

#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Json.h"

namespace Tarnwick {

std::vector<const CraftData*> CraftData::craft_data;

void CraftData::Describe(Fields<CraftData>& f) {
    f.Field("id", &CraftData::id)
        .Field("title", &CraftData::title)
        .Field("icon", &CraftData::icon)
        .Field("desc", &CraftData::desc)
        .Field("groups", &CraftData::groups)
        .Field("craftable", &CraftData::craftable)
        .Field("craft_quantity", &CraftData::craft_quantity)
        .Field("craft_near", &CraftData::craft_near)
        .Field("craft_items", &CraftData::craft_items)
        .Field("craft_sort_order", &CraftData::craft_sort_order)
        .Field("craft_sound", &CraftData::craft_sound);
}

void CraftData::Read(const JsonValue& root, ReadContext& ctx) {
    Asset::Read(root, ctx);
    // The lists are cleaned before anything else uses them, because an entry's index must still
    // match its position in the file for the message to give the right line.
    LeaveOutEmpty(groups, root, "groups", ctx);
    LeaveOutEmpty(craft_items, root, "craft_items", ctx);
    const JsonValue* v = root.Find("id");
    id_line_ = v ? v->line : root.line;
    if (id.empty()) {
        // The field name is set only around the error, so that later messages do not inherit "id".
        ctx.field = "id";
        ctx.Error(v ? *v : root, "a definition needs a non-empty id");
        ctx.field.clear();
    }
}

void CraftData::WatchStore() {
    // One handler serves all four registries, so the flag keeps repeated loads from adding more.
    static bool watching = false;
    if (watching) return;
    watching = true;
    ContentStore::AddUnloadHandler([](const ContentStore& store) {
        // The first entry stands for the whole list. It is dereferenced here, so the definitions
        // must still exist when the handler runs.
        auto from = [&store](const auto& list) { return !list.empty() && list.front()->Store() == &store; };
        if (from(ItemData::item_data)) {
            ItemData::item_data.clear();
            ItemData::item_dict.clear();
        }
        if (from(ConstructionData::construction_data)) ConstructionData::construction_data.clear();
        if (from(PlantData::plant_data)) PlantData::plant_data.clear();
        if (from(craft_data)) craft_data.clear();
    });
}

void CraftData::Load() {
    craft_data.clear();
    // The order decides which definition Get returns for a shared id: an item wins over a
    // construction, and a construction over a plant.
    for (auto* d : ItemData::GetAll()) craft_data.push_back(d);
    for (auto* d : ConstructionData::GetAll()) craft_data.push_back(d);
    for (auto* d : PlantData::GetAll()) craft_data.push_back(d);
}

const std::vector<const CraftData*>& CraftData::GetAll() {
    return craft_data;
}

const CraftData* CraftData::Get(std::string_view id) {
    for (auto* d : craft_data)
        if (d->id == id) return d;
    return nullptr;
}

std::vector<const CraftData*> CraftData::GetAllInGroup(const GroupData* group) {
    std::vector<const CraftData*> out;
    for (auto* d : craft_data)
        if (d->HasGroup(group)) out.push_back(d);
    return out;
}

std::vector<const CraftData*> CraftData::GetAllCraftableInGroup(const GroupData* group) {
    std::vector<const CraftData*> out;
    for (auto* d : craft_data)
        if (d->HasGroup(group) && d->craftable && d->craft_quantity > 0) out.push_back(d);
    return out;
}

bool CraftData::HasGroup(const GroupData* group) const {
    // A null group matches nothing, so callers may pass an unset field.
    if (!group) return false;
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool CraftData::HasGroup(const std::vector<const GroupData*>& others) const {
    for (auto* g : others)
        if (HasGroup(g)) return true;
    return false;
}

CraftCostData CraftData::GetCraftCost() const {
    CraftCostData cost;
    for (const ItemData* item : craft_items) {
        if (!item) continue;
        // Counts repeats: wood, wood, stone becomes wood 2 and stone 1, with wood first because it
        // was met first.
        cost.craft_items.Set(item, cost.craft_items.Get(item, 0) + 1);
    }
    cost.craft_near = craft_near;
    return cost;
}

}  // namespace Tarnwick
