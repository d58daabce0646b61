/*
 * Turns on shadow receiving once at start for whichever of the two renderers the object has.
 */
#include "fx/SpriteShadow.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace Tarnwick {

void SpriteShadow::Start() {
    if (auto* s = GetComponent<SpriteRenderer>()) s->receive_shadows = true;
    if (auto* m = GetComponent<MeshRenderer>()) m->receive_shadows = true;
}

}  // namespace Tarnwick
