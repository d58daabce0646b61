#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class AudioClip;
class ItemData;
class PlayerCharacter;
class Selectable;
class UniqueID;

// A renewable source of one item (a berry shrub, a pond, a fishing spot): holds up to item_max
// units that regrow over game hours, gives one on use when take_by_default is set, and lets
// actions take units. The count is kept under the object's uid followed by "_amount".
class ItemProvider : public Component {
public:
    static void Describe(Fields<ItemProvider>& f);

    int item_max = 3;
    float item_spawn_time = 2.f;  // game hours per unit
    const ItemData* item = nullptr;
    bool take_by_default = false;
    const AudioClip* take_sound = nullptr;
    std::vector<Ref<SceneObject>> item_models;  // model i shows while i < nb_item

    int nb_item = 1;
    float item_progress = 0.f;

    // Takes one unit with the character's take animation; the unit arrives when it ends.
    void OnUse(PlayerCharacter* character);
    void RemoveItem();
    bool HasItem() const { return nb_item > 0; }
    int GetNbItem() const { return nb_item; }
    std::string GetAmountUID() const;

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void Store();
    void ShowModels();

    Ref<UniqueID> unique_id_;
};

}  // namespace Tarnwick
