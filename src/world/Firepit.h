#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Buildable;
class Construction;
class ParticleEmitter;
class GroupData;
class Selectable;
class UniqueID;

// A fire that burns fuel over game hours, one unit per hour. While it burns its selectable
// carries fire_group, which recipes and cooking look for. The fuel is kept, rounded, under the
// object's uid followed by "_fire".
class Firepit : public Component {
public:
    static void Describe(Fields<Firepit>& f);

    const GroupData* fire_group = nullptr;
    Ref<SceneObject> fire_fx;     // the flames, shown while burning
    Ref<SceneObject> fuel_model;  // the wood, shown while there is fuel
    Ref<ParticleEmitter> smoke;   // emits while burning; its last puffs drift off after
    float start_fuel = 10.f;
    float wood_add_fuel = 2.f;

    bool is_on = false;
    float fuel = 0.f;

    void AddFuel(float value);
    bool IsOn() const { return is_on; }
    std::string GetFireUID() const;
    // The end of building: a new fire starts with start_fuel.
    void OnFinishBuild();
    // The stored form of a fuel value: rounded to the nearest integer, halves to even; below 0
    // it is 0 and beyond the integer range it is the largest integer.
    static int StoredFuel(float fuel);

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void Store();

    Ref<Selectable> selectable_;
    Ref<Construction> construction_;
    Ref<Buildable> buildable_;
    Ref<UniqueID> unique_id_;
    // The key, made again only when the uid changes (it is set after creation).
    std::string key_uid_;
    std::string key_;
};

}  // namespace Tarnwick
