/*
 * Covers a rectangle with a grid of child objects that share one grass mesh. RefreshPatches
 * destroys the previous children, checks the patch count, builds the mesh once and then gives each
 * new child that mesh, this object's layer and the component's material and shadow setting. An
 * unusable patch count or an empty mesh leaves the field with no patches.
 */
#include "fx/GrassField.h"

#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "fx/GrassMesh.h"

namespace Tarnwick {
namespace {

double Side(float size, float patch) {
    // Rounds up, so the patches can reach past the asked size: 25 in patches of 10 gives 3,
    // covering 30.
    return std::ceil(static_cast<double>(size) / static_cast<double>(patch));
}

void CheckSize(const GrassField& g, const JsonValue& value, ReadContext& ctx) {
    // Sizes too small are not reported here; they give a field without patches.
    if (!(g.width >= 0.01f) || !(g.height >= 0.01f) || !(g.patch_size >= 0.01f)) return;
    const double n = Side(g.width, g.patch_size) * Side(g.height, g.patch_size);
    if (n > static_cast<double>(GrassField::kMaxPatches))
        ctx.Error(value, "grass field of " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                             " in patches of " + std::to_string(g.patch_size) + " needs more than " +
                             std::to_string(GrassField::kMaxPatches) + " patches");
    // Checked apart from the patch count, because a field of few patches can still have a patch
    // too dense to build.
    const uint64_t v = GrassMesh::VertexCount(g.patch_size, g.patch_size, g.spacing);
    if (v > kGrassMaxVertices)
        ctx.Error(value, "grass patch of " + std::to_string(g.patch_size) + " at spacing " +
                             std::to_string(g.spacing) + " needs more than " + std::to_string(kGrassMaxVertices) +
                             " vertices");
}

}  // namespace

void GrassField::Describe(Fields<GrassField>& f) {
    f.Field("width", &GrassField::width)
        .Field("height", &GrassField::height)
        .Field("patch_size", &GrassField::patch_size)
        .Field("spacing", &GrassField::spacing)
        .Field("material", &GrassField::material)
        .Field("cast_shadows", &GrassField::cast_shadows)
        .Check(CheckSize);
}

uint64_t GrassField::PatchCount(float width, float height, float patch_size) {
    if (!(width >= 0.01f) || !(height >= 0.01f) || !(patch_size >= 0.01f)) return 0;
    const double n = Side(width, patch_size) * Side(height, patch_size);
    // Compared as a double before the cast, since converting a value too large for 64 bits is
    // undefined; above the limit the result is 0, as for a size too small.
    return n > static_cast<double>(kMaxPatches) ? 0 : static_cast<uint64_t>(n);
}

void GrassField::OnCreate() {
    RefreshPatches();
}

void GrassField::RefreshPatches() {
    for (auto& p : patches_)
        if (SceneObject* o = p.Get()) GetScene().Destroy(o);
    patches_.clear();
    if (PatchCount(width, height, patch_size) == 0) return;
    auto mesh = GrassMesh::Build(patch_size, patch_size, spacing);
    if (mesh->indices.empty()) return;
    const int cols = static_cast<int>(Side(width, patch_size));
    const int rows = static_cast<int>(Side(height, patch_size));
    Scene& scene = GetScene();
    SceneObject& self = GetSceneObject();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            SceneObject* patch = scene.CreateObject("GrassPatch", &self);
            patch->SetLayer(self.Layer());
            // Centres the grid on this object: three columns of size 10 stand at x -10, 0 and 10.
            patch->GetTransform().SetLocalPosition({(c - (cols - 1) * 0.5f) * patch_size, 0.f,
                                                    (r - (rows - 1) * 0.5f) * patch_size});
            patch->AddComponent<MeshFilter>()->SetMesh(mesh);
            auto* renderer = patch->AddComponent<MeshRenderer>();
            if (material) renderer->materials = {material};
            renderer->cast_shadows = cast_shadows;
            patches_.emplace_back(patch);
        }
    }
}

}  // namespace Tarnwick
