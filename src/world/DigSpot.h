#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Destructible;

// A place where digging succeeds: digging kills its destructible, which drops the loot.
class DigSpot : public Component {
public:
    static void Describe(Fields<DigSpot>&) {}

    void Dig();
    Destructible* GetDestructible() const { return destruct_.Get(); }

    // Nearest strictly below range; on equal distances the one registered first.
    static DigSpot* GetNearest(const Vec3& pos, float range);
    static const std::vector<DigSpot*>& GetAll() { return dig_list_; }

protected:
    void OnCreate() override;
    void OnRemove() override;

private:
    Ref<Destructible> destruct_;

    // Owned by the class: an entry is removed when its component is removed.
    static inline std::vector<DigSpot*> dig_list_;
};

}  // namespace Tarnwick
