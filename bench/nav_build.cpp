// Navigation mesh: the build of a 200 x 200 m floor with 300 obstacles (cold and from the
// cache), an obstacle added and removed, and a path across it next to a bare Detour query on
// the same mesh.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <random>
#include <thread>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include "BenchClock.h"
#include "GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace Tarnwick;
namespace fs = std::filesystem;

namespace {

// Lays the same scene for every benchmark: the generator starts from seed 42 on each call, so
// timings of separate benchmarks refer to one layout. Adding or reordering a draw from rng moves
// every obstacle that follows and makes earlier figures incomparable.
void FillScene(Scene& scene, int obstacles) {
    SceneObject* floor = scene.CreateObject("Floor");
    // A box 1 m thick centred at y -0.5 has its top at y 0, the height of the path end points
    // below.
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    auto* ground = floor->AddComponent<BoxCollider>();
    ground->size = {200, 1, 200};
    ground->walkable = true;
    ground->Refresh();
    std::mt19937 rng(42);
    // Centres stay within 95 m of the middle on each axis, 5 m inside the edge of the floor, which
    // reaches 100 m.
    std::uniform_real_distribution<float> pos(-95.f, 95.f), size(0.5f, 4.f), turn(0.f, 360.f);
    for (int i = 0; i < obstacles; ++i) {
        SceneObject* o = scene.CreateObject("Obstacle");
        o->GetTransform().SetPositionAndRotation({pos(rng), 1.f, pos(rng)}, Math::Euler({0, turn(rng), 0}));
        // Every third object is a capsule: of 300 obstacles, i = 0, 3 ... 297 gives 100 capsules
        // and 200 boxes. BM_NavMeshRemoveBuiltInCollider needs at least one capsule.
        if (i % 3 == 0) {
            auto* c = o->AddComponent<CapsuleCollider>();  // trees
            // A draw of 0.5 to 4 scaled by 0.2 gives trunks of 0.1 to 0.8 m radius.
            c->radius = size(rng) * 0.2f;
            c->height = 4.f;
            c->Refresh();
        } else {
            auto* b = o->AddComponent<BoxCollider>();  // rocks, crates, houses
            b->size = {size(rng), 2.f, size(rng)};
            b->Refresh();
        }
    }
}

// The process id keeps two runs at the same time out of each other's cache. Within one process
// every call gives the same folder, so the benchmarks share it and main can remove it at the end.
fs::path CacheDir() {
    return fs::temp_directory_path() / ("tarnwick-bench-nav-" + std::to_string(::getpid()));
}

// The bench scene with its navigation mesh built, cached in `cache` unless that is empty.
NavMesh& BuildBenchScene(Scene& scene, const fs::path& cache = {}) {
    FillScene(scene, 300);
    NavMesh& nav = scene.GetSystem<NavMesh>();
    nav.SetCacheFolder(cache);
    nav.Build(NavMeshBuildSettings{});
    return nav;
}

// Processor time of every thread of the process, in milliseconds.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added, each a pair of whole seconds and microseconds: 2 s and
    // 500,000 us make 2,500 ms.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
// Set by the cold build benchmark and printed by main; it stays 0 when a filter leaves that
// benchmark out.
double g_build_cpu_ms = 0;

void BM_NavMeshBuild200mWith300Obstacles(benchmark::State& state) {
    Scene scene("Bench");
    FillScene(scene, 300);
    NavMesh& nav = scene.GetSystem<NavMesh>();
    // With no cache folder each Build in the loop has to do the whole work.
    nav.SetCacheFolder({});
    double cpu = ProcessCpuMs();
    for (auto _ : state) {
        bool ok = nav.Build(NavMeshBuildSettings{});
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("build failed");
    }
    // The counter covers all threads, so with parallel work it can exceed the elapsed time per
    // build. The lower bound of 1 keeps the division defined when no iteration ran.
    g_build_cpu_ms = (ProcessCpuMs() - cpu) / std::max<double>(1, state.iterations());
    state.counters["cpu_ms_all_threads"] = g_build_cpu_ms;
}
BENCHMARK(BM_NavMeshBuild200mWith300Obstacles)->Unit(benchmark::kMillisecond);

void BM_NavMeshLoad200mWith300ObstaclesFromTheCache(benchmark::State& state) {
    Scene scene("Bench");
    // This untimed build leaves a cache behind, so that the builds in the loop can load it.
    NavMesh& nav = BuildBenchScene(scene, CacheDir());
    for (auto _ : state) {
        bool ok = nav.Build(NavMeshBuildSettings{});
        // A silent fall back to a full build would pass for a slow load, so it counts as an error.
        if (!ok || !nav.LoadedFromCache()) state.SkipWithError("not loaded from the cache");
    }
}
BENCHMARK(BM_NavMeshLoad200mWith300ObstaclesFromTheCache)->Unit(benchmark::kMillisecond);

void BM_NavMeshAddAndRemoveObstacle(benchmark::State& state) {
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene);
    for (auto _ : state) {
        // The box spans 3 m on each axis and reaches from y -1 to 2, so it cuts through the
        // floor's surface at y 0. It is taken away again in the same iteration, which leaves the
        // next one the same mesh; the time therefore covers two updates.
        auto id = nav.AddBoxObstacle({{10, -1, 10}, {13, 2, 13}});
        nav.Update();
        nav.RemoveObstacle(id);
        nav.Update();
    }
}
BENCHMARK(BM_NavMeshAddAndRemoveObstacle)->Unit(benchmark::kMillisecond);

// After a start from the cache the tiles have no layers yet: the first carve in a tile
// rasterises it.
void BM_NavMeshFirstObstacleAfterACachedStart(benchmark::State& state) {
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene, CacheDir());
    for (auto _ : state) {
        // The reload brings back tiles without layers, which the previous iteration's carve had
        // filled in. It stays off the clock, so only the obstacle and its update are measured.
        state.PauseTiming();
        nav.Build(NavMeshBuildSettings{});
        if (!nav.LoadedFromCache()) state.SkipWithError("not loaded from the cache");
        state.ResumeTiming();
        nav.AddBoxObstacle({{10, -1, 10}, {13, 2, 13}});
        nav.Update();
    }
}
BENCHMARK(BM_NavMeshFirstObstacleAfterACachedStart)->Unit(benchmark::kMillisecond);

void BM_NavMeshRemoveBuiltInCollider(benchmark::State& state) {
    // A felled tree: the tiles under it are rasterised again without it, then with it.
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene);
    PhysicsWorld& physics = scene.GetSystem<PhysicsWorld>();
    Collider* tree = nullptr;
    // Without a break the last capsule in the list wins. Which one it is matters little, but it
    // must be part of the mesh already built, unlike a box from AddBoxObstacle.
    for (Collider* c : physics.Colliders())
        if (dynamic_cast<CapsuleCollider*>(c)) tree = c;
    for (auto _ : state) {
        // Each switch is followed by its own Update; otherwise the two changes could cancel out
        // before the mesh is touched. The tree ends active, as the next iteration expects.
        tree->GetSceneObject().SetActive(false);
        nav.Update();
        tree->GetSceneObject().SetActive(true);
        nav.Update();
    }
}
BENCHMARK(BM_NavMeshRemoveBuiltInCollider)->Unit(benchmark::kMillisecond);

// Opposite corners, each 10 m inside the floor's edges: about 255 m in a straight line, so the
// search crosses nearly the whole mesh.
const Vec3 kFrom{-90, 0, -90}, kTo{90, 0, 90};

void BM_NavMeshPathAcrossTheScene(benchmark::State& state) {
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene);
    NavPath path;
    for (auto _ : state) {
        nav.CalculatePath(kFrom, kTo, 1, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    // Read from the last path; it should be compared with the corner count of the bare query,
    // since a different route would make the two times unlike.
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavMeshPathAcrossTheScene)->Unit(benchmark::kMicrosecond);

// The same search straight on Detour: nearest polygons, path, straight path.
struct BareDetourPath {
    dtNavMeshQuery q;
    dtQueryFilter filter;
    // Fixed arrays keep allocation out of the bare query: up to 512 polygons for the route and 256
    // corners, with three floats per corner in straight. The limits passed in Run must match these
    // sizes.
    dtPolyRef polys[512], refs[256];
    float straight[256 * 3];
    unsigned char flags[256];
    int corners = 0;
    explicit BareDetourPath(const dtNavMesh* mesh) {
        // Detour allocates its pool of 2,048 search nodes here, once, so Run doesn't pay for it.
        q.init(mesh, 2048);
        // Detour's filter then accepts only polygons that carry flag bit 0.
        filter.setIncludeFlags(1);
    }
    void Run() {
        // The extents are half sizes: each end is looked for in a box 4 m wide and 8 m high around
        // its point.
        float ext[3] = {2, 4, 2}, a[3] = {kFrom.x, kFrom.y, kFrom.z}, b[3] = {kTo.x, kTo.y, kTo.z};
        // Reference 0 means no polygon. If an end finds none, findPath fails on it and n stays 0.
        dtPolyRef s = 0, e = 0;
        float sp[3], ep[3];
        q.findNearestPoly(a, ext, &filter, &s, sp);
        q.findNearestPoly(b, ext, &filter, &e, ep);
        int n = 0;
        // The search runs between the points snapped to the mesh, sp and ep, and the polygons it
        // returns are what findStraightPath then pulls into corners.
        q.findPath(s, e, sp, ep, &filter, polys, &n, 512);
        q.findStraightPath(sp, ep, polys, n, straight, flags, refs, &corners, 256, 0);
        benchmark::DoNotOptimize(straight);
    }
};

void BM_DetourPathAcrossTheScene(benchmark::State& state) {
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene);
    // The query keeps a pointer to the mesh without owning it. Declared after the scene, it is
    // destroyed first.
    BareDetourPath bare(nav.DetourMesh());
    for (auto _ : state) bare.Run();
    state.counters["corners"] = bare.corners;
}
BENCHMARK(BM_DetourPathAcrossTheScene)->Unit(benchmark::kMicrosecond);

// Ours and the bare query in turn, so that a machine whose speed
// drifts under other work slows both alike: the ratio of the sums is the figure.
double g_path_ratio = 0;
void BM_PathAcrossOursThenBareInTurn(benchmark::State& state) {
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene);
    BareDetourPath bare(nav.DetourMesh());
    NavPath path;
    // Each side sums its own clock readings, so the time the library reports for this benchmark,
    // which holds both, isn't the figure to read.
    double ours_ms = 0, bare_ms = 0;
    bool ours_first = true;
    auto ours = [&] {
        double t0 = Bench::NowMs();
        nav.CalculatePath(kFrom, kTo, 1, path);
        benchmark::DoNotOptimize(path.corners.data());
        ours_ms += Bench::NowMs() - t0;
    };
    auto theirs = [&] {
        double t0 = Bench::NowMs();
        bare.Run();
        bare_ms += Bench::NowMs() - t0;
    };
    for (auto _ : state) {
        // Which goes first alternates, so that neither always finds the caches warm.
        if (ours_first) {
            ours();
            theirs();
        } else {
            theirs();
            ours();
        }
        ours_first = !ours_first;
    }
    // Above 1 ours is slower: 33 ms against 30 ms gives 1.1. A result of 0 means nothing was
    // measured, and main then leaves the line out.
    g_path_ratio = bare_ms > 0 ? ours_ms / bare_ms : 0;
    state.counters["ours_over_bare"] = g_path_ratio;
}
BENCHMARK(BM_PathAcrossOursThenBareInTurn)->Unit(benchmark::kMicrosecond);

void BM_NavMeshPathOnOnePolygon(benchmark::State& state) {
    // An animal standing at its target asks again every step.
    Scene scene("Bench");
    NavMesh& nav = BuildBenchScene(scene);
    NavPath path;
    Vec3 at{-40.f, 0, 60.f};
    // Moves the start onto the mesh and writes it back into the same variable, so the timed
    // queries don't begin from an arbitrary point.
    nav.SamplePosition(at, 1, at);
    for (auto _ : state) {
        nav.CalculatePath(at, at + Vec3(0.1f, 0, 0), 1, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
}
BENCHMARK(BM_NavMeshPathOnOnePolygon)->Unit(benchmark::kMicrosecond);

// The default Meadow, loaded as the game loads it, in a data folder of its own.
struct Meadow {
    // Inside the cache folder, so main's final clean-up removes this data too.
    fs::path data = CacheDir() / "meadow";
    std::unique_ptr<Engine> engine;
    Meadow() {
        EngineConfig config;
        config.content_dir = TARNWICK_SOURCE_DIR "/content";
        config.data_dir = data;
        config.seed = 1;
        engine = std::make_unique<Engine>(config);
        engine->LoadContent();
    }
    // Loads the scene and runs its first frame; cold removes the navigation cache first.
    NavMesh* Start(bool cold) {
        // Done inside Start, so the cold start-up figure includes deleting the old cache. The
        // error code keeps a failed removal from throwing.
        if (cold) {
            std::error_code ec;
            fs::remove_all(data / "navmesh", ec);
        }
        if (!engine->LoadScene("Meadow")) return nullptr;
        engine->RunFrames(1);
        // May be null, as after a failed load, so callers test the result.
        return engine->CurrentScene().FindSystem<NavMesh>();
    }
};

void MeadowStartUp(benchmark::State& state, bool cold) {
    Meadow m;
    // An untimed first start, so the loop measures repeated starts and the cached variant finds a
    // cache to load.
    m.Start(false);
    for (auto _ : state) {
        NavMesh* nav = m.Start(cold);
        // Equal values are the wrong case: a cold start that did load from the cache, or a cached
        // one that didn't.
        if (!nav || !nav->IsBuilt() || nav->LoadedFromCache() == cold) state.SkipWithError("no mesh as asked");
    }
}
void BM_MeadowStartUpColdNavigation(benchmark::State& state) {
    MeadowStartUp(state, true);
}
void BM_MeadowStartUpCachedNavigation(benchmark::State& state) {
    MeadowStartUp(state, false);
}
BENCHMARK(BM_MeadowStartUpColdNavigation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeadowStartUpCachedNavigation)->Unit(benchmark::kMillisecond);

// The navigation mesh alone, on the loaded Meadow.
void MeadowNavBuild(benchmark::State& state, bool cached) {
    Meadow m;
    NavMesh* nav = m.Start(false);
    if (!nav) {
        state.SkipWithError("no Meadow");
        return;
    }
    // A copy of the settings the scene itself was built with, so the rebuild does the same work as
    // the game's.
    NavMeshBuildSettings settings = nav->Settings();
    // The cached variant keeps the folder set up by the scene, which Start has left filled.
    if (!cached) nav->SetCacheFolder({});
    for (auto _ : state) {
        if (!nav->Build(settings) || nav->LoadedFromCache() != cached) state.SkipWithError("no mesh as asked");
    }
}
void BM_MeadowNavBuildCold(benchmark::State& state) {
    MeadowNavBuild(state, false);
}
void BM_MeadowNavBuildCached(benchmark::State& state) {
    MeadowNavBuild(state, true);
}
BENCHMARK(BM_MeadowNavBuildCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeadowNavBuildCached)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration for the figures at the end; colours only on a terminal.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    // Keyed by benchmark name. The value is in the unit given at registration, so changing a Unit
    // call also changes what main prints under its fixed "ms" or "us".
    std::map<std::string, double> t;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as means and failed runs are left out; when a benchmark is repeated, its
        // last run stays.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) t[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// Type registration comes before any scene is made. The benchmarks fill the collector and the two
// globals, and only then are the summary lines printed from them.
int main(int argc, char** argv) {
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);
    // Looking up a name that didn't run inserts 0, so a filtered run prints 0.0 for it.
    auto& t = c.t;
    std::printf("navigation mesh build, 200 x 200 m, 300 obstacles, %u cores: %.1f ms (aim: under 40 ms)\n",
                std::thread::hardware_concurrency(), t["BM_NavMeshBuild200mWith300Obstacles"]);
    std::printf("  processor time of all threads per build: %.1f ms (a machine shared with other work gives "
                "the threads less than a core each)\n",
                g_build_cpu_ms);
    std::printf("the same from the cache: %.1f ms\n", t["BM_NavMeshLoad200mWith300ObstaclesFromTheCache"]);
    std::printf("obstacle added and removed, both rebuilds: %.2f ms (aim: under 5 ms each)\n",
                t["BM_NavMeshAddAndRemoveObstacle"]);
    std::printf("first obstacle in a tile after a start from the cache (rasterises it): %.2f ms\n",
                t["BM_NavMeshFirstObstacleAfterACachedStart"]);
    std::printf("built-in tree removed and back, both rebuilds: %.2f ms\n", t["BM_NavMeshRemoveBuiltInCollider"]);
    double ours = t["BM_NavMeshPathAcrossTheScene"], bare = t["BM_DetourPathAcrossTheScene"];
    // All three figures are needed, so a filtered run prints no misleading comparison.
    if (ours > 0 && bare > 0 && g_path_ratio > 0)
        std::printf("path across: %.1f us, bare Detour %.1f us; timed in turn: %.2fx (aim: at most 1.1x)\n", ours,
                    bare, g_path_ratio);
    std::printf("path on one polygon: %.2f us\n", t["BM_NavMeshPathOnOnePolygon"]);
    std::printf("Meadow start-up to the first frame, headless: %.1f ms cold, %.1f ms with the navigation cache\n",
                t["BM_MeadowStartUpColdNavigation"], t["BM_MeadowStartUpCachedNavigation"]);
    std::printf("of which the navigation mesh: %.1f ms cold, %.1f ms from the cache\n", t["BM_MeadowNavBuildCold"],
                t["BM_MeadowNavBuildCached"]);
    std::error_code ec;
    fs::remove_all(CacheDir(), ec);
    benchmark::Shutdown();
    return 0;
}
