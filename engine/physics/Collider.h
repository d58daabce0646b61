#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"

class btCollisionShape;

namespace Tarnwick {

class PhysicsWorld;
class Rigidbody;
struct ColliderEntry;

// A solid or trigger shape of a scene object, placed by the object's transform (its `center`
// is in the object's local space, scaled with it). Colliders under a Rigidbody move with it;
// the others are static, and moved by their transform while it moves: a moved solid one still
// touches nothing static but triggers, a moved trigger touches everything, and either is static
// again once it rests. A collider belongs to its object's layer.
class Collider : public Component {
public:
    static void Describe(Fields<Collider>& f) {
        f.Field("is_trigger", &Collider::is_trigger)
            .Field("center", &Collider::center)
            .Field("friction", &Collider::friction)
            .Field("bounciness", &Collider::bounciness)
            .Field("walkable", &Collider::walkable)
            .Field("nav_area", &Collider::nav_area);
    }
    ~Collider() override;

    bool is_trigger = false;  // reports contacts but does not block
    Vec3 center{0.f};
    float friction = 0.6f;
    float bounciness = 0.f;
    // Static colliders marked walkable are the floor of the navigation mesh, in area nav_area
    // (0 to 15); other static solid colliders are obstacles to it.
    bool walkable = false;
    int nav_area = 0;

    bool IsTrigger() const { return is_trigger; }
    void SetTrigger(bool trigger);
    int Layer() const { return GetSceneObject().Layer(); }
    // The rigid body this collider moves with (on its object or an ancestor), or nullptr.
    Rigidbody* AttachedRigidbody() const;
    // World-space axis-aligned bounds of the shape.
    virtual Bounds GetBounds() const = 0;
    // True when the world point lies inside or on the shape (always false for meshes, which
    // have no inside). Rays that start inside a collider do not hit it.
    virtual bool ContainsPoint(const Vec3& world) const { return false; }
    // World centre of the shape.
    Vec3 WorldCenter() const;
    // From a hit collider to the components of its object and its parents.
    template <typename T>
    T* GetComponentInParent() const {
        return GetSceneObject().GetComponentInParent<T>();
    }

    // Call after changing shape settings in code so the physics world rebuilds the shape.
    void Refresh();

    // For the physics world: the shape at the given lossy scale, centred on the origin, or
    // nullptr when the settings give no usable shape.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const = 0;
    // For navigation: the shape as world-space triangles appended to verts / indices.
    virtual void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    ColliderEntry* entry_ = nullptr;  // owned by the physics world while registered
};

// Box of `size` (full edge lengths) around `center`.
class BoxCollider : public Collider {
public:
    static void Describe(Fields<BoxCollider>& f) { f.Base<Collider>().Field("size", &BoxCollider::size); }
    Vec3 size{1.f};

    Bounds GetBounds() const override;
    bool ContainsPoint(const Vec3& world) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
};

class SphereCollider : public Collider {
public:
    static void Describe(Fields<SphereCollider>& f) {
        f.Base<Collider>().Field("radius", &SphereCollider::radius);
    }
    float radius = 0.5f;

    float WorldRadius() const;
    Bounds GetBounds() const override;
    bool ContainsPoint(const Vec3& world) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
};

// Axis of a capsule in its object's local space.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };
TW_ENUM_NAMES(CapsuleDirection, {"X", 0}, {"Y", 1}, {"Z", 2})

// Capsule whose `height` includes both end caps; along `direction` of the object.
class CapsuleCollider : public Collider {
public:
    static void Describe(Fields<CapsuleCollider>& f) {
        f.Base<Collider>()
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }
    float radius = 0.5f;
    float height = 2.f;
    CapsuleDirection direction = CapsuleDirection::Y;

    // Radius and full height after the object's scale.
    float WorldRadius() const;
    float WorldHeight() const;
    Bounds GetBounds() const override;
    bool ContainsPoint(const Vec3& world) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;

private:
    // The end points of the inner segment in world space.
    void Segment(Vec3& a, Vec3& b) const;
};

// Static triangle mesh in the object's local space: `vertices` and `triangles` (three
// indices per triangle). Under a rigid body it takes no part in the simulation.
class MeshCollider : public Collider {
public:
    static void Describe(Fields<MeshCollider>& f) {
        f.Base<Collider>()
            .Field("vertices", &MeshCollider::vertices)
            .Field("triangles", &MeshCollider::triangles);
    }
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    // Triangles whose three indices are in range (others are skipped with one error line).
    int ValidTriangleCount() const;
    Bounds GetBounds() const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
