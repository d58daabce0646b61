#include "data/PlantData.h"

#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"

namespace Tarnwick {

std::vector<const PlantData*> PlantData::plant_data;

void PlantData::Describe(Fields<PlantData>& f) {
    f.Base<CraftData>()
        .Field("plant_prefab", &PlantData::plant_prefab)
        .Field("growth_stage_prefabs", &PlantData::growth_stage_prefabs);
}

void PlantData::Load(const ContentStore& store, std::string_view folder) {
    WatchStore();
    plant_data = store.LoadFolder<PlantData>(folder);
}

void PlantData::Load(std::string_view folder) {
    if (Engine* engine = Engine::Current()) {
        Load(engine->Content(), folder);
    } else {
        plant_data.clear();
    }
}

const PlantData* PlantData::Get(std::string_view id) {
    for (auto* d : plant_data)
        if (d->id == id) return d;
    return nullptr;
}

const std::vector<const PlantData*>& PlantData::GetAll() {
    return plant_data;
}

const Template* PlantData::GetStagePrefab(int stage) const {
    // A stage listed without a template (null or "") shows the grown plant rather than nothing.
    if (stage >= 0 && stage < static_cast<int>(growth_stage_prefabs.size()) && growth_stage_prefabs[stage])
        return growth_stage_prefabs[stage];
    return plant_prefab;
}

}  // namespace Tarnwick
