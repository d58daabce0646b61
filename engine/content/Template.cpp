/*
 * Parses JSON object trees into nodes, checks them after loading, and builds scene objects from
 * them. Parsing tries each component's settings on a throwaway instance and keeps a plan, which
 * building replays on the real component. References between objects wait in the builder while the
 * tree grows; Finish resolves them and then hands all new components to the scene as one batch, so
 * it has to follow the last Build. Object counts and a depth limit of 32 bound what nested or
 * cyclic templates can make.
 */
#include "engine/content/Template.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/content/ContentStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Tarnwick {
namespace {

// Gives the name HasPath matches. An instance that the file left unnamed holds only a default such
// as "Object", so the name of its template's root is used instead.
const std::string& EffectiveName(const TemplateNode& n) {
    if (!n.has_name && n.instance) return n.instance->Root().name;
    return n.name;
}

// Reads settings into a throwaway instance, so that errors show at load time rather than in play.
// Returns the settings' plan, for reading them into each copy.
std::vector<PlannedSetting> Validate(const TypeInfo* type, const JsonValue& settings, ReadContext& ctx,
                                     std::vector<TemplateNode::PathCheck>& checks) {
    std::vector<PlannedSetting> plan = type->Plan(settings, {"$type"});
    std::unique_ptr<Object> probe = type->create();
    std::vector<ObjectRefRequest> refs;
    auto* saved = ctx.object_refs;
    // References the probe asks for go into a local list, because the probe dies when this
    // function returns and nothing may be assigned to it later. Only path, line and field survive,
    // for CheckPaths; the caller's list is put back afterwards.
    ctx.object_refs = &refs;
    type->ReadPlanned(type->self(probe.get()), settings, plan, ctx);
    ctx.object_refs = saved;
    for (auto& r : refs) checks.push_back({r.path, r.line, r.field});
    return plan;
}

// Reads one node and, by recursion, its children. All levels share one checks list, so every
// object path in the tree ends up with the node Parse was called for. Success means that
// error_count did not move, so an error in a child or a single setting also fails each node above
// it.
bool ParseNodeImpl(const JsonValue& v, TemplateNode& out, ReadContext& ctx, const std::string& default_name,
                   std::vector<TemplateNode::PathCheck>& checks) {
    if (!v.IsObject()) {
        ctx.Error(v, std::string("expected an object, found ") + JsonValue::KindName(v.kind));
        return false;
    }
    out.line = v.line;
    out.name = default_name;
    int errors_before = ctx.error_count;
    // Handled before the loop because "overrides" needs the instance, and the file may list its
    // keys in any order.
    if (const JsonValue* t = v.Find("template")) {
        const Asset* a = t->IsString() ? ctx.FindAsset(t->string) : nullptr;
        // The cast gives null for a missing asset and for one of another kind, so both end in the
        // same error.
        out.instance = dynamic_cast<const Template*>(a);
        if (!out.instance) {
            ctx.Error(
                *t, t->IsString() ? "unknown template '" + t->string + "'" : "expected a template id string");
            return false;
        }
    }
    for (auto& [key, value] : v.members) {
        ctx.field = key;
        if (key == "$type" || key == "$schema" || key == "template") {
        } else if (key == "name") {
            FieldCodec<std::string>::Read(value, out.name, ctx);
            out.has_name = true;
        } else if (key == "position") {
            FieldCodec<Vec3>::Read(value, out.position, ctx);
            out.has_position = true;
        } else if (key == "rotation") {
            FieldCodec<Quat>::Read(value, out.rotation, ctx);
            out.has_rotation = true;
        } else if (key == "scale") {
            FieldCodec<Vec3>::Read(value, out.scale, ctx);
            out.has_scale = true;
        } else if (key == "layer") {
            FieldCodec<int>::Read(value, out.layer, ctx);
            if (out.layer < 0 || out.layer > 31) ctx.Error(value, "layer must be 0 to 31");
            out.has_layer = true;
        } else if (key == "active") {
            FieldCodec<bool>::Read(value, out.active, ctx);
            out.has_active = true;
        } else if (key == "components") {
            if (!value.IsArray()) {
                ctx.Error(value, "expected an array of components");
                continue;
            }
            for (size_t i = 0; i < value.items.size(); ++i) {
                const JsonValue& c = value.items[i];
                ctx.field = "components[" + std::to_string(i) + "]";
                const JsonValue* type_name = c.Find("$type");
                if (!c.IsObject() || !type_name || !type_name->IsString()) {
                    ctx.Error(c, "a component needs \"$type\"");
                    continue;
                }
                const TypeInfo* type = TypeRegistry::Get().Find(type_name->string, TypeInfo::Kind::Component);
                if (!type) {
                    ctx.Error(*type_name, "unknown component type '" + type_name->string + "'");
                    continue;
                }
                ctx.field = type->name;
                // Keeps a pointer into the parsed JSON. That JSON must stay alive and unmoved for
                // as long as objects are built from this node.
                out.components.push_back({type, &c, Validate(type, c, ctx, checks)});
            }
        } else if (key == "overrides") {
            if (!out.instance) {
                ctx.Error(value, "overrides need \"template\"");
                continue;
            }
            if (!value.IsObject()) {
                ctx.Error(value, "expected an object of \"path/ComponentType\": settings");
                continue;
            }
            for (auto& [target, settings] : value.members) {
                // "Arm/Hand/Light" splits at its last slash into path "Arm/Hand" and type "Light".
                // Without a slash the path is empty, which stands for the root of the instanced
                // template.
                size_t slash = target.rfind('/');
                std::string path = slash == std::string::npos ? "" : target.substr(0, slash);
                std::string type_name = slash == std::string::npos ? target : target.substr(slash + 1);
                ctx.field = "overrides." + target;
                const TypeInfo* type = TypeRegistry::Get().Find(type_name, TypeInfo::Kind::Component);
                if (!type) {
                    ctx.Error(settings, "unknown component type '" + type_name + "'");
                    continue;
                }
                std::vector<PlannedSetting> plan = Validate(type, settings, ctx, checks);
                out.overrides.push_back({path, type, &settings, std::move(plan), settings.line});
            }
        } else if (key == "children") {
            if (!value.IsArray()) {
                ctx.Error(value, "expected an array of objects");
                continue;
            }
            for (auto& child : value.items) {
                TemplateNode n;
                // The recursive call overwrites ctx.field, so the name is saved for messages about
                // the next child.
                std::string field = ctx.field;
                if (ParseNodeImpl(child, n, ctx, "Object", checks)) out.children.push_back(std::move(n));
                ctx.field = field;
            }
        } else {
            ctx.Error(value, "unknown key '" + key + "' of an object");
        }
    }
    ctx.field.clear();
    return ctx.error_count == errors_before;
}

}  // namespace

bool TemplateNode::Parse(const JsonValue& v, TemplateNode& out, ReadContext& ctx,
                         const std::string& default_name) {
    return ParseNodeImpl(v, out, ctx, default_name, out.path_checks);
}

// Follows the path one name at a time: for "A/B" it looks for a child A and asks that child for
// "B". Own children are tried before those of the instanced template's root, since a built
// instance carries both. Among siblings with the same name, a later one can still match when an
// earlier one lacks the rest. Every step shortens the path, so the search ends even on an instance
// cycle.
bool TemplateNode::HasPath(std::string_view path) const {
    if (path.empty()) return true;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto search = [&](const std::vector<TemplateNode>& kids) {
        for (auto& c : kids)
            if (EffectiveName(c) == head && c.HasPath(rest)) return true;
        return false;
    };
    if (search(children)) return true;
    return instance && search(instance->Root().children);
}

namespace {
// Whether node instances target anywhere below it. Each template is explored once (seen), so a
// wide fan-out of instances costs one visit per template, not one per object it would make.
bool Instances(const TemplateNode& node, const Template* target, int depth,
               std::unordered_set<const Template*>& seen) {
    // Depth grows with each instance entered, not with each level of children. A chain past the
    // limit is treated like a cycle.
    if (depth > 32) return true;
    if (node.instance) {
        if (node.instance == target) return true;
        if (seen.insert(node.instance).second && Instances(node.instance->Root(), target, depth + 1, seen))
            return true;
    }
    for (auto& c : node.children)
        if (Instances(c, target, depth, seen)) return true;
    return false;
}

void CheckOverrides(const TemplateNode& node, ReadContext& ctx) {
    for (auto& o : node.overrides) {
        // node.instance cannot be null here, as ParseNodeImpl accepts overrides only on a node
        // with a template. The walk stays within this file's nodes; instanced templates check
        // their own in OnLoaded.
        if (node.instance->Root().HasPath(o.path)) continue;
        ctx.field = "overrides";
        ctx.Error(o.line, "template '" + node.instance->AssetId() + "' has no object '" + o.path + "'");
    }
    for (auto& c : node.children) CheckOverrides(c, ctx);
}
}  // namespace

void TemplateNode::CheckPaths(ReadContext& ctx, const Template* self) const {
    std::unordered_set<const Template*> seen;
    if (self && Instances(*this, self, 0, seen)) {
        ctx.Error(line, "template '" + self->AssetId() + "' contains an instance of itself");
        return;
    }
    CheckOverrides(*this, ctx);
    // Parse gathers the paths of the whole tree on its top node, so this loop need not descend
    // into children.
    for (auto& p : path_checks) {
        if (HasPath(p.path)) continue;
        ctx.field = p.field;
        ctx.Error(p.line, "object path '" + p.path + "' names no object here");
    }
    ctx.field.clear();
}

TemplateBuilder::TemplateBuilder(Scene& scene, std::string file, const ContentStore* store)
    : scene_(scene), own_file_(std::move(file)), store_(store) {
    // The context points at this builder's own lists, and file_ at its own string, so a copied or
    // moved builder would still refer to the old one.
    ctx_.errors = &errors_;
    ctx_.store = store_;
    ctx_.object_refs = &scratch_refs_;
}

SceneObject* TemplateBuilder::Build(const TemplateNode& node, SceneObject* parent, bool scene_level) {
    return BuildNode(node, parent, nullptr, scene_level);
}

// Reads settings into a live component and moves the references they ask for to refs_, tagged with
// the root their paths start from and the component that owns them. scratch_refs_ has to be empty
// on entry, or earlier references would be credited to this component.
void TemplateBuilder::ReadSettings(Component* c, const TypeInfo* type, const JsonValue& json,
                                   std::span<const PlannedSetting> plan, SceneObject* ref_root) {
    // Compares addresses, not text, so the name is assigned again only when the build has moved to
    // another file.
    if (ctx_file_ != file_) {
        ctx_.file = *file_;
        ctx_file_ = file_;
    }
    ctx_.field = type->name;
    ctx_.error_count = 0;
    type->ReadPlanned(type->self(c), json, plan, ctx_);
    for (auto& r : scratch_refs_) refs_.push_back({std::move(r), ref_root, c});
    scratch_refs_.clear();
}

// Makes one node's object with everything below it. For an instance, the template's root is built
// first by recursion, and this node's name, placement, overrides, components and children are then
// laid over the same object. A null ref_root means that no start for object paths is known yet: in
// a template the new object takes that role for its whole subtree, while at scene level it stays
// null and Finish searches the scene's roots.
SceneObject* TemplateBuilder::BuildNode(const TemplateNode& node, SceneObject* parent, SceneObject* ref_root,
                                        bool scene_level) {
    const size_t first_ref = refs_.size();
    SceneObject* obj;
    // Only instances are cut, since a cycle needs one; plain children go no deeper than their
    // file. Instances at depth_ 0 to 32 are expanded, and the next one becomes a bare object,
    // because the caller goes on to place whatever is returned.
    if (node.instance && depth_ > 32) {
        errors_.push_back(*file_ + ":" + std::to_string(node.line) + ": templates nested too deep");
        return scene_.CreateObject(node.name, parent);
    }
    if (node.instance) {
        const TemplateNode& inner = node.instance->Root();
        ++depth_;
        // While the template's nodes are built, messages name its file. The old name returns
        // before this node's own overrides and components are read.
        const std::string* saved = file_;
        file_ = &node.instance->SourceFile();
        // The null ref_root makes the template's paths start at its own root, whichever file
        // instances it.
        obj = BuildNode(inner, parent, nullptr, false);
        file_ = saved;
        --depth_;
    } else {
        obj = scene_.CreateObject(node.name, parent);
    }
    // Paths in a template start at its root; in a scene, at a root object's name.
    if (!ref_root && !scene_level) ref_root = obj;
    if (node.has_name && node.instance) obj->SetName(node.name);  // otherwise made with it
    Transform& t = obj->GetTransform();
    // An instance without its own value keeps what the template set. A plain node writes in any
    // case, so defaults such as scale 1 are applied. The lines below follow the same rule.
    if (node.has_position || !node.instance) t.SetLocalPosition(node.position);
    if (node.has_rotation || !node.instance) t.SetLocalRotation(node.rotation);
    if (node.has_scale || !node.instance) t.SetLocalScale(node.scale);
    if (node.has_layer || !node.instance) obj->SetLayer(node.layer);
    if (node.has_active || !node.instance) obj->SetActive(node.active);

    // Applied before this node's own components and children are added, so an override can only
    // reach what the template made. The first component of exactly this type that is not removed
    // takes the settings.
    for (auto& o : node.overrides) {
        SceneObject* target = obj->Find(o.path);
        if (!target) continue;
        for (auto& c : target->Components()) {
            if (c->GetTypeInfo() == o.type && !c->IsRemoved()) {
                // Settings read again replace the earlier values, lists included: references
                // still pending for those settings would undo the override, or write into a list
                // that is gone. Only overrides read a component twice, so only they look.
                // The target was made by this node, so its references are among those added
                // since the node began.
                if (o.settings->IsObject() && refs_.size() > first_ref) {
                    for (auto& [key, value] : o.settings->members) {
                        const std::string field = o.type->name + "." + key;
                        // For type Turret and key "targets" this matches pending fields
                        // "Turret.targets", "Turret.targets[2]" and "Turret.targets.x". The test
                        // of the next character keeps "Turret.targets2" out.
                        auto overridden = [&](const PendingRef& p) {
                            const std::string& f = p.request.field;
                            return p.owner == c.get() &&
                                   (f == field ||
                                    (f.size() > field.size() && f.compare(0, field.size(), field) == 0 &&
                                     (f[field.size()] == '[' || f[field.size()] == '.')));
                        };
                        // Has to happen before ReadSettings, which appends the override's own
                        // references under the same owner and field names; erasing afterwards
                        // would drop those too.
                        const auto from = refs_.begin() + static_cast<std::ptrdiff_t>(first_ref);
                        refs_.erase(std::remove_if(from, refs_.end(), overridden), refs_.end());
                    }
                }
                // ref_root belongs to the overriding file, so object paths in the override start
                // there and not in the template that holds the component.
                ReadSettings(c.get(), o.type, *o.settings, o.plan, ref_root);
                break;
            }
        }
    }
    for (auto& spec : node.components) {
        std::unique_ptr<Object> made = spec.type->create();
        // The cast relies on ParseNodeImpl having looked the type up as a component. The raw
        // pointer is kept because AttachComponent takes ownership while the settings still have to
        // be read.
        auto* c = static_cast<Component*>(made.release());
        c->type_ = spec.type;
        obj->AttachComponent(std::unique_ptr<Component>(c), false);
        ReadSettings(c, spec.type, *spec.settings, spec.plan, ref_root);
        // Only queued: the creation steps wait for Finish, when the references have been assigned.
        batch_.emplace_back(c->CreationOrder(), c);
    }
    // Children get the same ref_root, so a path set deep in the tree starts at the same place as
    // one set on the root.
    for (auto& child : node.children) BuildNode(child, obj, ref_root, scene_level);
    return obj;
}

// Resolves the pending references, logs the collected errors and hands the batch to the scene, in
// that order. Resolving waits until now because a path may name an object built after the
// component that refers to it, and it comes before the creation steps so that they find their
// references filled in.
void TemplateBuilder::Finish() {
    // The scene's root objects by name, in creation order: made once, at the first reference
    // from the scene level, so that a scene with many such references walks its objects once.
    std::unordered_map<std::string_view, std::vector<SceneObject*>> roots;
    bool roots_listed = false;
    for (auto& p : refs_) {
        SceneObject* target = nullptr;
        if (p.root) {
            target = p.root->Find(p.request.path);
        } else {
            // Scene level: the path starts with a root object's name.
            if (!roots_listed) {
                // Walks the whole scene, so a path can also name a root object that was there
                // before this build.
                for (auto& o : scene_.Objects())
                    if (!o->Parent() && !o->IsDestroying()) roots[o->Name()].push_back(o.get());
                roots_listed = true;
            }
            // "Door/Handle" looks up the roots called Door and takes the first that has a Handle
            // below it. Without a slash the length is npos, the whole path is the name, and the
            // first such root is the target.
            std::string_view path = p.request.path;
            size_t slash = path.find('/');
            auto named = roots.find(path.substr(0, slash));
            if (named != roots.end()) {
                for (SceneObject* o : named->second) {
                    target = slash == std::string_view::npos ? o : o->Find(path.substr(slash + 1));
                    if (target) break;
                }
            }
        }
        if (!target)
            errors_.push_back(p.request.file + ":" + std::to_string(p.request.line) + ": field '" +
                              p.request.field + "': object path '" + p.request.path + "' names nothing");
        // Runs for unresolved paths as well, passing null once the error is noted.
        p.request.assign(target);
    }
    refs_.clear();
    for (auto& e : errors_) Log::Error(e);
    errors_.clear();
    std::vector<std::pair<int, Component*>> batch;
    batch.swap(batch_);
    scene_.FinishKeyedCreation(std::move(batch));
}

namespace {
// Whether a copy of t stays under the store's cap; a bigger one is an error and makes only an
// empty root object, so that callers still get an object.
bool WithinCap(const Template& t, const ContentStore* store) {
    const uint64_t cap = store ? store->ObjectCap() : ContentStore::kDefaultObjectCap;
    if (t.ObjectCount() <= cap) return true;
    Log::Error(t.SourceFile() + ":" + std::to_string(t.Root().line) + ": a copy would make " +
               std::to_string(t.ObjectCount()) + " objects, more than " + std::to_string(cap));
    return false;
}
}  // namespace

SceneObject* Template::Instantiate(Scene& scene, const Vec3& position, const Quat& rotation,
                                   SceneObject* parent) const {
    if (!WithinCap(*this, Store())) {
        SceneObject* empty = scene.CreateObject(root_.name, parent);
        empty->GetTransform().SetPositionAndRotation(position, rotation);
        return empty;
    }
    TemplateBuilder builder(scene, SourceFile(), Store());
    SceneObject* obj = builder.Build(root_, parent);
    // Placed between Build and Finish: it replaces the placement Build gave the root, and the
    // creation steps already see the final one.
    obj->GetTransform().SetPositionAndRotation(position, rotation);
    builder.Finish();
    return obj;
}

namespace {
// The instance chain is cut where Instantiate cuts it (a cycle is a content error of its own).
constexpr int kMaxInstanceDepth = 32;
}  // namespace

namespace {
// Nested instances multiply: templates that each hold ten of the next pass 64 bits after twenty
// levels, and a wrapped count could slip under the cap. Counts therefore stop at 2^62.
constexpr uint64_t kCountLimit = uint64_t(1) << 62;
// Compares before adding, so a sum above the limit is never formed. b must not exceed the limit,
// or the subtraction wraps; the counts passed in here are themselves limited.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > kCountLimit - b ? kCountLimit : a + b;
}
}  // namespace

// An instance adds its template's count and nothing for itself, because building it reuses the
// template's root object. An instance of a five-object template with two plain children of its own
// makes 5 + 1 + 1 = 7.
uint64_t TemplateNode::CountObjects() const {
    uint64_t n = instance ? instance->ObjectCount() : 1;
    for (auto& child : children) n = SaturatingAdd(n, child.CountObjects());
    return n;
}

// Counts once and keeps the result; 0 can mark "not counted" because a copy has at least its root.
// The cache is written without a lock, so first calls must not run on two threads at once.
uint64_t Template::ObjectCount() const {
    if (object_count_ == 0) {
        if (counting_) return 1;  // a cycle, reported by CheckPaths; Instantiate stops it by depth
        counting_ = true;
        object_count_ = root_.CountObjects();
        counting_ = false;
    }
    return object_count_;
}

bool Template::RootHasComponent(std::string_view type_name) const {
    const TemplateNode* node = &root_;
    // Follows the chain of instanced roots, because BuildNode puts the components of all of them
    // on one object. The bound ends the walk on a cycle. For the base, only the type's directly
    // registered one is compared.
    for (int depth = 0; node && depth <= kMaxInstanceDepth; ++depth) {
        for (auto& c : node->components)
            if (c.type && (c.type->name == type_name || c.type->base == type_name)) return true;
        node = node->instance ? &node->instance->Root() : nullptr;
    }
    return false;
}

Quat Template::RootRotation() const {
    const TemplateNode* node = &root_;
    for (int depth = 0; depth <= kMaxInstanceDepth; ++depth) {
        // The outermost rotation wins, as in BuildNode, where an outer node writes over its
        // template. A node that instances nothing ends the chain with its own value, the identity
        // default if the file gave none, so node never becomes null.
        if (node->has_rotation || !node->instance) return node->rotation;
        node = &node->instance->Root();
    }
    return node->rotation;
}

SceneObject* Template::Instantiate(Scene& scene, SceneObject* parent) const {
    if (!WithinCap(*this, Store())) return scene.CreateObject(root_.name, parent);
    TemplateBuilder builder(scene, SourceFile(), Store());
    // Build has already applied the template's own local placement, so nothing is set afterwards.
    SceneObject* obj = builder.Build(root_, parent);
    builder.Finish();
    return obj;
}

void Template::Read(const JsonValue& root, ReadContext& ctx) {
    std::string id = AssetId();
    // Names the root after the last part of the id when the file gives no name: "Props/Crate"
    // becomes "Crate".
    std::string default_name = id.substr(id.rfind('/') + 1);
    TemplateNode::Parse(root, root_, ctx, default_name);
}

void Template::OnLoaded(ReadContext& ctx) {
    // Both checks look into the roots of other templates, so those must have been read by now. The
    // count below ends even when a cycle was just reported, since ObjectCount answers 1 when it is
    // entered again.
    root_.CheckPaths(ctx, this);
    const uint64_t cap = ctx.store ? ctx.store->ObjectCap() : ContentStore::kDefaultObjectCap;
    if (ObjectCount() > cap)
        ctx.Error(root_.line, "a copy would make " + std::to_string(ObjectCount()) +
                                  " objects, more than the cap of " + std::to_string(cap));
}

}  // namespace Tarnwick
