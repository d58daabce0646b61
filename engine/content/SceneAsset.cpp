/*
 * Parses a scene file into object nodes and later turns those nodes into live objects. Read only
 * parses; OnLoaded checks object paths and the object count, which depend on the contents of
 * instanced templates; Build hands the nodes to one TemplateBuilder and ends with a single Finish.
 * The object cap is tested at load and again in Build, before anything is made.
 */
#include "engine/content/SceneAsset.h"

#include <algorithm>

#include "engine/content/ContentStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Tarnwick {

void SceneAsset::Read(const JsonValue& root, ReadContext& ctx) {
    const std::string& id = AssetId();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole id becomes the name.
    scene_name_ = id.substr(id.rfind('/') + 1);
    for (auto& [key, value] : root.members) {
        if (key == "$type" || key == "$schema") continue;
        if (key != "objects") {
            ctx.Error(value, "unknown key '" + key + "' of a scene");
            continue;
        }
        if (!value.IsArray()) {
            ctx.Error(value, "expected an array of objects");
            continue;
        }
        for (auto& item : value.items) {
            TemplateNode node;
            if (TemplateNode::Parse(item, node, ctx, "Object")) objects_.push_back(std::move(node));
        }
    }
}

void SceneAsset::OnLoaded(ReadContext& ctx) {
    // Scene-level paths start with a root object's name.
    TemplateNode all;
    // HasPath searches a node's children, so the roots become children of a nameless node:
    // "Door/Handle" then starts at the root called Door.
    all.children = objects_;
    for (auto& o : objects_)
        all.path_checks.insert(all.path_checks.end(), o.path_checks.begin(), o.path_checks.end());
    all.CheckPaths(ctx, nullptr);
    const uint64_t cap = ctx.store ? ctx.store->ObjectCap() : ContentStore::kDefaultObjectCap;
    if (ObjectCount() > cap)
        ctx.Error(1, "the scene would make " + std::to_string(ObjectCount()) + " objects, more than the cap of " +
                         std::to_string(cap));
}

uint64_t SceneAsset::ObjectCount() const {
    if (!counted_) {
        uint64_t n = 0;
        // Both terms are at most 2^62, so the sum cannot wrap before it is clamped.
        for (auto& o : objects_) n = std::min<uint64_t>(n + o.CountObjects(), uint64_t(1) << 62);
        object_count_ = n;
        counted_ = true;
    }
    return object_count_;
}

void SceneAsset::Build(Scene& scene) const {
    const uint64_t cap = Store() ? Store()->ObjectCap() : ContentStore::kDefaultObjectCap;
    const uint64_t count = ObjectCount();
    if (count > cap) {
        Log::Error(SourceFile() + ":1: the scene would make " + std::to_string(count) +
                   " objects, more than " + std::to_string(cap) + "; nothing was made");
        return;
    }
    TemplateBuilder builder(scene, SourceFile(), Store());
    for (auto& node : objects_) builder.Build(node, nullptr, true);
    builder.Finish();
}

}  // namespace Tarnwick
