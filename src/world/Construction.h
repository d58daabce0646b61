#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Buildable;
class ConstructionData;
class Destructible;
class PlayerCharacter;
class Selectable;
class UniqueID;

// A built object of the world (fire pit, box, shelter, fence). One built during play lives
// with its built-construction record; one placed by the scene is remembered as removed once
// destroyed. Its solid colliders carve the navigation mesh once it is finished (a ghost's are
// triggers, which never carve).
class Construction : public Component {
public:
    static void Describe(Fields<Construction>& f);

    const ConstructionData* data = nullptr;
    bool was_built = false;  // made during play: it has a record

    // Records the construction (the buildable's onBuild).
    void OnFinishBuild();
    // Deletes its record; a scene-placed one is also recorded as removed (the selectable's onDestroy).
    void OnDeath();
    // Through the destructible when there is one, else straight to Selectable.Destroy.
    void Kill();

    std::string GetUID() const;
    Selectable* GetSelectable() const;
    Destructible* GetDestructible() const;
    Buildable* GetBuildable() const;

    // Nearest strictly below range, ties to the earlier; none when empty.
    static Construction* GetNearest(const Vec3& pos, float range = 999.f);
    static Construction* GetByUID(const std::string& uid);
    static const std::vector<Construction*>& GetAll() { return construct_list_; }

    // A new construction of data at pos, not yet in build mode (the caller runs StartBuild).
    static Construction* CreateBuildMode(const ConstructionData* data, const Vec3& pos);
    // A new construction finished at once, so recorded.
    static Construction* Create(const ConstructionData* data, const Vec3& pos);
    static Construction* Create(const ConstructionData* data, const Vec3& pos, const Quat& rot);
    // The recorded construction uid made again under parent; none without record or definition.
    static Construction* Spawn(const std::string& uid, SceneObject* parent);

protected:
    void OnCreate() override;
    void Start() override;
    void OnRemove() override;

private:
    void OnUse(PlayerCharacter* character);
    static Construction* Make(const ConstructionData* data, const Vec3& pos, const Quat& rot, SceneObject* parent);

    Ref<Selectable> selectable_;
    Ref<Buildable> buildable_;
    Ref<Destructible> destruct_;
    Ref<UniqueID> unique_id_;
    bool dead_ = false;

    // Owned by the class: an entry is removed when its component is removed.
    static inline std::vector<Construction*> construct_list_;
};

}  // namespace Tarnwick
