#include "engine/render/Light.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderWorld.h"

namespace Tarnwick {

Vec3 Light::Direction() const {
    return GetTransform().Forward();
}

void Light::OnEnable() {
    GetScene().GetSystem<RenderWorld>().Add(this);
}
void Light::OnDisable() {
    GetScene().GetSystem<RenderWorld>().Remove(this);
}

}  // namespace Tarnwick
