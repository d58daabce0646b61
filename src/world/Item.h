#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/SlotList.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class AudioClip;
class ItemData;
class PlayerCharacter;
class Selectable;
class Template;
class UniqueID;

// A stack of one item lying in the world. Items made during play mirror a dropped-item record
// of the player state; items placed in the scene are recorded as removed once taken.
class Item : public Component {
public:
    static void Describe(Fields<Item>& f);

    const ItemData* data = nullptr;
    int quantity = 1;
    const AudioClip* take_audio = nullptr;
    const Template* take_fx = nullptr;
    bool was_dropped = false;

    void OnUse(PlayerCharacter* character);
    bool CanTakeItem() const;
    void TakeItem();
    void SpoilItem();
    void DestroyItem();
    std::string GetUID() const;
    Selectable* GetSelectable() const { return selectable_.Get(); }
    bool IsTaken() const { return taken_; }

    static Item* GetNearest(const Vec3& pos, float range);
    static Item* GetByUID(const std::string& uid);
    static const std::vector<Item*>& GetAll() { return item_list_.Items(); }
    // A new dropped item with its record; none when the definition's template cannot make one.
    static Item* Create(const ItemData* data, const Vec3& pos, int quantity, float durability);
    // The saved dropped item `uid` made again under parent; none without record or definition.
    static Item* Spawn(const std::string& uid, SceneObject* parent);

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnRemove() override;

private:
    static bool CanMake(const ItemData* data);
    static Item* Make(const ItemData* data, const Vec3& pos, SceneObject* parent, const std::string& uid,
                      int quantity);

    Ref<Selectable> selectable_;
    Ref<UniqueID> unique_id_;
    bool taken_ = false;  // destroyed this frame: a second take must not add the stack again
    int list_slot_ = -1;

    static inline SlotList<Item, &Item::list_slot_> item_list_;
};

}  // namespace Tarnwick
