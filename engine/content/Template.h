#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

class Component;
class ContentStore;
class Scene;
class SceneObject;
class Template;

// One object of a template or scene file: placement, components and children, or an
// instance of another template with overrides.
struct TemplateNode {
    struct ComponentSpec {
        const TypeInfo* type = nullptr;
        const JsonValue* settings = nullptr;
        std::vector<PlannedSetting> plan;  // the settings' fields, looked up at load
    };
    // Settings of a component inside an instanced template: "Child/Path/ComponentType".
    struct Override {
        std::string path;
        const TypeInfo* type = nullptr;
        const JsonValue* settings = nullptr;
        std::vector<PlannedSetting> plan;
        int line = 0;
    };
    struct PathCheck {
        std::string path;
        int line = 0;
        std::string field;
    };

    std::string name;
    int line = 0;
    const Template* instance = nullptr;
    bool has_name = false, has_position = false, has_rotation = false, has_scale = false;
    bool has_layer = false, has_active = false;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
    int layer = 0;
    bool active = true;
    std::vector<ComponentSpec> components;
    std::vector<Override> overrides;
    std::vector<TemplateNode> children;
    std::vector<PathCheck>
        path_checks;  // object paths named by component settings, checked once all templates exist

    // Parses one node; errors go to ctx. Returns false when the node is unusable.
    static bool Parse(const JsonValue& v, TemplateNode& out, ReadContext& ctx,
                      const std::string& default_name);
    // Reports object paths and override targets that name nothing in this node's tree, and
    // instance cycles through `self`. Runs once every template has been read.
    void CheckPaths(ReadContext& ctx, const Template* self) const;
    bool HasPath(std::string_view path) const;
    // The objects building this node makes, instanced templates included (saturating; counted
    // from the templates' own counts, so a deep fan-out costs one walk per template).
    uint64_t CountObjects() const;
};

// Builds scene objects from nodes: one batch, whose creation steps run together at the end.
class TemplateBuilder {
public:
    // Asset references in settings resolve in store. `file` (the name used in messages) is
    // copied once; instanced templates' names are shared from their assets.
    TemplateBuilder(Scene& scene, std::string file, const ContentStore* store);
    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;
    // scene_level: object paths in settings start at a scene root object's name.
    SceneObject* Build(const TemplateNode& node, SceneObject* parent, bool scene_level = false);
    // Resolves object references, then runs the creation steps of everything built.
    void Finish();

private:
    SceneObject* BuildNode(const TemplateNode& node, SceneObject* parent, SceneObject* ref_root,
                           bool scene_level);
    void ReadSettings(Component* c, const TypeInfo* type, const JsonValue& json,
                      std::span<const PlannedSetting> plan, SceneObject* ref_root);

    struct PendingRef {
        ObjectRefRequest request;
        SceneObject* root;  // null: resolve from the scene's root objects
        Component* owner;   // whose setting it fills
    };
    Scene& scene_;
    std::string own_file_;  // the file named at construction
    // The file being built from: own_file_, or an instanced template's own name (assets outlive
    // any build from them).
    const std::string* file_ = &own_file_;
    const ContentStore* store_;
    // Reused for every component's settings, so that reading them allocates no names.
    ReadContext ctx_;
    const std::string* ctx_file_ = nullptr;          // the file ctx_.file holds
    std::vector<std::pair<int, Component*>> batch_;  // with their CreationOrder
    std::vector<PendingRef> refs_;
    std::vector<ObjectRefRequest> scratch_refs_;
    std::vector<std::string> errors_;
    int depth_ = 0;
};

// A reusable tree of scene objects with their components and settings.
class Template : public Asset {
public:
    static void Describe(Fields<Template>&) {}

    const TemplateNode& Root() const { return root_; }
    // Whether the root object of a copy carries a component of this registered type (or of a
    // type registered with it as base): the root's own components and, when the root instances
    // another template, that template's root, followed as Instantiate follows it.
    bool RootHasComponent(std::string_view type_name) const;
    // The rotation a copy's root gets from its template (an instancing root without its own
    // rotation keeps the instanced template's).
    Quat RootRotation() const;
    // A fresh copy at a world position and rotation, optionally under a parent.
    SceneObject* Instantiate(Scene& scene, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr) const;
    // A fresh copy with the template's own placement, relative to parent.
    SceneObject* Instantiate(Scene& scene, SceneObject* parent = nullptr) const;

    // The objects one copy makes (see TemplateNode::CountObjects).
    uint64_t ObjectCount() const;

    void Read(const JsonValue& root, ReadContext& ctx) override;
    void OnLoaded(ReadContext& ctx) override;

private:
    TemplateNode root_;
    mutable uint64_t object_count_ = 0;  // 0: not counted yet
    mutable bool counting_ = false;      // a count in progress: an instance cycle
};

}  // namespace Tarnwick
