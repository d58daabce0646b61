#include "engine/render/RenderWorld.h"

#include <algorithm>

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

template <typename T>
void AddRef(std::vector<Ref<T>>& list, T* x) {
    for (auto& r : list)
        if (r.Get() == x) return;
    list.emplace_back(x);
}
template <typename T>
void RemoveRef(std::vector<Ref<T>>& list, T* x) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return !r || r.Get() == x; }),
               list.end());
}

const Material& DefaultMaterial() {
    static Material m;
    return m;
}

// Planes of the view frustum, for sphere tests (Gribb and Hartmann).
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        Mat4 t = glm::transpose(vp);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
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

Light* RenderWorld::Sun() {
    for (auto& l : lights_)
        if (l && l->IsActiveAndEnabled() && l->type == LightType::Directional) return l.Get();
    return nullptr;
}

void RenderWorld::BuildDrawList(const Camera& camera, DrawList& out) {
    out.items.clear();
    out.shadow_casters.clear();
    out.particles.clear();
    out.triangles = 0;
    const Vec3 eye = camera.GetTransform().Position();
    Frustum frustum(camera.ProjectionMatrix() * camera.ViewMatrix());

    auto emit = [&](const Mesh* mesh, const Material* mat, const Mat4& model, bool cast, bool receive,
                    const std::vector<Mat4>* joints = nullptr) {
        if (!mesh || mesh->indices.empty()) return;
        const Mat4* joint_data = joints && !joints->empty() ? joints->data() : nullptr;
        const int joint_count = joint_data ? static_cast<int>(joints->size()) : 0;
        if (cast && !mat->IsTransparent())
            out.shadow_casters.push_back({mesh, mat, model, true, receive, 0.f, joint_data, joint_count});
        const Bounds& b = mesh->LocalBounds();
        Vec3 c = Vec3(model * Vec4(b.Center(), 1.f));
        float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        // A posed skin reaches beyond its rest bounds.
        float r = glm::length(b.Extents()) * scale * (joint_data ? 2.f : 1.f);
        if (!frustum.Sees(c, r)) return;
        out.items.push_back(
            {mesh, mat, model, cast, receive, glm::distance(eye, c), joint_data, joint_count});
    };

    for (MeshRenderer* r : renderers_.Items()) {
        if (!r->IsActiveAndEnabled()) continue;
        MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!filter) continue;
        const Mat4& world = r->GetTransform().LocalToWorld();
        auto parts = filter->Parts();
        for (size_t i = 0; i < parts.size(); ++i) {
            const Material* mat = r->GetSharedMaterial(static_cast<int>(i));
            if (!mat) mat = parts[i].material ? parts[i].material : &DefaultMaterial();
            Mat4 model = world * parts[i].local;
            const std::vector<Mat4>* joints = r->PartPose(*filter, i, model);
            emit(parts[i].mesh.get(), mat, model, r->cast_shadows, r->receive_shadows, joints);
        }
    }

    const Mesh* quad = Primitives::Get(PrimitiveType::Quad).get();
    const Quat cam_rot = camera.GetTransform().Rotation();
    for (SpriteRenderer* s : sprites_.Items()) {
        if (!s->IsActiveAndEnabled()) continue;
        const Transform& t = s->GetTransform();
        Mat4 model;
        if (s->billboard) {
            model = glm::translate(Mat4(1.f), t.Position()) * glm::mat4_cast(cam_rot) *
                    glm::scale(Mat4(1.f), Vec3(s->size * Vec2(t.LossyScale()), 1.f));
        } else {
            model = t.LocalToWorld() * glm::scale(Mat4(1.f), Vec3(s->size, 1.f));
        }
        emit(quad, s->DrawMaterial(), model, false, s->receive_shadows);
    }

    // Opaque (and cut-out) by queue, then grouped; transparent by queue, then far to near.
    std::stable_sort(out.items.begin(), out.items.end(), [](const DrawItem& a, const DrawItem& b) {
        int qa = a.material->RenderQueue(), qb = b.material->RenderQueue();
        bool ta = a.material->IsTransparent(), tb = b.material->IsTransparent();
        if (ta != tb) return !ta;
        if (qa != qb) return qa < qb;
        if (ta) return a.distance > b.distance;
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.receive_shadows < b.receive_shadows;
    });
    std::stable_sort(out.shadow_casters.begin(), out.shadow_casters.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         const Material *ma = ShadowMaterial(a), *mb = ShadowMaterial(b);
                         if (ma != mb) return ma < mb;
                         return a.mesh < b.mesh;
                     });
    Batch(out.items, out.batches, false);
    Batch(out.shadow_casters, out.shadow_batches, true);
    for (auto& i : out.items) out.triangles += i.mesh->TriangleCount();

    for (ParticleEmitter* e : emitters_.Items()) {
        if (!e->IsActiveAndEnabled() || e->ParticleCount() == 0) continue;
        const Bounds b = e->WorldBounds();
        if (!frustum.Sees(b.Center(), glm::length(b.Extents()))) continue;
        out.particles.push_back({e, e->DrawMaterial(), glm::distance(eye, b.Center())});
        out.triangles += 2 * e->ParticleCount();
    }
    std::stable_sort(out.particles.begin(), out.particles.end(),
                     [](const ParticleDraw& a, const ParticleDraw& b) { return a.distance > b.distance; });
}

}  // namespace Tarnwick
