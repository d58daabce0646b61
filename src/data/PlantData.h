#pragma once
#include <string_view>
#include <vector>

#include "data/CraftData.h"
#include "engine/content/Template.h"

namespace Tarnwick {

class ContentStore;

// Something the player can sow; grows through stages.
class PlantData : public CraftData {
public:
    static void Describe(Fields<PlantData>& f);

    static void Load(const ContentStore& store, std::string_view folder);
    static void Load(std::string_view folder);
    // The first plant with that id in load order; none for an unknown id.
    static const PlantData* Get(std::string_view id);
    static const std::vector<const PlantData*>& GetAll();

    const PlantData* GetPlant() const override { return this; }
    // The template of a growth stage, or the grown plant's outside 0..stages-1 and for a stage
    // listed without one.
    const Template* GetStagePrefab(int stage) const;
    void Read(const JsonValue& root, ReadContext& ctx) override;
    // Reports a stage template that lacks what a plant is made of, or its definition.
    void OnLoaded(ReadContext& ctx) override;

    const Template* plant_prefab = nullptr;
    std::vector<const Template*> growth_stage_prefabs;

    static std::vector<const PlantData*> plant_data;

private:
    int prefab_line_ = 0;
    int stages_line_ = 0;
};

}  // namespace Tarnwick
