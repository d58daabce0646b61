#pragma once
#include <concepts>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/BonusEffectData.h"
#include "data/CraftData.h"
#include "data/DataEnums.h"
#include "engine/content/Template.h"
#include "engine/core/TextHash.h"

namespace Tarnwick {

class ContentStore;
class MAction;
class SAction;

// Something the player can hold: a resource, a food, a tool, a weapon or a piece of armour.
class ItemData : public CraftData {
public:
    static void Describe(Fields<ItemData>& f);

    // Refills the item registry from a content folder (sorted by path). A second item with an
    // id already taken stays in the list but the id keeps finding the first one.
    static void Load(const ContentStore& store, std::string_view items_folder);
    static void Load(std::string_view items_folder);  // from the running engine's content
    static const ItemData* Get(std::string_view item_id);
    static const std::vector<const ItemData*>& GetAll();

    // The key of the equipped-items map for an equip slot (Hand 0 ... Feet 3), -1 for none.
    static int GetEquipIndex(EquipSlot slot);
    static EquipSlot GetEquipType(int index);

    const ItemData* GetItem() const override { return this; }

    // Wears out: a durability type other than None and a full durability of at least 0.1.
    bool HasDurability() const { return durability_type != DurabilityType::None && durability >= 0.1f; }
    // current / full, clamped to 0..1, as a whole percentage (halves to even).
    int GetDurabilityPercent(float current_durability) const;
    bool CanBeDropped() const { return item_prefab != nullptr; }
    // The components a dropped item's object needs that a copy of item_prefab would lack, of
    // Item, Selectable and UniqueID (all of them without a template).
    std::vector<std::string> MissingPrefabComponents() const;
    bool CanBeBuilt() const { return construction_data != nullptr; }
    bool CanBeSowed() const { return plant_data != nullptr; }

    // The first merge action in `actions` whose target group `other` carries; none otherwise.
    const MAction* FindMergeAction(const ItemData* other) const;
    // The same for any other side that answers HasGroup(group), such as a world object.
    template <typename Other>
    requires requires(const Other& o, const GroupData* g) {
        { o.HasGroup(g) } -> std::convertible_to<bool>;
    }
    const MAction* FindMergeAction(const Other* other) const {
        if (!other) return nullptr;
        return FindMergeActionWith([other](const GroupData* g) { return other->HasGroup(g); });
    }
    // The same with a test of the other side's groups.
    template <typename HasGroupFn>
    const MAction* FindMergeActionWith(HasGroupFn&& has_group) const;

    void Read(const JsonValue& root, ReadContext& ctx) override;
    void OnLoaded(ReadContext& ctx) override;

    ItemType type = ItemType::Basic;
    int inventory_max = 20;
    DurabilityType durability_type = DurabilityType::None;
    float durability = 0.f;
    EquipSlot equip_slot = EquipSlot::None;
    EquipSide equip_side = EquipSide::Default;
    int armor = 0;
    std::vector<const BonusEffectData*> equip_bonus;
    bool weapon = false;
    bool ranged = false;
    int damage = 0;
    float range = 1.f;
    int strike_per_attack = 0;
    float strike_interval = 0.f;
    int eat_hp = 0;
    int eat_hunger = 0;
    int eat_thirst = 0;
    int eat_happiness = 0;
    std::vector<const BonusEffectData*> eat_bonus;
    float eat_bonus_duration = 0.f;  // game hours
    std::vector<const SAction*> actions;
    const ItemData* container_data = nullptr;
    const PlantData* plant_data = nullptr;
    const ConstructionData* construction_data = nullptr;
    const GroupData* projectile_group = nullptr;
    const Template* item_prefab = nullptr;
    const Template* equipped_prefab = nullptr;
    const Template* projectile_prefab = nullptr;

    static std::vector<const ItemData*> item_data;
    // Looked up by string_view without making a string: Get runs for every slot every frame.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const { return static_cast<size_t>(HashText(id)); }
    };
    static std::unordered_map<std::string, const ItemData*, IdHash, std::equal_to<>> item_dict;

private:
    int prefab_line_ = 0;  // where the file sets "item_prefab", for messages
    static const MAction* AsMergeAction(const SAction* action);
    static const GroupData* MergeTarget(const MAction* action);
};

template <typename HasGroupFn>
const MAction* ItemData::FindMergeActionWith(HasGroupFn&& has_group) const {
    for (const SAction* a : actions)
        if (const MAction* m = AsMergeAction(a))
            if (has_group(MergeTarget(m))) return m;
    return nullptr;
}

}  // namespace Tarnwick
