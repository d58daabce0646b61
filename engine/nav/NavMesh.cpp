#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace Tarnwick {
namespace {

constexpr int kLayersPerTile = 4;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kMaxTileRefs = 1 << 14;  // Detour's tile references have 14 bits here
constexpr int kMaxWorkers = 8;
// Recast keeps span heights in 13 bits.
constexpr int kMaxHeightCells = (1 << 13) - 1;
// Marks a triangle of a collider that has left the mesh.
constexpr uint8_t kRemovedArea = 0xff;
// Bumped whenever a change to the build would give other tiles from the same input.
constexpr uint64_t kBuildVersion = 1;

// Tiles are kept uncompressed: memory is cheap at our scene sizes and it keeps builds quick.
struct PlainCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, bufferSize);
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, compressedSize);
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Polygon flags carry the area as a bit, so a query's area mask is Detour's include flags.
void AreaFlags(int count, const unsigned char* areas, unsigned short* flags) {
    for (int i = 0; i < count; ++i) {
        unsigned char a = areas[i];
        flags[i] = (a >= 1 && a <= 16) ? static_cast<unsigned short>(1u << (a - 1)) : 0;
    }
}

// A dtAlloc'ed Detour tile, freed unless handed to the mesh.
struct NavTileData {
    unsigned char* data = nullptr;
    int size = 0;
    int layer = 0;
};

using Layer = std::vector<unsigned char>;  // a tile-cache layer as dtBuildTileCacheLayer wrote it

struct Obstacle {
    enum class Kind { Cylinder, Box, OrientedBox } kind = Kind::Box;
    float a[3] = {};  // cylinder base, box min, oriented box centre
    float b[3] = {};  // box max, oriented box half extents
    float rot_aux[2] = {};
    float radius = 0.f, height = 0.f;
    float min_x = 0.f, min_z = 0.f, max_x = 0.f, max_z = 0.f;  // footprint
    std::vector<int> tiles;
};

// What a static collider puts into the mesh now.
struct Tracked {
    Ref<Collider> ref;
    int first_tri = 0;
    int tri_count = 0;
    NavMesh::ObstacleId obstacle = 0;
    Bounds bounds;
};

bool FiniteVec(const Vec3& v, float limit) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) < limit &&
           std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}

// Runs work(i) for i in [0, n) on up to kMaxWorkers threads.
template <typename F>
void ParallelFor(size_t n, F&& work) {
    size_t threads = std::min<size_t>({n, std::max(1u, std::thread::hardware_concurrency()), kMaxWorkers});
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) work(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < n; i = next++) work(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
    // FNV-1a over 8-byte words, then the tail.
    const auto* p = static_cast<const unsigned char*>(data);
    constexpr uint64_t kPrime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * kPrime;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * kPrime;
    return h;
}

}  // namespace

struct NavMesh::Impl {
    // The build's grid, from the sanitised settings.
    NavMeshBuildSettings s;
    rcConfig cfg{};
    float orig[3] = {};
    float top = 0.f;
    int tw = 0, th = 0;
    float tcs = 0.f;
    int max_polys = 0;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    bool from_cache = false;

    // The geometry of the build and of colliders added since, with each tile's triangles.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<uint8_t> areas;
    std::vector<std::vector<int>> tile_tris;
    // Each tile's layers; a tile loaded from the cache has none until it is rebuilt.
    std::vector<std::vector<Layer>> tile_layers;
    std::vector<char> has_layers;

    std::unordered_map<ObstacleId, Obstacle> obstacles;
    std::vector<std::vector<ObstacleId>> tile_obstacles;
    ObstacleId next_obstacle = 1;

    // 1: obstacles changed, 2: geometry changed.
    std::vector<uint8_t> tile_dirty;
    std::vector<int> dirty;

    bool track_colliders = false;
    std::unordered_map<const Collider*, Tracked> tracked;

    // Drawn from one counter for every mesh, so that a mesh built anew never repeats a value.
    uint64_t revision = NextRevision();
    static uint64_t NextRevision() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }

    ~Impl() { Reset(); }
    void Reset() {
        revision = NextRevision();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        from_cache = false;
        verts.clear();
        tris.clear();
        areas.clear();
        tile_tris.clear();
        tile_layers.clear();
        has_layers.clear();
        obstacles.clear();
        tile_obstacles.clear();
        tile_dirty.clear();
        dirty.clear();
        tracked.clear();
        track_colliders = false;
        tw = th = 0;
    }

    int TileCount() const { return tw * th; }

    // Tiles whose area, grown by margin, overlaps the footprint; false when none.
    bool TileRange(float min_x, float min_z, float max_x, float max_z, float margin, int& x0, int& y0, int& x1,
                   int& y1) const {
        double fx0 = std::floor((double(min_x) - margin - orig[0]) / tcs);
        double fx1 = std::floor((double(max_x) + margin - orig[0]) / tcs);
        double fy0 = std::floor((double(min_z) - margin - orig[2]) / tcs);
        double fy1 = std::floor((double(max_z) + margin - orig[2]) / tcs);
        if (!(fx1 >= 0 && fy1 >= 0 && fx0 < tw && fy0 < th)) return false;
        x0 = static_cast<int>(std::max(fx0, 0.0));
        y0 = static_cast<int>(std::max(fy0, 0.0));
        x1 = static_cast<int>(std::min(fx1, double(tw - 1)));
        y1 = static_cast<int>(std::min(fy1, double(th - 1)));
        return true;
    }

    void MarkDirty(int tile, uint8_t what) {
        if (tile_dirty[tile] == 0) dirty.push_back(tile);
        tile_dirty[tile] = std::max(tile_dirty[tile], what);
    }

    // Triangle t's tiles: those whose area and border hold a part of it.
    template <typename F>
    void ForTriangleTiles(int t, F&& f) const {
        const float* a = &verts[tris[t * 3] * 3];
        const float* b = &verts[tris[t * 3 + 1] * 3];
        const float* c = &verts[tris[t * 3 + 2] * 3];
        float min_x = std::min({a[0], b[0], c[0]}), max_x = std::max({a[0], b[0], c[0]});
        float min_z = std::min({a[2], b[2], c[2]}), max_z = std::max({a[2], b[2], c[2]});
        int x0, y0, x1, y1;
        if (!TileRange(min_x, min_z, max_x, max_z, cfg.borderSize * cfg.cs, x0, y0, x1, y1)) return;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) f(x + y * tw);
    }

    void BinTriangles(int first) {
        int count = static_cast<int>(tris.size() / 3);
        for (int t = first; t < count; ++t)
            if (areas[t] != kRemovedArea) ForTriangleTiles(t, [&](int tile) { tile_tris[tile].push_back(t); });
    }

    // Rasterises the tile's triangles into its layers. Safe to run for several tiles at once.
    bool RasterizeTile(int tile, std::vector<Layer>& out) const {
        out.clear();
        const int tx = tile % tw, ty = tile / tw;
        std::vector<int> idx;
        std::vector<unsigned char> tri_areas;
        for (int t : tile_tris[tile]) {
            if (areas[t] == kRemovedArea) continue;
            idx.insert(idx.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
            tri_areas.push_back(areas[t]);
        }
        if (tri_areas.empty()) return true;
        rcConfig tc = cfg;
        const float cs = cfg.cs, ch = cfg.ch;
        tc.bmin[0] = orig[0] + tx * tcs - cfg.borderSize * cs;
        tc.bmin[1] = orig[1];
        tc.bmin[2] = orig[2] + ty * tcs - cfg.borderSize * cs;
        tc.bmax[0] = orig[0] + (tx + 1) * tcs + cfg.borderSize * cs;
        tc.bmax[1] = top;
        tc.bmax[2] = orig[2] + (ty + 1) * tcs + cfg.borderSize * cs;

        rcContext ctx(false);
        PlainCompressor comp;
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
        bool ok = solid && chf && lset &&
                  rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, cs, ch) &&
                  rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), idx.data(),
                                       tri_areas.data(), static_cast<int>(tri_areas.size()), *solid,
                                       tc.walkableClimb);
        if (ok) {
            rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);
            ok = rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf) &&
                 rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf) &&
                 rcBuildHeightfieldLayers(&ctx, *chf, tc.borderSize, tc.walkableHeight, *lset);
        }
        if (ok) {
            for (int i = 0; i < std::min(lset->nlayers, kLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                rcVcopy(header.bmin, layer.bmin);
                rcVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons,
                                                         &data, &size)))
                    continue;
                out.emplace_back(data, data + size);
                dtFree(data);
            }
        }
        rcFreeHeightfieldLayerSet(lset);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightField(solid);
        return ok;
    }

    // Turns the tile's layers, with its obstacles carved, into Detour tiles. Safe to run for
    // several tiles at once.
    void BuildNavTiles(int tile, std::vector<Layer>& layers, std::vector<NavTileData>& out) const {
        dtTileCacheAlloc alloc;
        PlainCompressor comp;
        const int climb = static_cast<int>(s.agent_climb / cfg.ch);
        for (Layer& blob : layers) {
            dtTileCacheLayer* layer = nullptr;
            if (dtStatusFailed(dtDecompressTileCacheLayer(&alloc, &comp, blob.data(), static_cast<int>(blob.size()),
                                                          &layer)))
                continue;
            const dtTileCacheLayerHeader& h = *layer->header;
            for (ObstacleId id : tile_obstacles[tile]) {
                const Obstacle& ob = obstacles.at(id);
                switch (ob.kind) {
                    case Obstacle::Kind::Cylinder:
                        dtMarkCylinderArea(*layer, h.bmin, cfg.cs, cfg.ch, ob.a, ob.radius, ob.height, 0);
                        break;
                    case Obstacle::Kind::Box:
                        dtMarkBoxArea(*layer, h.bmin, cfg.cs, cfg.ch, ob.a, ob.b, 0);
                        break;
                    case Obstacle::Kind::OrientedBox:
                        dtMarkBoxArea(*layer, h.bmin, cfg.cs, cfg.ch, ob.a, ob.b, ob.rot_aux, 0);
                        break;
                }
            }
            dtTileCacheContourSet* cset = nullptr;
            dtTileCachePolyMesh* pmesh = nullptr;
            bool ok = dtStatusSucceed(dtBuildTileCacheRegions(&alloc, *layer, climb)) &&
                      (cset = dtAllocTileCacheContourSet(&alloc)) != nullptr &&
                      dtStatusSucceed(dtBuildTileCacheContours(&alloc, *layer, climb, cfg.maxSimplificationError, *cset)) &&
                      (pmesh = dtAllocTileCachePolyMesh(&alloc)) != nullptr &&
                      dtStatusSucceed(dtBuildTileCachePolyMesh(&alloc, *cset, *pmesh));
            if (ok && pmesh->npolys > 0) {
                AreaFlags(pmesh->npolys, pmesh->areas, pmesh->flags);
                dtNavMeshCreateParams params{};
                params.verts = pmesh->verts;
                params.vertCount = pmesh->nverts;
                params.polys = pmesh->polys;
                params.polyAreas = pmesh->areas;
                params.polyFlags = pmesh->flags;
                params.polyCount = pmesh->npolys;
                params.nvp = DT_VERTS_PER_POLYGON;
                params.walkableHeight = s.agent_height;
                params.walkableRadius = s.agent_radius;
                params.walkableClimb = s.agent_climb;
                params.tileX = h.tx;
                params.tileY = h.ty;
                params.tileLayer = h.tlayer;
                params.cs = cfg.cs;
                params.ch = cfg.ch;
                params.buildBvTree = false;
                rcVcopy(params.bmin, h.bmin);
                rcVcopy(params.bmax, h.bmax);
                NavTileData d;
                d.layer = h.tlayer;
                if (pmesh->npolys <= max_polys && dtCreateNavMeshData(&params, &d.data, &d.size)) out.push_back(d);
            }
            dtFreeTileCachePolyMesh(&alloc, pmesh);
            dtFreeTileCacheContourSet(&alloc, cset);
            dtFreeTileCacheLayer(&alloc, layer);
        }
    }

    // Replaces the Detour tiles at the tile's place.
    void Install(int tile, std::vector<NavTileData>& data) {
        revision = NextRevision();
        const int tx = tile % tw, ty = tile / tw;
        for (int l = 0; l < kLayersPerTile; ++l)
            if (dtTileRef ref = mesh->getTileRefAt(tx, ty, l)) mesh->removeTile(ref, nullptr, nullptr);
        for (NavTileData& d : data)
            if (dtStatusFailed(mesh->addTile(d.data, d.size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(d.data);
        data.clear();
    }

    // Builds the listed tiles on worker threads, rasterising where asked, and installs them
    // in list order.
    void BuildTiles(const std::vector<int>& tiles, const std::vector<char>& rasterize) {
        struct Out {
            std::vector<Layer> layers;
            std::vector<NavTileData> nav;
        };
        std::vector<Out> outs(tiles.size());
        ParallelFor(tiles.size(), [&](size_t i) {
            int tile = tiles[i];
            if (rasterize[i]) {
                RasterizeTile(tile, outs[i].layers);
                BuildNavTiles(tile, outs[i].layers, outs[i].nav);
            } else {
                // Only this worker touches this tile's layers.
                BuildNavTiles(tile, const_cast<std::vector<Layer>&>(tile_layers[tile]), outs[i].nav);
            }
        });
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (rasterize[i]) {
                tile_layers[tiles[i]] = std::move(outs[i].layers);
                has_layers[tiles[i]] = 1;
            }
            Install(tiles[i], outs[i].nav);
        }
    }

    bool RebuildDirty() {
        if (!mesh) return false;
        if (dirty.empty()) return true;
        std::vector<int> tiles;
        tiles.swap(dirty);
        std::sort(tiles.begin(), tiles.end());
        std::vector<char> rasterize(tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            rasterize[i] = tile_dirty[tiles[i]] == 2 || !has_layers[tiles[i]];
            tile_dirty[tiles[i]] = 0;
        }
        BuildTiles(tiles, rasterize);
        return true;
    }

    ObstacleId AddObstacle(Obstacle ob) {
        if (!mesh) return 0;
        int x0, y0, x1, y1;
        if (!TileRange(ob.min_x, ob.min_z, ob.max_x, ob.max_z, cfg.cs, x0, y0, x1, y1)) x1 = x0 - 1, y1 = y0 - 1;
        ObstacleId id = next_obstacle++;
        if (next_obstacle == 0) next_obstacle = 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int tile = x + y * tw;
                ob.tiles.push_back(tile);
                tile_obstacles[tile].push_back(id);
                MarkDirty(tile, 1);
            }
        obstacles.emplace(id, std::move(ob));
        return id;
    }

    bool RemoveObstacle(ObstacleId id) {
        auto it = obstacles.find(id);
        if (it == obstacles.end()) return false;
        for (int tile : it->second.tiles) {
            auto& list = tile_obstacles[tile];
            list.erase(std::find(list.begin(), list.end(), id));
            MarkDirty(tile, 1);
        }
        obstacles.erase(it);
        return true;
    }

    Obstacle Cylinder(const Vec3& base, float radius, float height) const {
        Obstacle ob;
        ob.kind = Obstacle::Kind::Cylinder;
        float r = radius + s.agent_radius;
        ob.a[0] = base.x;
        ob.a[1] = base.y - s.agent_climb;
        ob.a[2] = base.z;
        ob.radius = r;
        ob.height = height + s.agent_climb;
        ob.min_x = base.x - r;
        ob.max_x = base.x + r;
        ob.min_z = base.z - r;
        ob.max_z = base.z + r;
        return ob;
    }

    Obstacle Box(const Bounds& box) const {
        Obstacle ob;
        ob.kind = Obstacle::Kind::Box;
        float r = s.agent_radius;
        ob.a[0] = box.min.x - r;
        ob.a[1] = box.min.y - s.agent_climb;
        ob.a[2] = box.min.z - r;
        ob.b[0] = box.max.x + r;
        ob.b[1] = box.max.y;
        ob.b[2] = box.max.z + r;
        ob.min_x = ob.a[0];
        ob.min_z = ob.a[2];
        ob.max_x = ob.b[0];
        ob.max_z = ob.b[2];
        return ob;
    }

    Obstacle OrientedBox(const Vec3& center, const Vec3& half, float y_radians) const {
        Obstacle ob;
        ob.kind = Obstacle::Kind::OrientedBox;
        float r = s.agent_radius;
        // The box is lowered by the climb height so that the floor it stands on is carved.
        ob.a[0] = center.x;
        ob.a[1] = center.y - s.agent_climb * 0.5f;
        ob.a[2] = center.z;
        ob.b[0] = std::fabs(half.x) + r;
        ob.b[1] = std::fabs(half.y) + s.agent_climb * 0.5f;
        ob.b[2] = std::fabs(half.z) + r;
        // As Detour's tile cache stores a turned box.
        float coshalf = std::cos(0.5f * y_radians);
        float sinhalf = std::sin(-0.5f * y_radians);
        ob.rot_aux[0] = coshalf * sinhalf;
        ob.rot_aux[1] = coshalf * coshalf - 0.5f;
        float reach = 1.41f * std::max(ob.b[0], ob.b[2]);
        ob.min_x = center.x - reach;
        ob.max_x = center.x + reach;
        ob.min_z = center.z - reach;
        ob.max_z = center.z + reach;
        return ob;
    }

    // The carve of an upright box, sphere or capsule; false for shapes that are rasterised.
    bool ObstacleFor(const Collider& c, Obstacle& out) const {
        if (c.walkable) return false;
        const Transform& t = c.GetTransform();
        Quat rot = t.Rotation();
        Vec3 scale = glm::abs(t.LossyScale());
        Vec3 center = c.WorldCenter();
        if (!FiniteVec(center, 1e6f)) return false;
        if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
            Vec3 up = rot * Vec3(0, 1, 0);
            if (std::fabs(up.y) < 0.9999f) return false;
            Vec3 ax = rot * Vec3(1, 0, 0);
            Vec3 half = glm::abs(box->size) * scale * 0.5f;
            if (!FiniteVec(half, 1e5f)) return false;
            out = OrientedBox(center, half, std::atan2(-ax.z, ax.x));
            return true;
        }
        if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
            float r = sphere->WorldRadius();
            if (!(r > 0.f && r < 1e5f)) return false;
            out = Cylinder(center - Vec3(0, r, 0), r, 2.f * r);
            return true;
        }
        if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
            Vec3 axis(0.f);
            axis[static_cast<int>(capsule->direction)] = 1.f;
            if (std::fabs((rot * axis).y) < 0.9999f) return false;
            float r = capsule->WorldRadius(), h = std::max(capsule->WorldHeight(), 2.f * r);
            if (!(r > 0.f && r < 1e5f && h < 1e5f)) return false;
            out = Cylinder(center - Vec3(0, h * 0.5f, 0), r, h);
            return true;
        }
        return false;
    }
};

NavMesh::NavMesh(Scene& scene)
    : SceneSystem(scene), impl_(std::make_unique<Impl>()), cache_folder_(Platform::DataDir() / "navmesh") {}
// The scene's systems go together, so the physics world's record needs no goodbye.
NavMesh::~NavMesh() = default;

bool NavMesh::IsBuilt() const {
    return impl_->query != nullptr;
}

bool NavMesh::LoadedFromCache() const {
    return impl_->from_cache;
}

const dtNavMesh* NavMesh::DetourMesh() const {
    return impl_->mesh;
}

uint64_t NavMesh::Revision() const {
    return impl_->revision;
}

void NavMesh::RequestBuild(const NavMeshBuildSettings& settings) {
    impl_->revision = Impl::NextRevision();
    settings_ = settings;
    build_pending_ = true;
}

void NavMesh::EnsureBuilt() {
    if (!build_pending_) return;
    build_pending_ = false;
    Build(settings_);
}

void NavMesh::FrameEnd() {
    EnsureBuilt();
    if (!impl_->mesh) return;
    ApplyColliderChanges();
    Update();
}

namespace {

// True when the collider is part of the mesh: static, solid, active and not under a
// NavMeshObstacle that has carving off.
bool TakesPart(const Collider& c) {
    if (!c.IsActiveAndEnabled() || c.is_trigger || c.AttachedRigidbody()) return false;
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        std::vector<NavMeshObstacle*> marks;
        t->GetSceneObject().GetComponents<NavMeshObstacle>(marks);
        for (NavMeshObstacle* m : marks)
            if (!m->Carves()) return false;
    }
    return true;
}

struct ColliderRange {
    Collider* collider;
    int first_tri;
    int tri_count;
};

// Appends the collider's triangles with their areas: walkable ones where the slope allows.
void AppendCollider(NavGeometry& g, const Collider& c, float min_up) {
    size_t first = g.indices.size();
    c.AppendTriangles(g.vertices, g.indices);
    uint8_t area = c.walkable ? static_cast<uint8_t>(std::clamp(c.nav_area, 0, 15) + 1) : 0;
    for (size_t i = first; i + 2 < g.indices.size(); i += 3) {
        const Vec3& a = g.vertices[g.indices[i]];
        const Vec3& b = g.vertices[g.indices[i + 1]];
        const Vec3& d = g.vertices[g.indices[i + 2]];
        Vec3 n = Math::Normalized(glm::cross(b - a, d - a));
        // Either winding counts: a closed shape's top decides what is walkable.
        g.areas.push_back(area && std::fabs(n.y) >= min_up ? area : 0);
    }
}

float MinUp(const NavMeshBuildSettings& s) {
    return std::cos(std::clamp(s.agent_slope, 0.f, 90.f) * Math::kDeg2Rad);
}

NavGeometry Collect(Scene& scene, const NavMeshBuildSettings& settings, std::vector<ColliderRange>* ranges) {
    NavGeometry g;
    float min_up = MinUp(settings);
    if (PhysicsWorld* physics = scene.FindSystem<PhysicsWorld>()) {
        for (Collider* c : physics->Colliders()) {
            if (!TakesPart(*c)) continue;
            int first = static_cast<int>(g.indices.size() / 3);
            AppendCollider(g, *c, min_up);
            if (ranges) ranges->push_back({c, first, static_cast<int>(g.indices.size() / 3) - first});
        }
    }
    for (NavMeshSource* src : scene.FindComponents<NavMeshSource>()) {
        if (!src->IsActiveAndEnabled()) continue;
        size_t first = g.indices.size();
        src->AppendTriangles(g.vertices, g.indices);
        uint8_t area = src->walkable ? static_cast<uint8_t>(std::clamp(src->nav_area, 0, 15) + 1) : 0;
        for (size_t i = first; i + 2 < g.indices.size(); i += 3) {
            const Vec3& a = g.vertices[g.indices[i]];
            const Vec3& b = g.vertices[g.indices[i + 1]];
            const Vec3& d = g.vertices[g.indices[i + 2]];
            Vec3 n = Math::Normalized(glm::cross(b - a, d - a));
            g.areas.push_back(area && std::fabs(n.y) >= min_up ? area : 0);
        }
    }
    return g;
}

std::string SceneLabel(const Scene& scene) {
    return "navigation mesh of scene '" + scene.Name() + "'";
}

// A file name for the scene's cache: its name where that is plain, else a hash of it.
std::string CacheFileName(const std::string& scene) {
    bool plain = !scene.empty() && scene.size() <= 64 &&
                 std::all_of(scene.begin(), scene.end(), [](char ch) {
                     return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
                 });
    if (plain) return scene + ".navcache";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx.navcache",
                  static_cast<unsigned long long>(HashBytes(0xcbf29ce484222325ull, scene.data(), scene.size())));
    return buf;
}

}  // namespace

NavGeometry NavMesh::CollectGeometry(Scene& scene, const NavMeshBuildSettings& settings) {
    return Collect(scene, settings, nullptr);
}

bool NavMesh::Build(const NavMeshBuildSettings& settings) {
    settings_ = settings;
    build_pending_ = false;
    std::vector<ColliderRange> ranges;
    // The physics world places its colliders first, so that it reports moves from where the
    // build saw them.
    if (PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>()) physics->Sync();
    NavGeometry geometry = Collect(GetScene(), settings, &ranges);
    if (!BuildFrom(settings, geometry, true)) return false;
    // From now on the static colliders are followed.
    Impl& m = *impl_;
    for (const ColliderRange& r : ranges) {
        Tracked t;
        t.ref = Ref<Collider>(r.collider);
        t.first_tri = r.first_tri;
        t.tri_count = r.tri_count;
        t.bounds = r.collider->GetBounds();
        m.tracked[r.collider] = std::move(t);
    }
    if (PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>()) {
        physics->RecordColliderChanges(true);
        physics->TakeColliderChanges();
        m.track_colliders = true;
    }
    return true;
}

bool NavMesh::Build(const NavMeshBuildSettings& settings, const NavGeometry& geo) {
    return BuildFrom(settings, geo, false);
}

bool NavMesh::BuildFrom(const NavMeshBuildSettings& settings, const NavGeometry& geo, bool from_scene) {
    settings_ = settings;
    if (impl_->track_colliders)
        if (PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>()) physics->RecordColliderChanges(false);
    impl_->Reset();
    Impl& m = *impl_;
    // Content may give any numbers; keep them inside what Recast can build.
    NavMeshBuildSettings s = settings;
    auto finite_or = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    s.agent_radius = std::clamp(finite_or(s.agent_radius, 0.5f), 0.f, 10.f);
    s.cell_height = std::clamp(finite_or(s.cell_height, 0.2f), 0.02f, 10.f);
    s.agent_height = std::clamp(finite_or(s.agent_height, 2.f), s.cell_height * 3.f, 1000.f);
    s.agent_climb = std::clamp(finite_or(s.agent_climb, 0.4f), 0.f, 1000.f);
    s.agent_slope = std::clamp(finite_or(s.agent_slope, 45.f), 0.f, 89.f);
    // A tile and its border must fit a layer of at most 255 cells a side.
    s.cell_size = std::clamp(finite_or(s.cell_size, 0.25f), std::max(0.05f, s.agent_radius / 50.f), 100.f);
    m.s = s;

    size_t tri_count = geo.indices.size() / 3;
    if (tri_count == 0 || geo.areas.size() < tri_count) return false;
    for (int i : geo.indices)
        if (i < 0 || static_cast<size_t>(i) >= geo.vertices.size()) return false;
    // Triangles with numbers beyond any scene are left out.
    std::vector<uint8_t> areas(geo.areas.begin(), geo.areas.begin() + tri_count);
    bool walkable = false;
    bool have_bounds = false;
    Bounds bounds;
    for (size_t t = 0; t < tri_count; ++t) {
        const Vec3& a = geo.vertices[geo.indices[t * 3]];
        const Vec3& b = geo.vertices[geo.indices[t * 3 + 1]];
        const Vec3& c = geo.vertices[geo.indices[t * 3 + 2]];
        if (!FiniteVec(a, 1e30f) || !FiniteVec(b, 1e30f) || !FiniteVec(c, 1e30f) || areas[t] == kRemovedArea) {
            areas[t] = kRemovedArea;
            continue;
        }
        walkable |= areas[t] != 0;
        if (!have_bounds) bounds = Bounds{a, a};
        have_bounds = true;
        bounds.Encapsulate(a);
        bounds.Encapsulate(b);
        bounds.Encapsulate(c);
    }
    if (!walkable) {
        if (from_scene) Log::Error(SceneLabel(GetScene()) + ": nothing walkable; the scene has no navigation mesh");
        return false;
    }

    const float cs = s.cell_size;
    const float ch = s.cell_height;
    const int border = static_cast<int>(std::ceil(s.agent_radius / cs)) + 3;
    const int max_tile = 255 - 2 * border;
    int tile_size = std::clamp(s.tile_size, 16, max_tile);

    // Sizes in 64 bits: content can make any extent.
    double cells_x = std::ceil((double(bounds.max.x) - bounds.min.x) / cs);
    double cells_z = std::ceil((double(bounds.max.z) - bounds.min.z) / cs);
    double cells_y = (double(bounds.max.y) + s.agent_height - bounds.min.y) / ch;
    if (!(cells_y <= kMaxHeightCells)) {
        Log::Error(SceneLabel(GetScene()) + ": the geometry is " + std::to_string(bounds.max.y - bounds.min.y) +
                   " m high, more than " + std::to_string(static_cast<int>(kMaxHeightCells * ch)) +
                   " m at cell_height " + std::to_string(ch) + "; the scene has no navigation mesh");
        return false;
    }
    auto tile_count = [&](int size) -> double {
        return std::ceil(std::max(cells_x, 1.0) / size) * std::ceil(std::max(cells_z, 1.0) / size) * kLayersPerTile;
    };
    // Tile references have 14 bits: large scenes get larger tiles.
    while (tile_count(tile_size) > kMaxTileRefs && tile_size < max_tile) tile_size = std::min(max_tile, tile_size * 2);
    if (!(tile_count(tile_size) <= kMaxTileRefs)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f x %.0f", cells_x, cells_z);
        Log::Error(SceneLabel(GetScene()) + ": " + buf +
                   " cells are too many; raise cell_size (the scene has no navigation mesh)");
        return false;
    }
    m.tw = static_cast<int>(std::ceil(std::max(cells_x, 1.0) / tile_size));
    m.th = static_cast<int>(std::ceil(std::max(cells_z, 1.0) / tile_size));
    m.tcs = tile_size * cs;
    m.orig[0] = bounds.min.x;
    m.orig[1] = bounds.min.y;
    m.orig[2] = bounds.min.z;
    m.top = bounds.max.y + s.agent_height;

    rcConfig& cfg = m.cfg;
    cfg = rcConfig{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.agent_slope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = tile_size;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    const int tiles = m.TileCount();
    int tile_bits = std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tiles * kLayersPerTile)))), 14);
    dtNavMeshParams nmp{};
    rcVcopy(nmp.orig, m.orig);
    nmp.tileWidth = m.tcs;
    nmp.tileHeight = m.tcs;
    nmp.maxTiles = 1 << tile_bits;
    nmp.maxPolys = 1 << (22 - tile_bits);
    m.max_polys = nmp.maxPolys;
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(&nmp))) {
        Log::Error(SceneLabel(GetScene()) + ": Detour refused the mesh settings");
        m.Reset();
        return false;
    }

    m.verts.resize(geo.vertices.size() * 3);
    for (size_t i = 0; i < geo.vertices.size(); ++i) {
        m.verts[i * 3] = geo.vertices[i].x;
        m.verts[i * 3 + 1] = geo.vertices[i].y;
        m.verts[i * 3 + 2] = geo.vertices[i].z;
    }
    m.tris.assign(geo.indices.begin(), geo.indices.begin() + tri_count * 3);
    m.areas = std::move(areas);
    m.tile_tris.assign(tiles, {});
    m.tile_layers.assign(tiles, {});
    m.has_layers.assign(tiles, 0);
    m.tile_obstacles.assign(tiles, {});
    m.tile_dirty.assign(tiles, 0);
    m.BinTriangles(0);

    // The cache is keyed by everything the tiles are made from.
    NavMeshCacheKey key;
    std::filesystem::path cache_file;
    if (from_scene && !cache_folder_.empty()) {
        uint64_t h = 0xcbf29ce484222325ull;
        const uint64_t version[] = {kBuildVersion, static_cast<uint64_t>(DT_NAVMESH_VERSION),
                                    static_cast<uint64_t>(DT_TILECACHE_VERSION)};
        h = HashBytes(h, version, sizeof version);
        const float fs[] = {s.agent_radius, s.agent_height, s.agent_climb, s.agent_slope, cs, ch, m.orig[0],
                            m.orig[1], m.orig[2], m.top};
        h = HashBytes(h, fs, sizeof fs);
        const int is[] = {tile_size, m.tw, m.th};
        h = HashBytes(h, is, sizeof is);
        h = HashBytes(h, m.verts.data(), m.verts.size() * sizeof(float));
        h = HashBytes(h, m.tris.data(), m.tris.size() * sizeof(int));
        h = HashBytes(h, m.areas.data(), m.areas.size());
        key = {h, m.tw, m.th, kLayersPerTile, m.max_polys};
        cache_file = cache_folder_ / CacheFileName(GetScene().Name());
    }

    bool loaded = false;
    std::string bytes;
    if (!cache_file.empty() && std::filesystem::is_regular_file(cache_file) && Platform::ReadFile(cache_file, bytes)) {
        std::vector<NavMeshCacheTile> cached;
        std::string error;
        if (NavMeshCache::Decode(bytes, key, cached, error)) {
            loaded = true;
            for (NavMeshCacheTile& t : cached) {
                auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
                if (!data) {
                    loaded = false;
                    break;
                }
                std::memcpy(data, t.data.data(), t.data.size());
                if (dtStatusFailed(m.mesh->addTile(data, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0,
                                                   nullptr))) {
                    dtFree(data);
                    loaded = false;
                    break;
                }
            }
        } else if (Log::Verbose()) {
            Log::Info(cache_file.string() + ":0: navigation cache not used: " + error);
        }
        if (!loaded) {
            // Start again from an empty mesh.
            dtFreeNavMesh(m.mesh);
            m.mesh = dtAllocNavMesh();
            if (!m.mesh || dtStatusFailed(m.mesh->init(&nmp))) {
                m.Reset();
                return false;
            }
        }
    }
    if (!loaded) {
        std::vector<int> work;
        for (int t = 0; t < tiles; ++t)
            if (!m.tile_tris[t].empty()) work.push_back(t);
        m.BuildTiles(work, std::vector<char>(work.size(), 1));
        if (!cache_file.empty()) {
            std::vector<NavMeshCacheTile> out;
            const dtNavMesh* mesh = m.mesh;
            for (int i = 0; i < mesh->getMaxTiles(); ++i) {
                const dtMeshTile* tile = mesh->getTile(i);
                if (!tile || !tile->header || !tile->dataSize) continue;
                NavMeshCacheTile t;
                t.x = tile->header->x;
                t.y = tile->header->y;
                t.layer = tile->header->layer;
                t.data.assign(tile->data, tile->data + tile->dataSize);
                out.push_back(std::move(t));
            }
            std::error_code ec;
            std::filesystem::create_directories(cache_folder_, ec);
            std::string error;
            if (!Platform::WriteFileAtomic(cache_file, NavMeshCache::Encode(key, out), &error) && Log::Verbose())
                Log::Info(cache_file.string() + ":0: navigation cache not written: " + error);
        }
    }
    m.from_cache = loaded;

    m.query = dtAllocNavMeshQuery();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, 2048))) {
        Log::Error(SceneLabel(GetScene()) + ": Detour could not make its query");
        m.Reset();
        return false;
    }
    return true;
}

void NavMesh::ApplyColliderChanges() {
    Impl& m = *impl_;
    if (!m.track_colliders) return;
    PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>();
    if (!physics) return;
    // Moves made since the last physics step are seen now, in this frame.
    physics->Sync();
    std::vector<ColliderChange> changes = physics->TakeColliderChanges();
    if (changes.empty()) return;
    // A carve that moved less than this is left where it is (a tree shaking from a hit).
    const float tolerance = std::max(m.s.cell_size, 0.25f);
    const float min_up = MinUp(m.s);
    std::unordered_set<const Collider*> seen;
    for (const ColliderChange& change : changes) {
        if (!seen.insert(change.collider).second) continue;
        Collider* c = change.ref.Get();
        bool takes_part = c && TakesPart(*c);
        auto it = m.tracked.find(change.collider);
        if (it != m.tracked.end() && c && it->second.ref.Get() == c && takes_part) {
            Bounds now = c->GetBounds();
            const Bounds& was = it->second.bounds;
            if (glm::all(glm::lessThan(glm::abs(now.min - was.min), Vec3(tolerance))) &&
                glm::all(glm::lessThan(glm::abs(now.max - was.max), Vec3(tolerance))))
                continue;
        }
        if (it != m.tracked.end()) {
            Tracked& t = it->second;
            if (t.obstacle) m.RemoveObstacle(t.obstacle);
            for (int tri = t.first_tri; tri < t.first_tri + t.tri_count; ++tri) {
                if (m.areas[tri] == kRemovedArea) continue;
                m.ForTriangleTiles(tri, [&](int tile) { m.MarkDirty(tile, 2); });
                m.areas[tri] = kRemovedArea;
            }
            m.tracked.erase(it);
        }
        if (!takes_part) continue;
        Tracked t;
        t.ref = Ref<Collider>(c);
        t.bounds = c->GetBounds();
        if (!FiniteVec(t.bounds.min, 1e6f) || !FiniteVec(t.bounds.max, 1e6f)) continue;
        Obstacle ob;
        if (m.ObstacleFor(*c, ob)) {
            t.obstacle = m.AddObstacle(std::move(ob));
        } else {
            NavGeometry g;
            AppendCollider(g, *c, min_up);
            int base = static_cast<int>(m.verts.size() / 3);
            int first = static_cast<int>(m.tris.size() / 3);
            for (const Vec3& v : g.vertices) m.verts.insert(m.verts.end(), {v.x, v.y, v.z});
            for (int i : g.indices) m.tris.push_back(base + i);
            m.areas.insert(m.areas.end(), g.areas.begin(), g.areas.end());
            t.first_tri = first;
            t.tri_count = static_cast<int>(g.areas.size());
            for (int tri = first; tri < first + t.tri_count; ++tri)
                m.ForTriangleTiles(tri, [&](int tile) {
                    m.tile_tris[tile].push_back(tri);
                    m.MarkDirty(tile, 2);
                });
        }
        m.tracked[c] = std::move(t);
    }
}

bool NavMesh::SamplePosition(const Vec3& point, int area_mask, Vec3& out) {
    EnsureBuilt();
    if (!impl_->query || !FiniteVec(point, 1e30f)) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(area_mask & 0xffff));
    filter.setExcludeFlags(0);
    float p[3] = {point.x, point.y, point.z};
    float ext[3] = {std::fabs(settings_.query_extents.x), std::fabs(settings_.query_extents.y),
                    std::fabs(settings_.query_extents.z)};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(p, ext, &filter, &ref, nearest)) || !ref) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, int area_mask, NavPath& out) {
    out.found = false;
    out.status = NavPathStatus::Invalid;
    out.corners.clear();
    EnsureBuilt();
    dtNavMeshQuery* q = impl_->query;
    if (!q || !std::isfinite(from.x + from.y + from.z + to.x + to.y + to.z)) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(area_mask & 0xffff));
    filter.setExcludeFlags(0);
    float ext[3] = {std::fabs(settings_.query_extents.x), std::fabs(settings_.query_extents.y),
                    std::fabs(settings_.query_extents.z)};
    float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    dtPolyRef start = 0, end = 0;
    float sp[3], ep[3];
    if (dtStatusFailed(q->findNearestPoly(a, ext, &filter, &start, sp)) || !start) return false;
    if (dtStatusFailed(q->findNearestPoly(b, ext, &filter, &end, ep)) || !end) return false;

    if (start == end) {
        // Both ends on one polygon: the straight line is the path, as Detour's own search
        // gives it, without a search.
        out.corners.push_back({sp[0], sp[1], sp[2]});
        if (!dtVequal(sp, ep)) out.corners.push_back({ep[0], ep[1], ep[2]});
        out.found = true;
        out.status = NavPathStatus::Complete;
        return true;
    }

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus st = q->findPath(start, end, sp, ep, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != end;
    float target[3];
    rcVcopy(target, ep);
    if (partial) {
        // The nearest reachable point of the last polygon stands in for the end.
        if (dtStatusFailed(q->closestPointOnPoly(polys[npolys - 1], ep, target, nullptr))) rcVcopy(target, sp);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ncorners = 0;
    st = q->findStraightPath(sp, target, polys, npolys, straight, flags, refs, &ncorners, kMaxCorners, 0);
    if (dtStatusFailed(st)) return false;
    out.corners.reserve(ncorners);
    for (int i = 0; i < ncorners; ++i) out.corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    out.found = true;
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

NavMesh::ObstacleId NavMesh::AddBoxObstacle(const Bounds& box) {
    EnsureBuilt();
    if (!impl_->mesh || !FiniteVec(box.min, 1e6f) || !FiniteVec(box.max, 1e6f)) return 0;
    return impl_->AddObstacle(impl_->Box(box));
}

NavMesh::ObstacleId NavMesh::AddBoxObstacle(const Vec3& center, const Vec3& half_extents, float y_radians) {
    EnsureBuilt();
    if (!impl_->mesh || !FiniteVec(center, 1e6f) || !FiniteVec(half_extents, 1e5f) || !std::isfinite(y_radians))
        return 0;
    return impl_->AddObstacle(impl_->OrientedBox(center, half_extents, y_radians));
}

NavMesh::ObstacleId NavMesh::AddCylinderObstacle(const Vec3& base, float radius, float height) {
    EnsureBuilt();
    if (!impl_->mesh || !(radius > 0.f && radius < 1e5f) || !(height > 0.f && height < 1e5f) ||
        !FiniteVec(base, 1e6f))
        return 0;
    return impl_->AddObstacle(impl_->Cylinder(base, radius, height));
}

bool NavMesh::RemoveObstacle(ObstacleId id) {
    if (!impl_->mesh || id == 0) return false;
    return impl_->RemoveObstacle(id);
}

bool NavMesh::Update() {
    if (!impl_->mesh) return false;
    ApplyColliderChanges();
    return impl_->RebuildDirty();
}

void NavMeshSource::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
    std::vector<MeshFilter*> filters;
    SceneObject& self = const_cast<SceneObject&>(GetSceneObject());
    if (include_children) {
        self.GetComponentsInChildren<MeshFilter>(filters);
    } else {
        self.GetComponents<MeshFilter>(filters);
    }
    for (MeshFilter* mf : filters) {
        const Mat4& world = mf->GetTransform().LocalToWorld();
        for (const MeshFilter::Part& part : mf->Parts()) {
            if (!part.mesh) continue;
            const Mesh& m = *part.mesh;
            Mat4 to_world = world * part.local;
            int base = static_cast<int>(verts.size());
            for (const Vertex& v : m.vertices) verts.push_back(Vec3(to_world * Vec4(v.position, 1.f)));
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
                if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) continue;
                indices.insert(indices.end(), {base + static_cast<int>(a), base + static_cast<int>(b),
                                               base + static_cast<int>(c)});
            }
        }
    }
}

void NavMeshSettings::OnEnable() {
    GetScene().GetSystem<NavMesh>().RequestBuild(build);
}

void NavMeshSettings::Start() {
    NavMesh& nav = GetScene().GetSystem<NavMesh>();
    if (!nav.IsBuilt()) nav.Build(build);
}

}  // namespace Tarnwick
