/*
 * Picks one source of parts, a mesh set in code before a model and a model before a primitive, and
 * copies it into a list.
 */
#include "engine/render/MeshFilter.h"

namespace Tarnwick {

std::vector<MeshFilter::Part> MeshFilter::Parts() const {
    if (mesh_) return {{mesh_, Mat4(1.f), nullptr}};
    if (model) {
        std::vector<Part> parts;
        parts.reserve(model->Parts().size());
        for (auto& p : model->Parts()) parts.push_back({p.mesh, p.local, p.material});
        return parts;
    }
    if (MeshPtr m = Primitives::Get(primitive)) return {{m, Mat4(1.f), nullptr}};
    return {};
}

}  // namespace Tarnwick
