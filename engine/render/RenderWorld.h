#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/SlotList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"

namespace Tarnwick {

class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;

// One instance of a mesh to draw.
struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 model{1.f};
    bool cast_shadows = true;
    bool receive_shadows = true;
    float distance = 0.f;  // from the camera, for sorting transparent items
    // A skinned mesh's joint matrices (relative to `model`), owned by its renderer; drawn alone.
    const Mat4* joints = nullptr;
    int joint_count = 0;
    uint32_t order = 0;  // place in the list as built: the last tie-break of the sort
};

// The particles of one emitter, drawn with one call after everything else, far to near.
struct ParticleDraw {
    ParticleEmitter* emitter = nullptr;
    const Material* material = nullptr;
    float distance = 0.f;
    uint32_t order = 0;  // place in the list as built: the tie-break of the sort
};

// Consecutive items drawn with one call: the same mesh, material and shadow receiving (in the
// shadow pass the same mesh, and the same material where it cuts out).
struct DrawBatch {
    size_t first = 0;
    size_t count = 0;
};

// The frame's drawing plan, built without any GL so that order and batching can be tested
// headless: opaque and cut-out items first, by render queue and grouped by mesh and material;
// then transparent items by queue, back to front.
struct DrawList {
    std::vector<DrawItem> items;
    std::vector<DrawBatch> batches;
    std::vector<DrawItem> shadow_casters;
    std::vector<DrawBatch> shadow_batches;
    std::vector<ParticleDraw> particles;
    size_t triangles = 0;
};

// What the renderer draws in one scene: renderers, sprites, lights and the ambient light.
class RenderWorld : public SceneSystem {
public:
    explicit RenderWorld(Scene& scene) : SceneSystem(scene) {}

    Color ambient_color{0.55f, 0.6f, 0.7f, 1.f};
    float ambient_intensity = 1.f;
    Color sky_color{0.55f, 0.72f, 0.9f, 1.f};

    void Add(MeshRenderer* r);
    void Remove(MeshRenderer* r);
    void Add(SpriteRenderer* s);
    void Remove(SpriteRenderer* s);
    void Add(Light* l);
    void Remove(Light* l);
    void Add(ParticleEmitter* e);
    void Remove(ParticleEmitter* e);

    // The enabled lights, in the order they were enabled.
    std::vector<Light*> Lights();
    // The sun: the first enabled directional light, or null.
    Light* Sun();

    // Everything visible from the camera (frustum culled), sorted and batched. Shadow casters
    // are culled against `shadow_view_proj` (the sun's shadow box) when given, else all kept.
    // Allocates nothing once `out` has grown to the scene's size.
    void BuildDrawList(const Camera& camera, DrawList& out, const Mat4* shadow_view_proj = nullptr);

private:
    // Enabled renderers in the order they were enabled; each keeps its place, so adding and
    // taking one off cost O(1), and the holes close once per draw list.
    SlotList<MeshRenderer, &MeshRenderer::render_slot_> renderers_;
    SlotList<SpriteRenderer, &SpriteRenderer::render_slot_> sprites_;
    SlotList<ParticleEmitter, &ParticleEmitter::render_slot_> emitters_;
    std::vector<Ref<Light>> lights_;
};

}  // namespace Tarnwick
