#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class AudioClip;
class Buildable;
class Destructible;
class ItemData;
class PlantData;
class PlayerCharacter;
class Selectable;
class Template;
class UniqueID;

// A growing world object: passes through stages (each its own template, swapped in as it
// grows), bears a fruit that can be harvested, grows faster while watered, and may die on
// harvest or come back at its first stage when it dies. A sowed plant, and a placed one once it
// has grown, lives with its sowed-plant record; whether it has a fruit is kept under its uid
// followed by "_fruit".
class Plant : public Component {
public:
    static void Describe(Fields<Plant>& f);

    const PlantData* data = nullptr;  // set in every stage template: the stage count needs it
    int growth_stage = 0;
    float grow_time = 8.f;
    float water_grow_boost = 1.f;
    float water_duration = 4.f;
    bool regrow_on_death = false;
    const ItemData* fruit = nullptr;
    float fruit_grow_time = 0.f;
    Ref<SceneObject> fruit_model;
    bool death_on_harvest = false;
    const Template* gather_fx = nullptr;
    const AudioClip* gather_audio = nullptr;
    bool was_built = false;

    int nb_stages = 1;
    float fruit_progress = 0.f;
    float growth_progress = 0.f;
    bool has_fruit = false;
    float boost_mult = 1.f;
    float boost_timer = 0.f;

    std::string GetFruitUID() const;
    std::string GetUID() const;
    void GrowPlant();
    void GrowPlant(int grow_stage);
    void AddWater(PlayerCharacter* character);
    bool HasWater() const { return boost_timer > 0.f; }
    bool HasFruit() const { return has_fruit; }
    bool IsFullyGrown() const;
    void Harvest(PlayerCharacter* character);
    void RemoveFruit();
    void Kill();
    void OnFinishBuild();
    void OnDeath();
    // Being placed as a ghost: no growth, no fruit, not found by the queries.
    bool IsBuilding() const;
    // Dying, or replaced by its next stage this frame: no more growth or harvest.
    bool IsGone() const;

    Selectable* GetSelectable() const;
    Destructible* GetDestructible() const;
    Buildable* GetBuildable() const;

    static Plant* GetNearest(const Vec3& pos, float range = 999.f);
    static Plant* GetByUID(const std::string& uid);
    static const std::vector<Plant*>& GetAll() { return plant_list_; }

    static Plant* CreateBuildMode(const PlantData* data, const Vec3& pos, int stage);
    static Plant* Create(const PlantData* data, const Vec3& pos, int stage);
    static Plant* Create(const PlantData* data, const Vec3& pos, const Quat& rot, int stage);
    static Plant* Spawn(const std::string& uid, SceneObject* parent);

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnRemove() override;

private:
    static Plant* Make(const PlantData* data, const Vec3& pos, const Quat& rot, SceneObject* parent, int stage);
    void CountStages();

    Ref<Selectable> selectable_;
    Ref<Buildable> buildable_;
    Ref<Destructible> destruct_;
    Ref<UniqueID> unique_id_;
    bool replaced_ = false;  // GrowPlant made its next stage; this object goes at the frame end

    static inline std::vector<Plant*> plant_list_;
};

}  // namespace Tarnwick
