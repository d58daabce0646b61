#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SlotList.h"

namespace Tarnwick {

class Selectable;

// Marks an object (bait, a feeder) that draws wandering animals within `range` towards it.
class Lure : public Component {
public:
    static void Describe(Fields<Lure>& f) { f.Field("range", &Lure::range); }

    float range = 10.f;
    Ref<Selectable> selectable;

    // The nearest lure whose own range reaches pos (ties to the earlier lure), or none.
    static Lure* GetNearestInRange(const Vec3& pos);
    // The nearest lure strictly closer than range, whatever the lures' own ranges, or none.
    static Lure* GetNearest(const Vec3& pos, float range);
    // Every lure, in creation order.
    static const std::vector<Lure*>& GetAll() { return lure_list_.Items(); }
    // Destroys the lure's object through its selectable.
    void Kill();

protected:
    void OnCreate() override;
    void OnRemove() override;

private:
    int slot_ = -1;
    // Owned by the class: an entry is removed when its component is removed.
    static inline SlotList<Lure, &Lure::slot_> lure_list_;
};

}  // namespace Tarnwick
