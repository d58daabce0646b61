#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// Keeps up to `spawn_max` objects (animals, birds, resources) alive around its position,
// making a new one from a random template of `spawn_prefabs` each `spawn_interval` game
// hours while it is not full.
class Spawner : public Component {
public:
    static void Describe(Fields<Spawner>& f) {
        f.Field("spawn_interval", &Spawner::spawn_interval)
            .Field("spawn_radius", &Spawner::spawn_radius)
            .Field("spawn_max", &Spawner::spawn_max)
            .Field("spawn_prefabs", &Spawner::spawn_prefabs);
    }

    float spawn_interval = 8.f;  // game hours
    float spawn_radius = 1.f;
    int32_t spawn_max = 1;
    std::vector<const Template*> spawn_prefabs;
    float spawn_timer = 0.f;  // game hours
    std::vector<Ref<SceneObject>> spawn_list;

    // Makes one object from a random template at a random point within spawn_radius and gives
    // it a fresh unique id. Returns it, or nullptr when there is no template to make.
    SceneObject* Spawn();
    bool IsFull() const;
    // Whether an object this spawner made still counts: it exists and is active, or it was
    // only switched off by distance culling.
    static bool StillCounts(SceneObject* o);

protected:
    void Update() override;
};

}  // namespace Tarnwick
