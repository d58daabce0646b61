#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// Hit points, armour, loot and death of a world object. Only its identity is used so far
// (the character walks to one it attacks); the rest grows on this class.
class Destructible : public Component {
public:
    static void Describe(Fields<Destructible>&) {}
};

}  // namespace Tarnwick
