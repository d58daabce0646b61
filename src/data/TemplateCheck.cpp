#include "data/TemplateCheck.h"

#include <functional>

#include "engine/content/Json.h"
#include "engine/content/Template.h"

namespace Tarnwick {
namespace {

// Visits the root's component specs: its own, then those of the template it instances (and so
// on), stopping at a cycle's depth limit.
void ForEachRootComponent(const TemplateNode& node, const std::function<void(const TemplateNode::ComponentSpec&)>& fn,
                          int depth = 0) {
    for (auto& c : node.components) fn(c);
    if (node.instance && depth < 16) ForEachRootComponent(node.instance->Root(), fn, depth + 1);
}

void Report(ReadContext& ctx, int line, const std::string& message) {
    // Not counted against the file: the definition still loads, the game makes no object from it.
    if (ctx.errors) ctx.errors->push_back(ctx.file + ":" + std::to_string(line) + ": " + message);
}

}  // namespace

void TemplateCheck::RequireRootComponents(const Template* tmpl, std::initializer_list<const char*> components,
                                          const std::string& field, int line, ReadContext& ctx) {
    if (!tmpl) return;
    for (const char* wanted : components) {
        bool found = false;
        ForEachRootComponent(tmpl->Root(), [&](const TemplateNode::ComponentSpec& c) {
            found |= c.type && c.type->name == wanted;
        });
        if (!found)
            Report(ctx, line,
                   "field '" + field + "': template " + tmpl->AssetId() + " has no " + wanted + " on its root object");
    }
}

void TemplateCheck::RequireRootSetting(const Template* tmpl, const char* component, const char* setting,
                                       const std::string& field, int line, ReadContext& ctx) {
    if (!tmpl) return;
    bool present = false, set = false;
    ForEachRootComponent(tmpl->Root(), [&](const TemplateNode::ComponentSpec& c) {
        if (!c.type || c.type->name != component) return;
        present = true;
        if (c.settings && c.settings->IsObject()) {
            const JsonValue* v = c.settings->Find(setting);
            set |= v && !v->IsNull() && !(v->IsString() && v->string.empty());
        }
    });
    if (present && !set)
        Report(ctx, line,
               "field '" + field + "': template " + tmpl->AssetId() + " sets no '" + setting + "' on its " + component);
}

}  // namespace Tarnwick
