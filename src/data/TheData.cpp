/*
 * Fills the definition registries from the content store when the scene's TheData is created, and
 * hands out the settings object it holds.
 */
#include "data/TheData.h"

#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"

namespace Tarnwick {

const GameData* GameData::Get() {
    TheData* the_data = TheData::Get();
    return the_data ? the_data->data : nullptr;
}

void TheData::LoadDefinitions(const ContentStore& store) const {
    ItemData::Load(store, items_folder);
    ConstructionData::Load(store, constructions_folder);
    PlantData::Load(store, plants_folder);
    CraftData::Load();
}

void TheData::OnCreate() {
    // Set before loading, so TheData::Get already answers while the folders are read.
    instance_ = this;
    if (Engine* engine = Engine::Current()) LoadDefinitions(engine->Content());
}

}  // namespace Tarnwick
