/*
 * Runs checks that need several loaded definitions at once and returns their problems as text.
 * CrossCheck first gathers the loaded items, then passes each through the ranged, droppable and
 * kit checks, and after that walks the object trees of scenes and templates for player characters.
 * The helpers share one output list and only append to it, so one problem does not hide the next.
 * The store must already be filled, since nothing is loaded here.
 */
#include "data/ContentCheck.h"

#include <functional>

#include "data/AttributeData.h"
#include "data/ConstructionData.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "engine/content/ContentStore.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Template.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

namespace {

// Looks at this node's own components, not at its children. An entry without a type is skipped, as
// it has no name to compare.
bool HasComponent(const TemplateNode& node, const char* type) {
    for (auto& c : node.components)
        if (c.type && c.type->name == type) return true;
    return false;
}

std::string At(const ItemData& item) {
    return item.SourceFile() + ":" + std::to_string(item.IdLine()) + ": item '" + item.id + "' ";
}

void CheckRanged(const ItemData& weapon, const std::vector<const ItemData*>& items,
                 std::vector<std::string>& out) {
    if (!weapon.ranged) return;
    // Without a group there is nothing to match ammunition against, so this one message replaces
    // the "no item is in its projectile_group" one.
    if (!weapon.projectile_group) {
        out.push_back(At(weapon) + "is ranged but has no projectile_group");
        return;
    }
    bool any = false;
    for (const ItemData* p : items) {
        if (!p->HasGroup(weapon.projectile_group)) continue;
        any = true;
        // The pair is what gets tested, so ammunition shared by two ranged weapons is reported
        // twice, once under each weapon's id.
        if (!p->projectile_prefab || !HasComponent(p->projectile_prefab->Root(), "Projectile"))
            out.push_back(At(*p) + "is ammunition of '" + weapon.id +
                          "' but its projectile_prefab carries no Projectile");
    }
    if (!any) out.push_back(At(weapon) + "is ranged but no item is in its projectile_group");
}

// The shape of the template itself is checked when the item loads.
void CheckDroppable(const ItemData& item, std::vector<std::string>& out) {
    if (item.CanBeBuilt()) return;  // a kit is built where it is dropped
    if (!item.item_prefab) out.push_back(At(item) + "has no item_prefab: it could not lie on the ground");
}

void CheckKit(const ItemData& item, std::vector<std::string>& out) {
    if (item.construction_data && !item.construction_data->construction_prefab)
        out.push_back(At(item) + "names construction '" + item.construction_data->id +
                      "', which has no construction_prefab");
}

// Every PlayerCharacter among the nodes (children too) must list a Health attribute.
void CheckCharacters(const std::vector<TemplateNode>& nodes, const std::string& file, const ContentStore& store,
                     std::vector<std::string>& out) {
    for (const TemplateNode& node : nodes) {
        for (auto& c : node.components) {
            if (!c.type || c.type->name != "PlayerCharacter") continue;
            bool health = false;
            // Missing settings or a missing list leave health false and are reported like a list
            // without Health. Entries that are not strings, or whose id finds no attribute, are
            // passed over.
            if (const JsonValue* list = c.settings ? c.settings->Find("attributes") : nullptr)
                for (const JsonValue& entry : list->items)
                    if (entry.IsString())
                        if (auto* a = store.Get<AttributeData>(entry.string); a && a->type == AttributeType::Health)
                            health = true;
            if (!health)
                out.push_back(file + ":" + std::to_string(node.line) +
                              ": the PlayerCharacter's attributes have no Health: it could never be hurt or die");
        }
        // Outside the component loop, so children are visited whatever their parent carries.
        CheckCharacters(node.children, file, store, out);
    }
}

}  // namespace

std::vector<std::string> ContentCheck::CrossCheck(const ContentStore& store) {
    std::vector<std::string> out;
    std::vector<const ItemData*> items;
    // Items that failed to load stay out, both as weapons and as possible ammunition.
    for (auto& asset : store.All())
        if (auto* item = dynamic_cast<const ItemData*>(asset.get()); item && item->IsLoaded()) items.push_back(item);
    for (const ItemData* item : items) {
        CheckRanged(*item, items, out);
        CheckDroppable(*item, out);
        CheckKit(*item, out);
    }
    for (auto& asset : store.All()) {
        if (auto* scene = dynamic_cast<const SceneAsset*>(asset.get())) {
            CheckCharacters(scene->Objects(), scene->SourceFile(), store, out);
        } else if (auto* tmpl = dynamic_cast<const Template*>(asset.get())) {
            // A template has a single root, so it is wrapped in a one-element list to fit the
            // function that takes a scene's objects.
            CheckCharacters({tmpl->Root()}, tmpl->SourceFile(), store, out);
        }
    }
    return out;
}

}  // namespace Tarnwick
