#pragma once
#include <string_view>
#include <vector>

#include "data/CraftData.h"
#include "data/DataEnums.h"
#include "engine/content/Template.h"

namespace Tarnwick {

class ContentStore;

// Something the player can build in the world: a fire, a box, a shelter.
class ConstructionData : public CraftData {
public:
    static void Describe(Fields<ConstructionData>& f);

    static void Load(const ContentStore& store, std::string_view folder);
    static void Load(std::string_view folder);
    // The first construction with that id in load order; none for an unknown id.
    static const ConstructionData* Get(std::string_view id);
    static const std::vector<const ConstructionData*>& GetAll();

    const ConstructionData* GetConstruction() const override { return this; }
    bool HasDurability() const { return durability_type != DurabilityType::None && durability >= 0.1f; }
    void Read(const JsonValue& root, ReadContext& ctx) override;
    // Reports a construction template that lacks what a construction is made of.
    void OnLoaded(ReadContext& ctx) override;

    const Template* construction_prefab = nullptr;
    const ItemData* take_item_data = nullptr;  // given back when the construction is taken
    DurabilityType durability_type = DurabilityType::None;
    float durability = 0.f;

    static std::vector<const ConstructionData*> construction_data;

private:
    int prefab_line_ = 0;
};

}  // namespace Tarnwick
