// Costs of the player state that the game pays every frame: walking every slot of the record
// and finding each slot's definition, and the inventory operations behind a pick-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ItemData.h"
#include "engine/core/Random.h"
#include "state/PlayerData.h"

namespace Tarnwick {
namespace {

// `count` item definitions in the registry, for as long as the object lives.
struct Registry {
    std::vector<std::unique_ptr<ItemData>> items;
    explicit Registry(int count) {
        for (int i = 0; i < count; ++i) {
            auto item = std::make_unique<ItemData>();
            item->id = "item_" + std::to_string(i);
            item->inventory_max = 20;
            ItemData::item_data.push_back(item.get());
            ItemData::item_dict[item->id] = item.get();
            items.push_back(std::move(item));
        }
    }
    ~Registry() {
        ItemData::item_data.clear();
        ItemData::item_dict.clear();
    }
};

// A record with a full inventory, 4 equipped items and `boxes` storage boxes of 20 slots.
PlayerData MakeRecord(int boxes, int items) {
    PlayerData pd("bench");
    for (int s = 0; s < PlayerData::inventory_size; ++s)
        pd.AddItemAt("item_" + std::to_string(s % items), s, 3, 5.f);
    for (int e = 0; e < 4; ++e) pd.EquipItem(e, "item_" + std::to_string(e), 10.f);
    for (int b = 0; b < boxes; ++b)
        for (int s = 0; s < 20; ++s)
            pd.AddStoredItemAt("box_" + std::to_string(b), "item_" + std::to_string((b + s) % items), s, 2,
                               1.f);
    return pd;
}

// One wear step over every slot: what the durability pass does each frame.
void BM_WalkEverySlotWithItsDefinition(benchmark::State& state) {
    Registry registry(500);
    PlayerData pd = MakeRecord(static_cast<int>(state.range(0)), 500);
    for (auto _ : state) {
        float total = 0.f;
        auto visit = [&](const OrderedMap<int, InventoryItemRef>& slots) {
            for (auto& [slot, entry] : slots)
                if (const ItemData* item = ItemData::Get(entry->item_id))
                    total += entry->durability * item->inventory_max;
        };
        visit(*pd.inventory);
        visit(*pd.equipped_items);
        for (auto& [uid, box] : *pd.stored_items) visit(box->items);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * (PlayerData::inventory_size + 4 + 20 * state.range(0)));
}
BENCHMARK(BM_WalkEverySlotWithItsDefinition)->Arg(0)->Arg(10)->Arg(100);

// Gaining and then losing units, as a pick-up and a craft do.
void BM_AddAndRemoveItems(benchmark::State& state) {
    Registry registry(50);
    PlayerData pd("bench");
    Random::Seed(1);
    for (auto _ : state) {
        std::string id = "item_" + std::to_string(Random::Range(0, 20));
        if (pd.AddItem(id, 1 + Random::Range(0, 5), 1.f) < 0) pd.RemoveItem(id, 10);
        pd.RemoveItem("item_" + std::to_string(Random::Range(0, 20)), 2);
    }
}
BENCHMARK(BM_AddAndRemoveItems);

}  // namespace
}  // namespace Tarnwick

BENCHMARK_MAIN();
