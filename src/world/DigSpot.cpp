/*
 * Keeps a static list of live dig spots for the nearest search and turns digging into a kill of
 * the spot's own destructible; without one, digging does nothing.
 */
#include "world/DigSpot.h"

#include <algorithm>

#include "world/Destructible.h"
#include "world/NearestObject.h"

namespace Tarnwick {

void DigSpot::OnCreate() {
    dig_list_.push_back(this);
    destruct_ = GetComponent<Destructible>();
}

void DigSpot::OnRemove() {
    dig_list_.erase(std::remove(dig_list_.begin(), dig_list_.end(), this), dig_list_.end());
}

void DigSpot::Dig() {
    if (Destructible* d = destruct_.Get()) d->Kill();
}

DigSpot* DigSpot::GetNearest(const Vec3& pos, float range) {
    return NearestObject(dig_list_, pos, range, [](DigSpot* s) { return s; });
}

}  // namespace Tarnwick
