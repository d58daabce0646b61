// The durability pass of one frame over a large player state: 10,000 dropped items (most of
// them in other scenes), 2,500 constructions and 500 storage boxes of 20 slots, nothing used
// up. Aim: under 0.3 ms per frame, and no allocation in such a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CountAllocations.h"

#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "game/DurabilityPass.h"
#include "state/PlayerData.h"

namespace Tarnwick {
namespace {

// Item and construction definitions of every durability type, for as long as the object lives.
struct Registry {
    std::vector<std::unique_ptr<ItemData>> items;
    std::vector<std::unique_ptr<ConstructionData>> constructions;
    Registry() {
        const DurabilityType types[] = {DurabilityType::None, DurabilityType::Spoilage, DurabilityType::UsageTime,
                                        DurabilityType::UsageCount};
        for (int i = 0; i < 40; ++i) {
            auto item = std::make_unique<ItemData>();
            item->id = "bench_item_" + std::to_string(i);
            item->inventory_max = 20;
            item->durability_type = types[i % 4];
            item->durability = 1e6f;
            ItemData::item_data.push_back(item.get());
            ItemData::item_dict[item->id] = item.get();
            items.push_back(std::move(item));
        }
        for (int i = 0; i < 8; ++i) {
            auto c = std::make_unique<ConstructionData>();
            c->id = "bench_construction_" + std::to_string(i);
            c->durability_type = types[i % 4];
            c->durability = 1e6f;
            ConstructionData::construction_data.push_back(c.get());
            constructions.push_back(std::move(c));
        }
    }
    ~Registry() {
        ItemData::item_data.clear();
        ItemData::item_dict.clear();
        ConstructionData::construction_data.clear();
    }
};

std::string Item(int i) {
    return "bench_item_" + std::to_string(i % 40);
}

void BM_DurabilityPass10000Dropped2500Constructions500Boxes(benchmark::State& state) {
    Registry registry;
    PlayerData pd("bench");
    pd.FixData();
    for (int s = 0; s < PlayerData::inventory_size; ++s) pd.AddItemAt(Item(s), s, 3, 1e6f);
    for (int e = 0; e < 4; ++e) pd.EquipItem(e, Item(e), 1e6f);
    const char* scenes[] = {"Meadow", "Lake", "Cave", "Hills"};
    for (int i = 0; i < 10000; ++i) pd.AddDroppedItem(Item(i), scenes[i % 4], {float(i), 0.f, 0.f}, 1, 1e6f);
    for (int i = 0; i < 2500; ++i)
        pd.AddConstruction("bench_construction_" + std::to_string(i % 8), scenes[i % 4], {float(i), 0.f, 0.f},
                           Math::kIdentity, 1e6f);
    for (int b = 0; b < 500; ++b)
        for (int s = 0; s < 20; ++s) pd.AddStoredItemAt("box_" + std::to_string(b), Item(b + s), s, 2, 1e6f);
    pd.AddTimedBonus(BonusType::SpeedBoost, 1.f, 1e6f);

    DurabilityPass pass;
    const std::string scene = "Meadow";
    pass.Run(pd, 1e-4f, scene);  // the working lists reach their size once
    long before = Bench::allocations.load();
    for (auto _ : state) {
        pass.Run(pd, 1e-4f, scene);
        benchmark::ClobberMemory();
    }
    const double per_frame = double(Bench::allocations.load() - before) / double(state.iterations());
    state.counters["allocations_per_frame"] = per_frame;
    state.SetLabel("aim: under 0.3 ms per frame, 0 allocations per frame");
}
BENCHMARK(BM_DurabilityPass10000Dropped2500Constructions500Boxes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Tarnwick

BENCHMARK_MAIN();
