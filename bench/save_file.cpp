// Saving and loading a large player record (10,000 dropped items, 2,500 constructions, 2,500
// plants, 500 storage boxes of 10 slots, 10,000 unique ids, 10,000 removed objects), in memory
// and through a file, against two yardsticks measured in the same run: copying the same bytes
// (memcpy into a kept buffer, as saves write into one kept buffer) and checksumming them with
// zlib's CRC-32, and .NET's binary formatter under Mono on the same record (the C# program of
// tests/state/interop, built with -optimize+, warms up and times itself; its runs alternate with
// ours; skipped with a note when mcs or mono are missing).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "BenchClock.h"
#include "engine/platform/Platform.h"
#include "state/NrbfReader.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

std::string Digits(int i) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%06d", i);
    return buf;
}

// The same record as Program.Large() of the C# program.
std::shared_ptr<PlayerData> LargeRecord() {
    auto d = std::make_shared<PlayerData>("bench");
    d->current_scene = "Meadow";
    const char* scenes[] = {"Meadow", "Forest", "Lake", "Cave"};
    for (int i = 0; i < 10000; ++i) {
        auto r = std::make_shared<DroppedItemData>();
        r->uid = "drop" + Digits(i);
        r->item_id = "item" + std::to_string(i % 50);
        r->scene = scenes[i % 4];
        r->pos = {static_cast<float>(i), 1.f, static_cast<float>(-i)};
        r->quantity = 1 + i % 20;
        r->durability = i * 0.5f;
        d->dropped_items->Set(r->uid, r);
    }
    for (int i = 0; i < 2500; ++i) {
        auto r = std::make_shared<BuiltConstructionData>();
        r->uid = "cons" + Digits(i);
        r->construction_id = "cons" + std::to_string(i % 20);
        r->scene = scenes[i % 4];
        r->pos = {static_cast<float>(i), 0.f, static_cast<float>(i)};
        r->rot = {0, 0, 0, 1};
        r->durability = 100.f;
        d->built_constructions->Set(r->uid, r);
    }
    for (int i = 0; i < 2500; ++i) {
        auto r = std::make_shared<SowedPlantData>();
        r->uid = "plant" + Digits(i);
        r->plant_id = "plant" + std::to_string(i % 10);
        r->scene = scenes[i % 4];
        r->pos = {static_cast<float>(-i), 0.f, static_cast<float>(i)};
        r->rot = {0, 1, 0, 0};
        r->growth_stage = i % 4;
        d->sowed_plants->Set(r->uid, r);
    }
    for (int i = 0; i < 500; ++i) {
        auto box = std::make_shared<StoredItemData>();
        for (int s = 0; s < 10; ++s)
            box->items.Set(
                s, std::make_shared<InventoryItemData>("item" + std::to_string((i + s) % 50), 1 + s, 50.f));
        d->stored_items->Set("box" + Digits(i), box);
    }
    for (int i = 0; i < 10000; ++i) d->unique_ids->Set("uid" + Digits(i), i);
    for (int i = 0; i < 10000; ++i) d->removed_objects->Set("removed" + Digits(i), 1);
    return d;
}

const PlayerData& Record() {
    static auto record = LargeRecord();
    return *record;
}
const std::string& Bytes() {
    static std::string bytes = SaveFormat::Write(Record());
    return bytes;
}
fs::path BenchFile() {
    return fs::temp_directory_path() / "tarnwick-bench-save.data";
}

// The yardstick: copy the bytes (memcpy into a buffer of their size) and checksum the copy with
// zlib's CRC-32 (the checksum of zip and png).
uint32_t CopyAndCrc32(const std::string& bytes, std::vector<char>& buffer) {
    buffer.resize(bytes.size());
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(buffer.size())));
}

// Median of `rounds` loads, in milliseconds. The clock stops before the loaded record is freed:
// freeing the previous record is no part of loading (and the formatter's figure has no such cost
// either, its garbage being collected later).
double LoadMs(int rounds) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        std::string error;
        const double start = Bench::NowMs();
        std::shared_ptr<PlayerData> d = SaveFormat::Read(Bytes(), error);
        t.push_back(Bench::NowMs() - start);
        benchmark::DoNotOptimize(d);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Into one buffer written again and again, as the game's saves are (the headline figure below).
void BM_SaveInMemory(benchmark::State& state) {
    std::string buffer;
    for (auto _ : state) {
        SaveFormat::Write(Record(), buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
// Into a fresh string each time: its pages are new to the process at every save.
void BM_SaveIntoAFreshString(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SaveFormat::Write(Record()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
// With freeing each record read (the headline figure below leaves that out).
void BM_LoadInMemory(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto d = SaveFormat::Read(Bytes(), error);
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
// Through the parsed stream graph, the way taken by a stream laid out otherwise.
void BM_LoadThroughGraph(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto d = SaveFormat::ReadThroughGraph(Bytes(), error);
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
// The generic stream parse alone, without building the record.
void BM_ParseStreamOnly(benchmark::State& state) {
    for (auto _ : state) {
        NrbfGraph g;
        std::string error;
        if (!NrbfReader::Parse(Bytes(), g, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(g.values.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
void BM_SaveToFile(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        if (!Platform::WriteFileAtomic(BenchFile(), SaveFormat::Write(Record()), &error))
            state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
void BM_LoadFromFile(benchmark::State& state) {
    Platform::WriteFileAtomic(BenchFile(), Bytes());
    for (auto _ : state) {
        std::string bytes, error;
        Platform::ReadFile(BenchFile(), bytes);
        auto d = SaveFormat::Read(std::move(bytes), error);
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
void BM_CopyAndChecksum(benchmark::State& state) {
    std::vector<char> buffer;
    for (auto _ : state) benchmark::DoNotOptimize(CopyAndCrc32(Bytes(), buffer));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
BENCHMARK(BM_SaveInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveIntoAFreshString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThroughGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStreamOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndChecksum)->Unit(benchmark::kMillisecond);

fs::path MonoDir() {
    return fs::temp_directory_path() / "tarnwick-bench-mono";
}

// Compiles the C# program with optimisation; false with a note when Mono is not there.
bool BuildMono(std::string& note) {
    if (std::system("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1") != 0) {
        note = "mcs or mono missing (Debian mono-mcs, mono-runtime): no comparison with .NET's formatter";
        return false;
    }
    fs::create_directories(MonoDir());
    std::string compile = "mcs -nologo -optimize+ -out:" + (MonoDir() / "Tarnwick.exe").string() +
                          " " TARNWICK_SOURCE_DIR "/tests/state/interop/Tarnwick.cs";
    if (std::system(compile.c_str()) != 0) {
        note = "the C# program did not compile";
        return false;
    }
    return true;
}

// One run of the C# program's timing of the formatter (it warms up before it times).
bool MonoTimes(double& save_ms, double& load_ms, std::string& note) {
    std::string command = "mono " + (MonoDir() / "Tarnwick.exe").string() + " bench " +
                          (MonoDir() / "dotnet.data").string() + " 3";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char line[256];
    save_ms = load_ms = -1;
    while (fgets(line, sizeof(line), p)) {
        std::istringstream in(line);
        std::string key;
        double value = 0;
        in >> key >> value;
        if (key == "save_ms") save_ms = value;
        if (key == "load_ms") load_ms = value;
    }
    if (pclose(p) != 0 || save_ms < 0 || load_ms < 0) {
        note = "the C# program's timing failed";
        return false;
    }
    return true;
}

}  // namespace
}  // namespace Tarnwick

int main(int argc, char** argv) {
    using namespace Tarnwick;
    benchmark::Initialize(&argc, argv);
    std::printf("record: %zu bytes in the save file\n", Bytes().size());
    benchmark::RunSpecifiedBenchmarks();

    // The headline figures: ours, the yardstick and Mono's formatter, in alternating rounds so
    // that all three see the same machine load; medians of the rounds.
    std::string note;
    const bool mono = BuildMono(note);
    std::vector<double> saves, loads, copies, mono_saves, mono_loads;
    // Like the yardstick's copy, each save writes into one buffer kept from the previous round.
    std::vector<char> buffer;
    std::string save_buffer;
    for (int round = 0; round < 5; ++round) {
        saves.push_back(Bench::MedianMs(5, [&] {
            SaveFormat::Write(Record(), save_buffer);
            benchmark::DoNotOptimize(save_buffer.data());
        }));
        loads.push_back(LoadMs(5));
        copies.push_back(Bench::MedianMs(9, [&] { benchmark::DoNotOptimize(CopyAndCrc32(Bytes(), buffer)); }));
        double ms_save = 0, ms_load = 0;
        if (mono && MonoTimes(ms_save, ms_load, note)) {
            mono_saves.push_back(ms_save);
            mono_loads.push_back(ms_load);
        }
    }
    const double save = Bench::Median(saves), load = Bench::Median(loads), copy = Bench::Median(copies);
    char figure[96];
    std::snprintf(figure, sizeof figure, "%.2fx (%.2f vs %.3f ms)", save / copy, save, copy);
    Bench::Report("save against memcpy + zlib crc32 of the same bytes", figure, "at most 5x", save <= 5 * copy);
    std::snprintf(figure, sizeof figure, "%.2fx (%.2f vs %.3f ms)", load / copy, load, copy);
    Bench::Report("load against memcpy + zlib crc32 of the same bytes", figure, "at most 5x", load <= 5 * copy);
    if (!mono_saves.empty()) {
        const double ms = Bench::Median(mono_saves), ml = Bench::Median(mono_loads);
        std::snprintf(figure, sizeof figure, "%.0fx faster (%.1f ms)", ms / save, ms);
        Bench::Report("save against .NET's formatter under Mono", figure, "at least 100x", ms >= 100 * save);
        std::snprintf(figure, sizeof figure, "%.0fx faster (%.1f ms)", ml / load, ml);
        Bench::Report("load against .NET's formatter under Mono", figure, "at least 100x", ml >= 100 * load);
    } else {
        std::printf("%s\n", note.c_str());
    }
    std::error_code ec;
    fs::remove(BenchFile(), ec);
    benchmark::Shutdown();
    return 0;
}
