/*
 * Generates JSON Schema files for content from the registered types. One node schema describes an
 * object in a template or scene, with a branch per component type; each asset kind then gets a
 * schema built on that node or on its own field table. Each kind is written to its own file, and
 * the same schemas become the branches of a combined file that chooses by "$type".
 */
#include "engine/content/Schema.h"

#include <nlohmann/json.hpp>

#include "engine/content/Fields.h"
#include "engine/platform/Platform.h"

namespace Tarnwick {
namespace {

using nlohmann::json;

// Templates and scenes are trees of objects whose components are chosen by "$type".
json NodeSchema() {
    json components = json::array();
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        if (t->kind != TypeInfo::Kind::Component) continue;
        json s = t->Schema();
        s["properties"]["$type"] = {{"const", t->name}};
        // Replaces any required list the type's schema brought along: only "$type" is mandatory,
        // and settings may be left out.
        s["required"] = {"$type"};
        // A branch binds only when its "$type" matches, so the branches for all components can sit
        // together in one allOf. A name that matches none passes here and is reported by
        // ParseNodeImpl.
        components.push_back({{"if", {{"properties", {{"$type", {{"const", t->name}}}}}}}, {"then", s}});
    }
    json vec3 = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    // The layer range and the closed key list mirror what ParseNodeImpl accepts. Children refer
    // back to "#/$defs/node", which lets the tree nest to any depth.
    json node = {{"type", "object"},
                 {"properties",
                  {{"name", {{"type", "string"}}},
                   {"template", {{"type", "string"}, {"description", "id of a template to instance"}}},
                   {"position", vec3},
                   {"rotation",
                    {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}},
                   {"scale", vec3},
                   {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}},
                   {"active", {{"type", "boolean"}}},
                   {"components",
                    {{"type", "array"},
                     {"items", {{"type", "object"}, {"required", {"$type"}}, {"allOf", components}}}}},
                   {"overrides", {{"type", "object"}, {"additionalProperties", {{"type", "object"}}}}},
                   {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/node"}}}}}}},
                 {"additionalProperties", false}};
    return node;
}

json KindSchema(const TypeInfo& t, const json& node) {
    json s;
    if (t.name == "Template") {
        s = node;
        s["properties"]["$type"] = {{"const", "Template"}};
    } else if (t.name == "Scene") {
        s = {{"type", "object"},
             {"properties",
              {{"$type", {{"const", "Scene"}}},
               {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/node"}}}}}}},
             {"additionalProperties", false}};
    } else {
        s = t.Schema();
        s["properties"]["$type"] = {{"const", t.name}};
    }
    // Must be declared, because templates and scenes forbid undeclared keys and a file naming its
    // schema would otherwise fail.
    s["properties"]["$schema"] = {{"type", "string"}};
    s["required"] = {"$type"};
    return s;
}

}  // namespace

bool WriteContentSchemas(const std::filesystem::path& dir, std::string& error) {
    json node = NodeSchema();
    json any = json::array();
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        if (t->kind != TypeInfo::Kind::Asset) continue;
        json s = KindSchema(*t, node);
        // A copy, so that the file-level keys added below stay out of s, which becomes a branch of
        // the combined schema.
        json file = s;
        file["$schema"] = "https://json-schema.org/draft/2020-12/schema";
        file["title"] = t->name;
        // "#/$defs/node" resolves from the top of the document, so each file needs its own
        // definition there.
        file["$defs"] = {{"node", node}};
        // The first failed write ends the run; schemas written before it stay in the folder.
        if (!Platform::WriteFileAtomic(dir / (t->name + ".schema.json"), file.dump(2) + "\n", &error))
            return false;
        any.push_back({{"if", {{"properties", {{"$type", {{"const", t->name}}}}}}}, {"then", s}});
    }
    json all = {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                {"title", "Tarnwick content asset"},
                {"type", "object"},
                {"required", {"$type"}},
                {"allOf", any},
                {"$defs", {{"node", node}}}};
    return Platform::WriteFileAtomic(dir / "asset.schema.json", all.dump(2) + "\n", &error);
}

}  // namespace Tarnwick
