/*
 * Keeps the registered renderers, sprites, emitters and lights, and turns the drawable ones into a
 * draw list for one camera. BuildDrawList culls items by the camera frustum and shadow casters by
 * the optional shadow matrix, sorts both lists, then lets Batch merge neighbours that can share a
 * draw. Sorting has to come first, since it is what makes equal items neighbours. Emitters get a
 * list of their own, sorted by distance and not batched. The list points at meshes, materials and
 * joint matrices it does not own, so these must outlive its use.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SpriteRenderer.h"

namespace Tarnwick {
namespace {

// Adding the same object twice leaves a single entry.
template <typename T>
void AddRef(std::vector<Ref<T>>& list, T* x) {
    for (auto& r : list)
        if (r.Get() == x) return;
    list.emplace_back(x);
}
// Also sweeps out refs whose object is gone; until a removal happens they stay, which is why
// readers test each ref.
template <typename T>
void RemoveRef(std::vector<Ref<T>>& list, T* x) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return !r || r.Get() == x; }),
               list.end());
}

// One shared instance, so parts without a material compare equal and can batch.
const Material& DefaultMaterial() {
    static Material m;
    return m;
}

// Planes of the view frustum, for sphere tests (Gribb and Hartmann).
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        // glm stores columns; after transposing, t[i] is row i, and each plane is the last row
        // plus or minus another.
        Mat4 t = glm::transpose(vp);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Unit normals make the dot product in Sees a distance that compares with a radius.
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    // Errs towards visible: a sphere near a frustum corner may pass while outside. A NaN centre
    // never compares as less and so passes too, which is how such items reach the sort.
    bool Sees(const Vec3& c, float r) const {
        for (auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// What a shadow caster's material changes in the shadow pass: only cut-out materials drop
// texels, so every other material casts alike.
const Material* ShadowMaterial(const DrawItem& item) {
    return item.material->IsKeywordEnabled("_ALPHATEST_ON") ? item.material : nullptr;
}

// A distance to sort far to near by; a NaN (an object at a NaN position) counts as nearest, so the
// ordering stays strict and the sort cannot run off its range.
float FarKey(float d) {
    return std::isnan(d) ? -std::numeric_limits<float>::infinity() : d;
}

// Each item is compared with the first one of the last batch: meshes A A B A give (0, 2), (2, 1),
// (3, 1). Skinned items stay alone, as each has its own joints.
void Batch(const std::vector<DrawItem>& items, std::vector<DrawBatch>& out, bool shadow) {
    out.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!out.empty()) {
            const DrawItem& a = items[out.back().first];
            const DrawItem& b = items[i];
            bool same = a.mesh == b.mesh && !a.joints && !b.joints &&
                        (shadow ? ShadowMaterial(a) == ShadowMaterial(b)
                                : (a.material == b.material && a.receive_shadows == b.receive_shadows));
            if (same) {
                ++out.back().count;
                continue;
            }
        }
        out.push_back({i, 1});
    }
}

}  // namespace

void RenderWorld::Add(MeshRenderer* r) {
    renderers_.Add(r);
}
void RenderWorld::Remove(MeshRenderer* r) {
    renderers_.Remove(r);
}
void RenderWorld::Add(SpriteRenderer* s) {
    sprites_.Add(s);
}
void RenderWorld::Remove(SpriteRenderer* s) {
    sprites_.Remove(s);
}
void RenderWorld::Add(ParticleEmitter* e) {
    emitters_.Add(e);
}
void RenderWorld::Remove(ParticleEmitter* e) {
    emitters_.Remove(e);
}
void RenderWorld::Add(Light* l) {
    AddRef(lights_, l);
}
void RenderWorld::Remove(Light* l) {
    RemoveRef(lights_, l);
}

std::vector<Light*> RenderWorld::Lights() {
    std::vector<Light*> out;
    for (auto& l : lights_)
        if (l && l->IsActiveAndEnabled()) out.push_back(l.Get());
    return out;
}

// The light added first wins when several directional ones are active; null when none is.
Light* RenderWorld::Sun() {
    for (auto& l : lights_)
        if (l && l->IsActiveAndEnabled() && l->type == LightType::Directional) return l.Get();
    return nullptr;
}

void RenderWorld::BuildDrawList(const Camera& camera, DrawList& out, const Mat4* shadow_view_proj) {
    out.items.clear();
    out.shadow_casters.clear();
    out.particles.clear();
    out.triangles = 0;
    const Vec3 eye = camera.GetTransform().Position();
    Frustum frustum(camera.ProjectionMatrix() * camera.ViewMatrix());
    // Without a shadow matrix no caster is culled.
    std::optional<Frustum> shadow_box;
    if (shadow_view_proj) shadow_box.emplace(*shadow_view_proj);

    auto emit = [&](const Mesh* mesh, const Material* mat, const Mat4& model, bool cast, bool receive,
                    const std::vector<Mat4>* joints = nullptr) {
        if (!mesh || mesh->indices.empty()) return;
        const Mat4* joint_data = joints && !joints->empty() ? joints->data() : nullptr;
        const int joint_count = joint_data ? static_cast<int>(joints->size()) : 0;
        const Bounds& b = mesh->LocalBounds();
        Vec3 c = Vec3(model * Vec4(b.Center(), 1.f));
        // The longest axis, so the sphere still covers the mesh under uneven scale: (1, 3, 1)
        // gives 3.
        float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        // A posed skin reaches beyond its rest bounds.
        float r = glm::length(b.Extents()) * scale * (joint_data ? 2.f : 1.f);
        // Tested before the camera frustum, because an object out of view can still throw a shadow
        // into it. The distance stays 0, as the caster sort does not read it.
        if (cast && !mat->IsTransparent() && (!shadow_box || shadow_box->Sees(c, r)))
            out.shadow_casters.push_back({mesh, mat, model, true, receive, 0.f, joint_data, joint_count,
                                          static_cast<uint32_t>(out.shadow_casters.size())});
        if (!frustum.Sees(c, r)) return;
        out.items.push_back({mesh, mat, model, cast, receive, glm::distance(eye, c), joint_data, joint_count,
                             static_cast<uint32_t>(out.items.size())});
    };

    for (MeshRenderer* r : renderers_.Items()) {
        if (!r->IsActiveAndEnabled()) continue;
        MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!filter) continue;
        const Mat4& world = r->GetTransform().LocalToWorld();
        filter->ForEachPart([&](size_t i, const Mesh* mesh, const Mat4& local, const Material* own) {
            const Material* mat = r->GetSharedMaterial(static_cast<int>(i));
            // The renderer's material wins, then the part's own, then the default, so emit has one
            // to dereference.
            if (!mat) mat = own ? own : &DefaultMaterial();
            Mat4 model = world * local;
            // The draw item keeps only a pointer to these matrices, so they must stay in place
            // until the list is drawn.
            const std::vector<Mat4>* joints = r->PartPose(*filter, i, model);
            emit(mesh, mat, model, r->cast_shadows, r->receive_shadows, joints);
        });
    }

    // The cache in Primitives keeps the mesh alive behind this raw pointer.
    const Mesh* quad = Primitives::Get(PrimitiveType::Quad).get();
    const Quat cam_rot = camera.GetTransform().Rotation();
    for (SpriteRenderer* s : sprites_.Items()) {
        if (!s->IsActiveAndEnabled()) continue;
        const Transform& t = s->GetTransform();
        Mat4 model;
        // A billboard takes the camera's rotation in place of its own, keeping its position and
        // its x and y scale.
        if (s->billboard) {
            model = glm::translate(Mat4(1.f), t.Position()) * glm::mat4_cast(cam_rot) *
                    glm::scale(Mat4(1.f), Vec3(s->size * Vec2(t.LossyScale()), 1.f));
        } else {
            model = t.LocalToWorld() * glm::scale(Mat4(1.f), Vec3(s->size, 1.f));
        }
        emit(quad, s->DrawMaterial(), model, false, s->receive_shadows);
    }

    // Opaque (and cut-out) by queue, then grouped; transparent by queue, then far to near. Ties
    // keep the built order; std::sort with that tie-break needs no buffer, unlike stable_sort.
    std::sort(out.items.begin(), out.items.end(), [](const DrawItem& a, const DrawItem& b) {
        int qa = a.material->RenderQueue(), qb = b.material->RenderQueue();
        bool ta = a.material->IsTransparent(), tb = b.material->IsTransparent();
        // Opaque items go first, so that transparent ones blend over them.
        if (ta != tb) return !ta;
        if (qa != qb) return qa < qb;
        if (ta) {
            if (FarKey(a.distance) != FarKey(b.distance)) return FarKey(a.distance) > FarKey(b.distance);
            return a.order < b.order;
        }
        // Pointer order means nothing by itself; it brings equal materials and meshes together for
        // Batch.
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.receive_shadows != b.receive_shadows) return a.receive_shadows < b.receive_shadows;
        return a.order < b.order;
    });
    std::sort(out.shadow_casters.begin(), out.shadow_casters.end(), [](const DrawItem& a, const DrawItem& b) {
        // Materials without the cut-out keyword map to null here, so boxes of five different ones
        // sort together and cast as one batch.
        const Material *ma = ShadowMaterial(a), *mb = ShadowMaterial(b);
        if (ma != mb) return ma < mb;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.order < b.order;
    });
    // Batches hold indices into the sorted lists, so nothing may reorder those after this.
    Batch(out.items, out.batches, false);
    Batch(out.shadow_casters, out.shadow_batches, true);
    for (auto& i : out.items) out.triangles += i.mesh->TriangleCount();

    for (ParticleEmitter* e : emitters_.Items()) {
        if (!e->IsActiveAndEnabled() || e->ParticleCount() == 0) continue;
        const Bounds b = e->WorldBounds();
        if (!frustum.Sees(b.Center(), glm::length(b.Extents()))) continue;
        out.particles.push_back({e, e->DrawMaterial(), glm::distance(eye, b.Center()),
                                 static_cast<uint32_t>(out.particles.size())});
        // Two triangles per camera-facing quad. Shadow casters are not part of the total.
        out.triangles += 2 * e->ParticleCount();
    }
    // Far to near; equal distances keep the emitters' order (their place in the list).
    std::sort(out.particles.begin(), out.particles.end(), [](const ParticleDraw& a, const ParticleDraw& b) {
        if (FarKey(a.distance) != FarKey(b.distance)) return FarKey(a.distance) > FarKey(b.distance);
        return a.order < b.order;
    });
}

}  // namespace Tarnwick
