#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/CraftCostData.h"
#include "data/GroupData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/content/Json.h"

namespace Tarnwick {

class ItemData;
class ConstructionData;
class PlantData;

// Base of everything the player can hold, build or sow: items, constructions and plants.
class CraftData : public Asset {
public:
    static void Describe(Fields<CraftData>& f);

    // Every definition of the three kinds: items, then constructions, then plants.
    static void Load();
    static const std::vector<const CraftData*>& GetAll();
    // The first definition with that id, in registry order; none for an unknown id.
    static const CraftData* Get(std::string_view id);
    static std::vector<const CraftData*> GetAllInGroup(const GroupData* group);
    // Only those that may be crafted and make at least one unit: a crafting menu category.
    static std::vector<const CraftData*> GetAllCraftableInGroup(const GroupData* group);

    // `group` is the very asset of one of this definition's groups.
    bool HasGroup(const GroupData* group) const;
    // Any of `groups` is one of this definition's groups.
    bool HasGroup(const std::vector<const GroupData*>& groups) const;

    // This definition when it is of that kind, otherwise none.
    virtual const ItemData* GetItem() const { return nullptr; }
    virtual const ConstructionData* GetConstruction() const { return nullptr; }
    virtual const PlantData* GetPlant() const { return nullptr; }

    // Units of each ingredient (an ingredient listed twice costs two) and the near group.
    CraftCostData GetCraftCost() const;

    void Read(const JsonValue& root, ReadContext& ctx) override;
    // The line of the file that sets "id" (1 when it is not set), for messages.
    int IdLine() const { return id_line_ > 0 ? id_line_ : 1; }

    std::string id;
    std::string title;
    const Asset* icon = nullptr;  // sprite
    std::string desc;
    std::vector<const GroupData*> groups;
    bool craftable = false;
    int craft_quantity = 1;
    const GroupData* craft_near = nullptr;
    std::vector<const ItemData*> craft_items;  // one entry per unit
    int craft_sort_order = 0;
    const AudioClip* craft_sound = nullptr;

    static std::vector<const CraftData*> craft_data;

protected:
    // Leaves out the entries of a list that name nothing (null or "" in the file), reporting
    // each, so that no reader of the list meets a hole; the definition still loads.
    template <typename T>
    static void LeaveOutEmpty(std::vector<const T*>& list, const JsonValue& root, const char* field,
                              ReadContext& ctx);

    // Registries point into a content store: make sure they are emptied when it goes.
    static void WatchStore();
    int id_line_ = 0;  // where the file sets "id", for messages
};

template <typename T>
void CraftData::LeaveOutEmpty(std::vector<const T*>& list, const JsonValue& root, const char* field,
                              ReadContext& ctx) {
    const JsonValue* entries = root.Find(field);
    std::vector<const T*> kept;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]) {
            kept.push_back(list[i]);
            continue;
        }
        // An entry that failed to read has its own message already.
        const JsonValue* entry = entries && i < entries->items.size() ? &entries->items[i] : nullptr;
        bool named_nothing = entry && (entry->IsNull() || (entry->IsString() && entry->string.empty()));
        if (named_nothing && ctx.errors) {
            // Not counted against the file: the rest of the definition is sound.
            ctx.errors->push_back(ctx.file + ":" + std::to_string(entry->line) + ": field '" + field +
                                  "': entry " + std::to_string(i) + " names nothing; it is left out");
        }
    }
    list = std::move(kept);
}

}  // namespace Tarnwick
