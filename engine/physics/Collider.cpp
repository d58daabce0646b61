/*
 * Gives box, sphere, capsule and mesh colliders their geometry in three forms: world-space bounds
 * and point tests, Bullet shapes, and world-space triangles for navigation. The Bullet shapes have
 * only the scale worked into them; centre, position and rotation are left to whoever places them,
 * while the other forms read the transform themselves. A change to how scale or size is treated
 * must therefore be made in each form, or they stop agreeing. Enabling a collider registers it
 * with the physics world, disabling takes it out, and Refresh marks its shape as changed in
 * between.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Tarnwick {
namespace {

// A mirrored object has negative scale; extents and radii need its magnitude only.
Vec3 AbsScale(const Vec3& s) {
    return glm::abs(s);
}

// Appends a quad as two triangles facing `outward` (navigation reads the winding as the face normal).
void AddQuad(std::vector<Vec3>& verts, std::vector<int>& indices, const Vec3& a, const Vec3& b, const Vec3& c,
             const Vec3& d, const Vec3& outward) {
    int base = static_cast<int>(verts.size());
    verts.insert(verts.end(), {a, b, c, d});
    // The corners must go round the quad, in either direction. For a (0,0,0), b (1,0,0), c (1,1,0)
    // the cross product is (0,0,1); with outward (0,0,-1) the dot product is -1, and the triangles
    // become a c b and a d c.
    bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.f;
    if (flip) {
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    } else {
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// A closed eight-sided prism from a to b (extended by `radius` past both ends): a coarse
// stand-in for round shapes where only their footprint matters.
void AddPrism(std::vector<Vec3>& verts, std::vector<int>& indices, Vec3 a, Vec3 b, float radius) {
    Vec3 axis = b - a;
    float len = glm::length(axis);
    // When both ends coincide, as for a sphere, there is no axis and up is taken: radius 1 gives
    // an upright prism from 1 below the centre to 1 above it.
    Vec3 u = len > Math::kEpsilon ? axis / len : Vec3(0, 1, 0);
    a -= u * radius;
    b += u * radius;
    // The helper vector must not be parallel to the axis or the cross product vanishes, so a
    // nearly upright axis is crossed with X instead of Y.
    Vec3 p = Math::Normalized(glm::cross(u, std::fabs(u.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    Vec3 q = glm::cross(u, p);
    const int n = 8;
    Vec3 ring[n];
    for (int i = 0; i < n; ++i) {
        float ang = Math::kPi * 2.f * static_cast<float>(i) / n;
        // The corners lie at the full radius, so the flat sides between them come as near as
        // cos(22.5°), about 0.92 of it.
        ring[i] = (p * std::cos(ang) + q * std::sin(ang)) * radius;
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Vec3 out = Math::Normalized(ring[i] + ring[j]);
        AddQuad(verts, indices, a + ring[i], a + ring[j], b + ring[j], b + ring[i], out);
    }
    // Each end is a fan of eight triangles round its centre, with vertices of its own. The modulo
    // closes the fan: at i = 7 the second corner is ring corner 0 again.
    for (int end = 0; end < 2; ++end) {
        Vec3 c = end ? b : a;
        Vec3 out = end ? u : -u;
        int base = static_cast<int>(verts.size());
        verts.push_back(c);
        for (int i = 0; i < n; ++i) verts.push_back(c + ring[i]);
        for (int i = 0; i < n; ++i) {
            int i0 = base + 1 + i, i1 = base + 1 + (i + 1) % n;
            bool flip = glm::dot(glm::cross(verts[i0] - c, verts[i1] - c), out) < 0.f;
            if (flip) {
                indices.insert(indices.end(), {base, i1, i0});
            } else {
                indices.insert(indices.end(), {base, i0, i1});
            }
        }
    }
}

// A btBvhTriangleMeshShape that owns the triangles it points at.
struct MeshHolder {
    std::unique_ptr<btTriangleMesh> mesh;
};
// Bases are built in the order listed and destroyed in reverse, so the mesh exists before Bullet's
// shape is built on it and outlives that shape. A member would be built too late and destroyed too
// early.
class OwnedMeshShape : private MeshHolder, public btBvhTriangleMeshShape {
public:
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : MeshHolder{std::move(m)}, btBvhTriangleMeshShape(mesh.get(), true) {}
};

}  // namespace

Collider::~Collider() = default;

Vec3 Collider::WorldCenter() const {
    const Transform& t = GetTransform();
    // The scale keeps its sign here, so mirroring moves the centre to the other side: centre x 1
    // at scale -2 lies 2 along the negative local x axis.
    return t.Position() + t.Rotation() * (center * t.LossyScale());
}

Rigidbody* Collider::AttachedRigidbody() const {
    return const_cast<SceneObject&>(GetSceneObject()).GetComponentInParent<Rigidbody>();
}

void Collider::SetTrigger(bool trigger) {
    if (is_trigger == trigger) return;
    is_trigger = trigger;
    Refresh();
}

void Collider::Refresh() {
    // A collider that is not registered has no entry, so there is no shape to mark.
    if (entry_)
        if (auto* w = GetScene().FindSystem<PhysicsWorld>()) w->MarkShapeChanged(*this);
}

void Collider::OnEnable() {
    GetScene().GetSystem<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    // Looks the world up without requiring it, so disabling also works when there is none.
    if (auto* w = GetScene().FindSystem<PhysicsWorld>()) w->Unregister(*this);
}

// Box

Bounds BoxCollider::GetBounds() const {
    const Transform& t = GetTransform();
    Vec3 half = size * 0.5f * AbsScale(t.LossyScale());
    glm::mat3 r = glm::mat3_cast(t.Rotation());
    // Each world axis sums the absolute share of all three box axes. A cube with half extents of 1
    // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x and z.
    Vec3 ext = glm::abs(r[0]) * half.x + glm::abs(r[1]) * half.y + glm::abs(r[2]) * half.z;
    Vec3 c = WorldCenter();
    return {c - ext, c + ext};
}

bool BoxCollider::ContainsPoint(const Vec3& world) const {
    const Transform& t = GetTransform();
    Vec3 half = size * 0.5f * AbsScale(t.LossyScale());
    // Only the rotation is undone, since half is already scaled; a zero scale thus causes no
    // division.
    Vec3 local = glm::inverse(t.Rotation()) * (world - WorldCenter());
    const float eps = 1e-4f;
    return std::fabs(local.x) <= half.x + eps && std::fabs(local.y) <= half.y + eps &&
           std::fabs(local.z) <= half.z + eps;
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale) const {
    Vec3 half = glm::abs(size) * 0.5f * AbsScale(scale);
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero.
    if (!(half.x > 0.f && half.y > 0.f && half.z > 0.f)) return nullptr;
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // Thin boxes (walls, floors) keep their real thickness: the margin never exceeds a fifth of it.
    float min_half = std::min({half.x, half.y, half.z});
    // A wall 0.1 thick has a smallest half extent of 0.05 and gets a margin of 0.01; the 0.04
    // limit takes over from a half extent of 0.2.
    shape->setMargin(std::min(0.04f, min_half * 0.2f));
    return shape;
}

void BoxCollider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
    const Transform& t = GetTransform();
    Vec3 half = size * 0.5f * AbsScale(t.LossyScale());
    Quat r = t.Rotation();
    Vec3 c = WorldCenter();
    Vec3 ax = r * Vec3(half.x, 0, 0), ay = r * Vec3(0, half.y, 0), az = r * Vec3(0, 0, half.z);
    auto corner = [&](float sx, float sy, float sz) { return c + ax * sx + ay * sy + az * sz; };
    Vec3 nx = Math::Normalized(ax), ny = Math::Normalized(ay), nz = Math::Normalized(az);
    AddQuad(verts, indices, corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), nx);
    AddQuad(verts, indices, corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), -nx);
    AddQuad(verts, indices, corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), ny);
    AddQuad(verts, indices, corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1), -ny);
    AddQuad(verts, indices, corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), nz);
    AddQuad(verts, indices, corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), -nz);
}

// Sphere

float SphereCollider::WorldRadius() const {
    Vec3 s = AbsScale(GetTransform().LossyScale());
    // The largest axis scale wins, as the shape must stay a sphere: radius 0.5 at scale (1, 2, 1)
    // becomes 1 all round.
    return std::fabs(radius) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::GetBounds() const {
    float r = WorldRadius();
    Vec3 c = WorldCenter();
    return {c - Vec3(r), c + Vec3(r)};
}

bool SphereCollider::ContainsPoint(const Vec3& world) const {
    return glm::length(world - WorldCenter()) <= WorldRadius() + 1e-4f;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale) const {
    Vec3 s = AbsScale(scale);
    float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
    if (!(r > 0.f)) return nullptr;
    return std::make_unique<btSphereShape>(r);
}

void SphereCollider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
    Vec3 c = WorldCenter();
    float r = WorldRadius();
    if (r > 0.f) AddPrism(verts, indices, c, c, r);
}

// Capsule

namespace {
// The length follows the scale along the capsule's axis, the radius the larger of the other two.
// Direction Y at scale (2, 3, 1) gives an axis scale of 3 and a radius scale of 2.
void CapsuleScales(CapsuleDirection dir, const Vec3& scale, float& axis_scale, float& radius_scale) {
    Vec3 s = glm::abs(scale);
    int a = static_cast<int>(dir);
    axis_scale = s[a];
    radius_scale = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
}
}  // namespace

float CapsuleCollider::WorldRadius() const {
    float as, rs;
    CapsuleScales(direction, GetTransform().LossyScale(), as, rs);
    return std::fabs(radius) * rs;
}

float CapsuleCollider::WorldHeight() const {
    float as, rs;
    CapsuleScales(direction, GetTransform().LossyScale(), as, rs);
    // A capsule can't be shorter than its two caps. Radius 0.5 and height 2 at scale (3, 1, 1)
    // give radius 1.5, so the height is raised from 2 to 3 and the shape is a ball.
    return std::max(std::fabs(height) * as, WorldRadius() * 2.f);
}

void CapsuleCollider::Segment(Vec3& a, Vec3& b) const {
    Vec3 axis(0.f);
    axis[static_cast<int>(direction)] = 1.f;
    Vec3 dir = GetTransform().Rotation() * axis;
    // Not negative, thanks to the minimum in WorldHeight; unscaled defaults give 1 - 0.5 = 0.5,
    // and a ball gives 0, with both ends at the centre.
    float half = WorldHeight() * 0.5f - WorldRadius();
    Vec3 c = WorldCenter();
    a = c - dir * half;
    b = c + dir * half;
}

Bounds CapsuleCollider::GetBounds() const {
    Vec3 a, b;
    Segment(a, b);
    float r = WorldRadius();
    return {glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r)};
}

bool CapsuleCollider::ContainsPoint(const Vec3& world) const {
    Vec3 a, b;
    Segment(a, b);
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Finds the nearest point of the inner segment, as a fraction held between its ends. A ball
    // has a segment of no length, which would divide by zero.
    float t = len2 > 0.f ? std::clamp(glm::dot(world - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(world - (a + ab * t)) <= WorldRadius() + 1e-4f;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale) const {
    float as, rs;
    CapsuleScales(direction, scale, as, rs);
    float r = std::fabs(radius) * rs;
    float h = std::max(std::fabs(height) * as, r * 2.f);
    if (!(r > 0.f)) return nullptr;
    // Bullet takes the distance between the cap centres, not the full height: height 2 with radius
    // 0.5 passes 1.
    float cyl = h - 2.f * r;
    switch (direction) {
        case CapsuleDirection::X:
            return std::make_unique<btCapsuleShapeX>(r, cyl);
        case CapsuleDirection::Z:
            return std::make_unique<btCapsuleShapeZ>(r, cyl);
        default:
            return std::make_unique<btCapsuleShape>(r, cyl);
    }
}

void CapsuleCollider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
    Vec3 a, b;
    Segment(a, b);
    float r = WorldRadius();
    // The prism reaches one radius past each end of the segment, which gives back the full height
    // including the caps.
    if (r > 0.f) AddPrism(verts, indices, a, b, r);
}

// Mesh

namespace {
// The caller makes sure that i + 2 is within tris; only the values of the indices are checked
// here.
bool TriangleValid(const std::vector<int>& tris, size_t i, size_t vertex_count) {
    for (size_t k = 0; k < 3; ++k)
        if (tris[i + k] < 0 || static_cast<size_t>(tris[i + k]) >= vertex_count) return false;
    return true;
}
}  // namespace

int MeshCollider::ValidTriangleCount() const {
    int n = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        if (TriangleValid(triangles, i, vertices.size())) ++n;
    return n;
}

void MeshCollider::OnCreate() {
    size_t whole = triangles.size() / 3;
    int valid = ValidTriangleCount();
    if (triangles.size() % 3 != 0 || static_cast<size_t>(valid) != whole) {
        // Leftover indices count as one more bad triangle: 10 indices with one triangle out of
        // range make 3 whole, 2 valid, and 3 - 2 + 1 = 2 reported.
        Log::Error("MeshCollider on '" + GetSceneObject().Name() + "' in scene '" + GetScene().Name() +
                   "': " + std::to_string(whole - valid + (triangles.size() % 3 ? 1 : 0)) +
                   " triangle(s) with indices outside 0.." +
                   std::to_string(static_cast<int>(vertices.size()) - 1) +
                   " or incomplete; they are left out");
    }
}

Bounds MeshCollider::GetBounds() const {
    const Transform& t = GetTransform();
    if (vertices.empty()) return {t.Position(), t.Position()};
    Vec3 off = center;
    Bounds b{t.TransformPoint(vertices[0] + off), t.TransformPoint(vertices[0] + off)};
    // Takes in every vertex, also those no valid triangle uses, so the bounds can be larger than
    // the shape.
    for (auto& v : vertices) b.Encapsulate(t.TransformPoint(v + off));
    return b;
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vec3& scale) const {
    auto mesh = std::make_unique<btTriangleMesh>();
    int count = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (!TriangleValid(triangles, i, vertices.size())) continue;
        Vec3 p[3];
        // The scale keeps its sign, unlike in the other shapes, because mirroring a mesh really
        // moves its vertices. The centre is not added, as the shape is made about the origin.
        for (int k = 0; k < 3; ++k) p[k] = vertices[triangles[i + k]] * scale;
        // The last argument makes Bullet share equal vertices, which it finds by searching those
        // already added, so large meshes take disproportionately longer to build.
        mesh->addTriangle(btVector3(p[0].x, p[0].y, p[0].z), btVector3(p[1].x, p[1].y, p[1].z),
                          btVector3(p[2].x, p[2].y, p[2].z), true);
        ++count;
    }
    if (count == 0) return nullptr;
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

void MeshCollider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
    const Transform& t = GetTransform();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (!TriangleValid(triangles, i, vertices.size())) continue;
        // Indices start from what verts already holds, so several colliders can append to the same
        // lists. Each triangle brings its own three vertices: two that share an edge add six, not
        // four.
        int base = static_cast<int>(verts.size());
        for (int k = 0; k < 3; ++k) verts.push_back(t.TransformPoint(vertices[triangles[i + k]] + center));
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }
}

}  // namespace Tarnwick
