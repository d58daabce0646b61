/*
 * Keeps the list of loaded constructions and checks each one's template. Load replaces the whole
 * list from a content folder, and Get and GetAll read from it. While an asset is read, Read notes
 * where its template was named, so that OnLoaded can report a problem at that line.
 */
#include "data/ConstructionData.h"

#include "data/ItemData.h"
#include "data/TemplateCheck.h"
#include "engine/content/Json.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"

namespace Tarnwick {

std::vector<const ConstructionData*> ConstructionData::construction_data;

void ConstructionData::Describe(Fields<ConstructionData>& f) {
    f.Base<CraftData>()
        .Field("construction_prefab", &ConstructionData::construction_prefab)
        .Field("take_item_data", &ConstructionData::take_item_data)
        .Field("durability_type", &ConstructionData::durability_type)
        .Field("durability", &ConstructionData::durability);
}

void ConstructionData::Load(const ContentStore& store, std::string_view folder) {
    WatchStore();
    construction_data = store.LoadFolder<ConstructionData>(folder);
}

void ConstructionData::Load(std::string_view folder) {
    if (Engine* engine = Engine::Current()) {
        Load(engine->Content(), folder);
    } else {
        // With no engine there is no content store, so the list is emptied and Get finds nothing
        // for any id.
        construction_data.clear();
    }
}

const ConstructionData* ConstructionData::Get(std::string_view id) {
    for (auto* d : construction_data)
        if (d->id == id) return d;
    return nullptr;
}

const std::vector<const ConstructionData*>& ConstructionData::GetAll() {
    return construction_data;
}

void ConstructionData::Read(const JsonValue& root, ReadContext& ctx) {
    CraftData::Read(root, ctx);
    const JsonValue* v = root.Find("construction_prefab");
    // OnLoaded gets no JSON, so the line is kept here; without the key, the line of the asset's
    // root stands in.
    prefab_line_ = v ? v->line : root.line;
}

void ConstructionData::OnLoaded(ReadContext& ctx) {
    CraftData::OnLoaded(ctx);
    TemplateCheck::RequireRootComponents(construction_prefab, {"Construction", "Buildable", "Selectable", "UniqueID"},
                                         "construction_prefab", prefab_line_, ctx);
}

}  // namespace Tarnwick
