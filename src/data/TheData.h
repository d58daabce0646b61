#pragma once
#include <string>

#include "data/GameData.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class ContentStore;

// The scene's definitions registry: loads the item, construction and plant folders at its
// creation, before any other component of the scene is created, and holds the game settings.
class TheData : public Component {
public:
    static void Describe(Fields<TheData>& f) {
        f.Field("data", &TheData::data)
            .Field("items_folder", &TheData::items_folder)
            .Field("constructions_folder", &TheData::constructions_folder)
            .Field("plants_folder", &TheData::plants_folder);
    }

    // The instance of the current scene, or none.
    static TheData* Get() { return instance_.Get(); }

    // Refills every registry from store: items, constructions, plants, then the craft list.
    void LoadDefinitions(const ContentStore& store) const;

    // Runs first in its scene's creation batch: every other creation step may read definitions.
    int CreationOrder() const override { return -1000; }

    const GameData* data = nullptr;
    std::string items_folder = "Items";
    std::string constructions_folder = "Constructions";
    std::string plants_folder = "Plants";

protected:
    void OnCreate() override;

private:
    static inline Ref<TheData> instance_;
};

}  // namespace Tarnwick
