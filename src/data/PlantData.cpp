/*
 * Loads plant definitions, finds them by id and picks the template for a growth stage. Load
 * replaces the whole registry with the plants of one folder; the store keeps ownership. Read notes
 * the lines where the templates are set, and OnLoaded uses them when it checks that each template
 * has the components and the setting a plant needs.
 */
#include "data/PlantData.h"

#include "data/TemplateCheck.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Json.h"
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

// Searches plants only, unlike CraftData::Get, where an item or construction with the same id
// would be found first.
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

void PlantData::Read(const JsonValue& root, ReadContext& ctx) {
    CraftData::Read(root, ctx);
    const JsonValue* prefab = root.Find("plant_prefab");
    const JsonValue* stages = root.Find("growth_stage_prefabs");
    prefab_line_ = prefab ? prefab->line : root.line;
    // One line serves the whole list, so messages about a stage also carry its index.
    stages_line_ = stages ? stages->line : root.line;
}

void PlantData::OnLoaded(ReadContext& ctx) {
    CraftData::OnLoaded(ctx);
    auto check = [&](const Template* t, const std::string& field, int line) {
        TemplateCheck::RequireRootComponents(t, {"Plant", "Buildable", "Selectable", "UniqueID"}, field, line, ctx);
        // The stage count is read from the definition at creation, before any code can set it.
        TemplateCheck::RequireRootSetting(t, "Plant", "data", field, line, ctx);
    };
    check(plant_prefab, "plant_prefab", prefab_line_);
    for (size_t i = 0; i < growth_stage_prefabs.size(); ++i)
        if (growth_stage_prefabs[i] && growth_stage_prefabs[i] != plant_prefab)
            check(growth_stage_prefabs[i], "growth_stage_prefabs[" + std::to_string(i) + "]", stages_line_);
}

}  // namespace Tarnwick
