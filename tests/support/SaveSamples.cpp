/*
 * Renders a player record as text for exact comparison and builds two sample records.
 * CanonicalText writes the plain fields in a fixed order, then passes each collection to Map,
 * which formats keys with K and values with Val, chosen by type. One sample concentrates on long
 * and non-ASCII strings; the other fills the collections through insertions, removals and
 * replacements, because the text shows entry order as well as content.
 */
#include "support/SaveSamples.h"

#include <bit>
#include <cstdio>
#include <sstream>

#include "state/PlayerData.h"

namespace Tarnwick {
namespace {

// Writes the bits instead of a decimal, so no rounding hides a difference: 1.5f gives 0x3fc00000,
// and 0 and -0 come out different. The ten characters and the terminator fit the buffer.
std::string F(float f) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%08x", std::bit_cast<uint32_t>(f));
    return buf;
}
// Bytes are copied without escaping, so non-ASCII text appears unchanged.
std::string S(const std::string& s) {
    return "\"" + s + "\"";
}
std::string V(const Vector3Data& v) {
    return "(" + F(v.x) + " " + F(v.y) + " " + F(v.z) + ")";
}
std::string Q(const QuaternionData& q) {
    return "(" + F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w) + ")";
}
std::string Item(const InventoryItemRef& i) {
    return i ? "{" + S(i->item_id) + " " + std::to_string(i->quantity) + " " + F(i->durability) + "}"
             : "null";
}
std::string K(int k) {
    return std::to_string(k);
}
std::string K(const std::string& k) {
    return S(k);
}
// Enum keys appear as their numbers, so renaming an enumerator leaves the text alone, while
// renumbering changes it.
std::string K(AttributeType k) {
    return std::to_string(static_cast<int>(k));
}
std::string K(BonusType k) {
    return std::to_string(static_cast<int>(k));
}
std::string Val(float v) {
    return F(v);
}
std::string Val(int v) {
    return std::to_string(v);
}
std::string Val(const InventoryItemRef& v) {
    return Item(v);
}
std::string Val(const std::shared_ptr<TimedBonusData>& v) {
    return v ? "{" + std::to_string(static_cast<int>(v->bonus)) + " " + F(v->time) + " " + F(v->value) + "}"
             : "null";
}
std::string Val(const std::shared_ptr<DroppedItemData>& v) {
    return v ? "{" + S(v->uid) + " " + S(v->item_id) + " " + S(v->scene) + " " + V(v->pos) + " " +
                   std::to_string(v->quantity) + " " + F(v->durability) + "}"
             : "null";
}
std::string Val(const std::shared_ptr<BuiltConstructionData>& v) {
    return v ? "{" + S(v->uid) + " " + S(v->construction_id) + " " + S(v->scene) + " " + V(v->pos) + " " +
                   Q(v->rot) + " " + F(v->durability) + "}"
             : "null";
}
std::string Val(const std::shared_ptr<SowedPlantData>& v) {
    return v ? "{" + S(v->uid) + " " + S(v->plant_id) + " " + S(v->scene) + " " + V(v->pos) + " " +
                   Q(v->rot) + " " + std::to_string(v->growth_stage) + "}"
             : "null";
}
// An empty store gives "[ ]" and a null one "null", so the two stay distinct.
std::string Val(const std::shared_ptr<StoredItemData>& v) {
    if (!v) return "null";
    std::string s = "[";
    for (const auto& [slot, item] : v->items) s += " " + std::to_string(slot) + ":" + Item(item);
    return s + " ]";
}
// The K and Val overloads must be declared above this template: for int, float and std::string
// arguments, a later overload would not be found. An absent collection writes "missing", an empty
// one "count 0".
template <typename K_, typename V_>
void Map(std::ostringstream& o, const char* name, const std::optional<OrderedMap<K_, V_>>& m) {
    if (!m) {
        o << name << " missing\n";
        return;
    }
    o << name << " count " << m->Count() << "\n";
    int i = 0;
    // The running index records the iteration order, so two maps with equal entries in a different
    // order give different text.
    for (const auto& [k, v] : *m) o << name << "[" << i++ << "] " << K(k) << " = " << Val(v) << "\n";
}

}  // namespace

std::string CanonicalText(const PlayerData& d) {
    std::ostringstream o;
    o << "filename " << S(d.filename) << "\n";
    o << "version " << S(d.version) << "\n";
    o << "last_save " << d.last_save.ticks << " 2\n";  // always written as local time
    o << "current_scene " << S(d.current_scene) << "\n";
    o << "current_entry_index " << d.current_entry_index << "\n";
    o << "current_pos " << V(d.current_pos) << "\n";
    o << "day " << d.day << "\n";
    o << "day_time " << F(d.day_time) << "\n";
    o << "master_volume " << F(d.master_volume) << "\n";
    o << "music_volume " << F(d.music_volume) << "\n";
    o << "sfx_volume " << F(d.sfx_volume) << "\n";
    Map(o, "attributes", d.attributes);
    Map(o, "unique_ids", d.unique_ids);
    Map(o, "timed_bonus_effects", d.timed_bonus_effects);
    Map(o, "inventory", d.inventory);
    Map(o, "equipped_items", d.equipped_items);
    Map(o, "removed_objects", d.removed_objects);
    Map(o, "dropped_items", d.dropped_items);
    Map(o, "built_constructions", d.built_constructions);
    Map(o, "sowed_plants", d.sowed_plants);
    Map(o, "stored_items", d.stored_items);
    return o.str();
}

std::shared_ptr<PlayerData> TextSample() {
    auto d = std::make_shared<PlayerData>("text");
    d->last_save.ticks = 639336996000000000;  // 2026-12-24 09:00 local
    // Mixes one-, two- and three-byte UTF-8 sequences, so the byte length, 20,013, differs from
    // the character count, 20,010.
    d->current_scene = "Wiese \xc3\xa4 \xe6\xa3\xae " + std::string(20000, 'x');
    d->unique_ids->Set(std::string(16384, 'a'), 3);
    d->unique_ids->Set("\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 4);
    return d;
}

std::shared_ptr<PlayerData> InteropSample() {
    auto d = std::make_shared<PlayerData>("interop");
    // 2026-12-23 07:15:30 local, plus 1234567 ticks.
    d->last_save.ticks = 639336069301234567;
    d->current_scene = "Meadow";
    d->current_entry_index = -1;
    d->current_pos = {1.5f, -2.25f, 1e-7f};
    d->day = 12;
    d->day_time = 23.999f;
    d->master_volume = 0.5f;
    d->music_volume = 0.f;
    d->sfx_volume = 0.75f;
    // The collections are optionals dereferenced without a check, so this relies on the PlayerData
    // constructor having created them.
    auto& attributes = *d->attributes;
    attributes.Set(AttributeType::Health, 80.f);
    attributes.Set(AttributeType::Hunger, 12.5f);
    attributes.Set(AttributeType::Thirst, 100.f);
    // Removed before the next Set, so that Attribute9 is added to a map that has already lost an
    // entry.
    attributes.Remove(AttributeType::Hunger);
    attributes.Set(AttributeType::Attribute9, -1.f);
    auto& ids = *d->unique_ids;
    ids.Set("bush_1_fruit", 1);
    ids.Set("fire_2_fire", 30);
    // A stored zero is still an entry and must appear in the text.
    ids.Set("rock_amount", 0);
    ids.Remove("bush_1_fruit");
    ids.Set("Meadow", 7);
    d->timed_bonus_effects->Set(BonusType::SpeedBoost,
                                std::make_shared<TimedBonusData>(BonusType::SpeedBoost, 2.f, 1.5f));
    d->timed_bonus_effects->Set(BonusType::Invulnerable,
                                std::make_shared<TimedBonusData>(BonusType::Invulnerable, 0.25f, 1.f));
    auto& inv = *d->inventory;
    // Even slots get wood and odd ones stone; slot 3, for example, holds 4 stone with durability
    // 97.
    for (int s = 0; s < 6; ++s)
        inv.Set(s, std::make_shared<InventoryItemData>(s % 2 == 0 ? "wood" : "stone", s + 1, 100.f - s));
    inv.Remove(1);
    inv.Remove(4);
    inv.Set(9, std::make_shared<InventoryItemData>("wood", 20, 3.25f));
    inv.Set(14, std::make_shared<InventoryItemData>("berry", 3, 0.5f));
    // Slot 0 is already filled, so this replaces its wood. The slots left in the end are 0, 2, 3,
    // 5, 9 and 14.
    inv.Set(0, std::make_shared<InventoryItemData>("axe", 1, 42.f));
    d->removed_objects->Set("tree_7", 1);
    // Leaves a collection that exists but is empty, which Map writes as "count 0" and not as
    // "missing".
    d->removed_objects->Remove("tree_7");
    for (int i = 0; i < 3; ++i) {
        auto r = std::make_shared<DroppedItemData>();
        r->uid = "DropUid" + std::to_string(i);
        r->item_id = "wood";
        r->scene = "Meadow";
        // The minus applies to the integer, so i = 0 gives plain 0; negating the float would give
        // -0, which F writes differently.
        r->pos = {static_cast<float>(i), 0.5f, static_cast<float>(-i)};
        r->quantity = i + 1;
        r->durability = 10.f;
        d->dropped_items->Set(r->uid, r);
    }
    // Takes out the middle record, leaving DropUid0 and DropUid2.
    d->dropped_items->Remove("DropUid1");
    auto built = std::make_shared<BuiltConstructionData>();
    built->uid = "BuildA";
    built->construction_id = "campfire";
    built->scene = "Meadow";
    built->pos = {3, 0, 4};
    // With w last, as Q prints it, this is a quarter turn about the y axis: both parts are the
    // sine and cosine of 45 degrees.
    built->rot = {0, 0.70710677f, 0, 0.70710677f};
    built->durability = 48.f;
    d->built_constructions->Set(built->uid, built);
    auto plant = std::make_shared<SowedPlantData>();
    plant->uid = "PlantA";
    plant->plant_id = "berry_bush";
    plant->scene = "Forest";
    plant->pos = {-8, 1, 2};
    plant->rot = {0, 0, 0, 1};
    plant->growth_stage = 2;
    d->sowed_plants->Set(plant->uid, plant);
    auto box = std::make_shared<StoredItemData>();
    box->items.Set(0, std::make_shared<InventoryItemData>("stone", 5, 0.f));
    box->items.Set(3, std::make_shared<InventoryItemData>("wood", 2, 1.f));
    // Repeats the remove-then-add pattern inside a nested map, which ends with slots 3 and 7.
    box->items.Remove(0);
    box->items.Set(7, std::make_shared<InventoryItemData>("berry", 1, 2.f));
    d->stored_items->Set("chest_1", box);
    // A store without items, written as "[ ]".
    d->stored_items->Set("chest_2", std::make_shared<StoredItemData>());
    return d;
}

}  // namespace Tarnwick
