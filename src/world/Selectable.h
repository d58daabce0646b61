#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// The component every interactable world object carries. Only what character movement
// reads is here so far; the selectable core grows on this class.
class Selectable : public Component {
public:
    static void Describe(Fields<Selectable>& f) { f.Field("surface", &Selectable::surface); }

    // The character walks to the clicked point on the object instead of to its position.
    bool surface = false;
};

}  // namespace Tarnwick
