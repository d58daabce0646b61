#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SlotList.h"

namespace Tarnwick {

class AAction;
class Buildable;
class Destructible;
class GroupData;
class ItemMergeFX;
class Material;
class PlayerCharacter;
class SAction;
class UniqueID;

// What makes a scene object part of the playable world: hovered by the pointer, tagged with
// groups, offering actions and used by the character. Every live selectable is in
// `selectable_list`; the ones not culled by distance are in `active_list`, over which all
// nearest-object queries run.
class Selectable : public Component {
public:
    static void Describe(Fields<Selectable>& f);

    float use_range = 2.f;
    bool surface = false;  // walk to the clicked point rather than to the object
    std::vector<const SAction*> actions;
    std::vector<const GroupData*> groups;
    float active_range = 40.f;
    bool always_run_scripts = false;
    Ref<SceneObject> outline;  // shown only while hovered
    bool generate_outline = false;
    const Material* outline_material = nullptr;
    bool dont_optimize = false;

    Hook<> onSelect;
    Hook<PlayerCharacter*> onUse;
    Hook<> onDestroy;

    // Instance operations.
    void Use(PlayerCharacter* character, const Vec3& pos);
    const AAction* FindAutoAction(PlayerCharacter* character);
    void Select();
    void SetActive(bool visible, bool turn_off_object);
    void Destroy(float delay);
    void AddGroup(const GroupData* group);
    void RemoveGroup(const GroupData* group);
    bool HasGroup(const GroupData* group) const;
    bool HasGroup(const std::vector<const GroupData*>& any) const;
    bool CanInteractWith() const { return !onUse.Empty() || !actions.empty(); }
    bool IsActive() const { return is_active_ && Enabled(); }
    // On the near side of the culling edge as last switched (SetActive), enabled or not.
    bool InActiveArea() const { return is_active_; }
    bool AreScriptsActive() const { return is_active_ || always_run_scripts; }
    bool IsHovered() const { return is_hovered_; }
    Vec3 GetPosition() const;
    Destructible* GetDestructible() const;
    std::string GetUID() const;
    const std::vector<const GroupData*>& ActiveGroups() const { return active_groups_; }

    // Queries over the active list: strictly closer than range, ties to the earlier entry.
    static Selectable* GetNearest(const Vec3& pos, float range = 999.f);
    static Selectable* GetNearestInteractable(const Vec3& pos, float range = 999.f);
    static Selectable* GetNearestUseRange(const Vec3& pos, float range = 999.f);
    static Selectable* GetNearestHover(const Vec3& pos, float range = 999.f);
    static Selectable* GetNearestGroup(const GroupData* group, const Vec3& pos, float range = 999.f);
    static Selectable* GetNearestGroup(const std::vector<const GroupData*>& any, const Vec3& pos,
                                       float range = 999.f);
    static Selectable* GetByUID(const std::string& uid);
    static const std::vector<Selectable*>& GetAllActive() { return active_list_.Items(); }
    static const std::vector<Selectable*>& GetAll() { return selectable_list_.Items(); }
    // Closes the holes that removals left in both lists (the culling pass calls it at its end).
    static void CompactLists() {
        active_list_.Compact();
        selectable_list_.Compact();
    }

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnRemove() override;

private:
    template <typename Filter>
    static Selectable* Nearest(const Vec3& pos, float range, Filter filter);
    void GenerateAutomaticOutline();
    // The merge marker over this object (touch play, when the settings name one): made once.
    void MakeMergeMarker();

    Ref<Destructible> destruct_;
    Ref<UniqueID> unique_id_;
    Ref<Buildable> buildable_;
    Ref<ItemMergeFX> merge_fx_;  // the merge marker over it (touch play): culled and removed with it
    bool is_hovered_ = false;
    bool is_active_ = true;
    bool destroyed_ = false;
    std::vector<Ref<Component>> scripts_;
    std::vector<const GroupData*> active_groups_;

    // Places in the two lists below (-1: not listed).
    int active_slot_ = -1;
    int all_slot_ = -1;

    // Owned by the class: an entry is removed when its component is removed. A removal leaves
    // a hole that the next reader closes, once for a whole culling pass.
    static inline SlotList<Selectable, &Selectable::active_slot_> active_list_;
    static inline SlotList<Selectable, &Selectable::all_slot_> selectable_list_;
};

}  // namespace Tarnwick
