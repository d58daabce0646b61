#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace Tarnwick {
namespace {

constexpr int kLayersPerTile = 4;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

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
struct AreaFlags : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            unsigned char a = polyAreas[i];
            polyFlags[i] = (a >= 1 && a <= 16) ? static_cast<unsigned short>(1u << (a - 1)) : 0;
        }
    }
};

struct TileLayers {
    std::vector<std::pair<unsigned char*, int>> layers;
};

}  // namespace

struct NavMesh::Impl {
    dtTileCacheAlloc alloc;
    PlainCompressor compressor;
    AreaFlags process;
    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::set<dtObstacleRef> obstacles;

    ~Impl() { Reset(); }
    void Reset() {
        obstacles.clear();
        dtFreeNavMeshQuery(query);
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
        query = nullptr;
        cache = nullptr;
        mesh = nullptr;
    }
};

NavMesh::NavMesh(Scene& scene) : SceneSystem(scene), impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::IsBuilt() const {
    return impl_->query != nullptr;
}

void NavMesh::RequestBuild(const NavMeshBuildSettings& settings) {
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
    if (impl_->cache) Update();
}

NavGeometry NavMesh::CollectGeometry(Scene& scene, const NavMeshBuildSettings& settings) {
    NavGeometry g;
    float min_up = std::cos(std::clamp(settings.agent_slope, 0.f, 90.f) * Math::kDeg2Rad);
    auto add_areas = [&](size_t first, bool walkable, int nav_area) {
        uint8_t area = walkable ? static_cast<uint8_t>(std::clamp(nav_area, 0, 15) + 1) : 0;
        for (size_t i = first; i + 2 < g.indices.size(); i += 3) {
            const Vec3& a = g.vertices[g.indices[i]];
            const Vec3& b = g.vertices[g.indices[i + 1]];
            const Vec3& d = g.vertices[g.indices[i + 2]];
            Vec3 n = Math::Normalized(glm::cross(b - a, d - a));
            // Either winding counts: a closed shape's top decides what is walkable.
            g.areas.push_back(area && std::fabs(n.y) >= min_up ? area : 0);
        }
    };
    if (PhysicsWorld* physics = scene.FindSystem<PhysicsWorld>()) {
        for (Collider* c : physics->Colliders()) {
            if (!c->IsActiveAndEnabled() || c->is_trigger || c->AttachedRigidbody()) continue;
            size_t first = g.indices.size();
            c->AppendTriangles(g.vertices, g.indices);
            add_areas(first, c->walkable, c->nav_area);
        }
    }
    for (NavMeshSource* src : scene.FindComponents<NavMeshSource>()) {
        if (!src->IsActiveAndEnabled()) continue;
        size_t first = g.indices.size();
        src->AppendTriangles(g.vertices, g.indices);
        add_areas(first, src->walkable, src->nav_area);
    }
    return g;
}

bool NavMesh::Build(const NavMeshBuildSettings& settings) {
    settings_ = settings;
    build_pending_ = false;
    return Build(settings, CollectGeometry(GetScene(), settings));
}

bool NavMesh::Build(const NavMeshBuildSettings& settings, const NavGeometry& geo) {
    settings_ = settings;
    impl_->Reset();
    // Content may give any numbers; keep them inside what Recast can build.
    NavMeshBuildSettings s = settings;
    s.agent_radius = std::clamp(s.agent_radius, 0.f, 10.f);
    s.cell_height = std::max(s.cell_height, 0.02f);
    s.agent_height = std::max(s.agent_height, s.cell_height * 3.f);
    s.agent_climb = std::max(s.agent_climb, 0.f);
    s.agent_slope = std::clamp(s.agent_slope, 0.f, 89.f);
    // A tile and its border must fit a layer of at most 255 cells a side.
    s.cell_size = std::max({s.cell_size, 0.05f, s.agent_radius / 50.f});
    size_t tri_count = geo.indices.size() / 3;
    if (tri_count == 0 || geo.areas.size() < tri_count) return false;
    if (std::none_of(geo.areas.begin(), geo.areas.end(), [](uint8_t a) { return a != 0; })) return false;
    for (int i : geo.indices)
        if (i < 0 || static_cast<size_t>(i) >= geo.vertices.size()) return false;

    const float cs = s.cell_size;
    const float ch = s.cell_height;
    const int border = static_cast<int>(std::ceil(s.agent_radius / cs)) + 3;
    const int max_tile = 255 - 2 * border;
    int tile_size = std::clamp(s.tile_size, 16, max_tile);

    Bounds bounds{geo.vertices[geo.indices[0]], geo.vertices[geo.indices[0]]};
    for (int i : geo.indices) bounds.Encapsulate(geo.vertices[i]);
    float bmin[3] = {bounds.min.x, bounds.min.y, bounds.min.z};
    float bmax[3] = {bounds.max.x, bounds.max.y + s.agent_height, bounds.max.z};

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cs, &gw, &gh);
    // Tile references have 14 bits: large scenes get larger tiles.
    auto tiles = [&](int size) {
        return ((gw + size - 1) / size) * ((gh + size - 1) / size) * kLayersPerTile;
    };
    while (tiles(tile_size) > (1 << 14) && tile_size < max_tile)
        tile_size = std::min(max_tile, tile_size * 2);
    if (tiles(tile_size) > (1 << 14)) {
        Log::Error("navigation mesh of scene '" + GetScene().Name() + "': " + std::to_string(gw) + " x " +
                   std::to_string(gh) + " cells are too many; raise cell_size");
        return false;
    }
    const int tw = (gw + tile_size - 1) / tile_size;
    const int th = (gh + tile_size - 1) / tile_size;
    const float tcs = tile_size * cs;

    rcConfig cfg{};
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

    dtTileCacheParams tcp{};
    rcVcopy(tcp.orig, bmin);
    tcp.cs = cs;
    tcp.ch = ch;
    tcp.width = tile_size;
    tcp.height = tile_size;
    tcp.walkableHeight = s.agent_height;
    tcp.walkableRadius = s.agent_radius;
    tcp.walkableClimb = s.agent_climb;
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = tw * th * kLayersPerTile;
    tcp.maxObstacles = std::max(1, s.max_obstacles);

    impl_->cache = dtAllocTileCache();
    if (!impl_->cache ||
        dtStatusFailed(impl_->cache->init(&tcp, &impl_->alloc, &impl_->compressor, &impl_->process))) {
        impl_->Reset();
        return false;
    }
    int tile_bits =
        std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tw * th * kLayersPerTile)))), 14);
    dtNavMeshParams nmp{};
    rcVcopy(nmp.orig, bmin);
    nmp.tileWidth = tcs;
    nmp.tileHeight = tcs;
    nmp.maxTiles = 1 << tile_bits;
    nmp.maxPolys = 1 << (22 - tile_bits);
    impl_->mesh = dtAllocNavMesh();
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&nmp))) {
        impl_->Reset();
        return false;
    }

    // Flat arrays for Recast, and each triangle's footprint to pick the tiles it touches.
    std::vector<float> verts(geo.vertices.size() * 3);
    for (size_t i = 0; i < geo.vertices.size(); ++i) {
        verts[i * 3] = geo.vertices[i].x;
        verts[i * 3 + 1] = geo.vertices[i].y;
        verts[i * 3 + 2] = geo.vertices[i].z;
    }
    std::vector<Vec2> tri_min(tri_count), tri_max(tri_count);
    for (size_t t = 0; t < tri_count; ++t) {
        Vec3 a = geo.vertices[geo.indices[t * 3]], b = geo.vertices[geo.indices[t * 3 + 1]],
             c = geo.vertices[geo.indices[t * 3 + 2]];
        Vec3 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
        tri_min[t] = {mn.x, mn.z};
        tri_max[t] = {mx.x, mx.z};
    }

    rcContext ctx(false);
    std::vector<int> tile_tris;
    std::vector<unsigned char> tile_areas;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            rcConfig tc = cfg;
            rcVcopy(tc.bmin, bmin);
            rcVcopy(tc.bmax, bmax);
            tc.bmin[0] = bmin[0] + tx * tcs - cfg.borderSize * cs;
            tc.bmin[2] = bmin[2] + ty * tcs - cfg.borderSize * cs;
            tc.bmax[0] = bmin[0] + (tx + 1) * tcs + cfg.borderSize * cs;
            tc.bmax[2] = bmin[2] + (ty + 1) * tcs + cfg.borderSize * cs;

            tile_tris.clear();
            tile_areas.clear();
            for (size_t t = 0; t < tri_count; ++t) {
                if (tri_max[t].x < tc.bmin[0] || tri_min[t].x > tc.bmax[0] || tri_max[t].y < tc.bmin[2] ||
                    tri_min[t].y > tc.bmax[2])
                    continue;
                tile_tris.insert(tile_tris.end(),
                                 {geo.indices[t * 3], geo.indices[t * 3 + 1], geo.indices[t * 3 + 2]});
                tile_areas.push_back(geo.areas[t]);
            }
            if (tile_tris.empty()) continue;

            rcHeightfield* solid = rcAllocHeightfield();
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
            bool ok = solid && chf && lset &&
                      rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, cs, ch) &&
                      rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(geo.vertices.size()),
                                           tile_tris.data(), tile_areas.data(),
                                           static_cast<int>(tile_areas.size()), *solid, tc.walkableClimb);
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
                    if (dtStatusFailed(dtBuildTileCacheLayer(&impl_->compressor, &header, layer.heights,
                                                             layer.areas, layer.cons, &data, &size)))
                        continue;
                    if (dtStatusFailed(
                            impl_->cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                        dtFree(data);
                }
            }
            rcFreeHeightfieldLayerSet(lset);
            rcFreeCompactHeightfield(chf);
            rcFreeHeightField(solid);
            if (ok) impl_->cache->buildNavMeshTilesAt(tx, ty, impl_->mesh);
        }
    }

    impl_->query = dtAllocNavMeshQuery();
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 2048))) {
        impl_->Reset();
        return false;
    }
    return true;
}

bool NavMesh::SamplePosition(const Vec3& point, int area_mask, Vec3& out) {
    EnsureBuilt();
    if (!impl_->query) return false;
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
    out = NavPath{};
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

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus st = q->findPath(start, end, sp, ep, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != end;
    float target[3];
    rcVcopy(target, ep);
    if (partial) {
        // The nearest reachable point of the last polygon stands in for the end.
        if (dtStatusFailed(q->closestPointOnPoly(polys[npolys - 1], ep, target, nullptr)))
            rcVcopy(target, sp);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ncorners = 0;
    st = q->findStraightPath(sp, target, polys, npolys, straight, flags, refs, &ncorners, kMaxCorners, 0);
    if (dtStatusFailed(st)) return false;
    for (int i = 0; i < ncorners; ++i)
        out.corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    out.found = true;
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

NavMesh::ObstacleId NavMesh::AddBoxObstacle(const Bounds& box) {
    EnsureBuilt();
    if (!impl_->cache) return 0;
    float mn[3] = {box.min.x, box.min.y, box.min.z}, mx[3] = {box.max.x, box.max.y, box.max.z};
    dtObstacleRef ref = 0;
    dtStatus st = impl_->cache->addBoxObstacle(mn, mx, &ref);
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        Update();
        st = impl_->cache->addBoxObstacle(mn, mx, &ref);
    }
    if (dtStatusFailed(st)) return 0;
    impl_->obstacles.insert(ref);
    return ref;
}

NavMesh::ObstacleId NavMesh::AddCylinderObstacle(const Vec3& base, float radius, float height) {
    EnsureBuilt();
    if (!impl_->cache || !(radius > 0.f) || !(height > 0.f)) return 0;
    float p[3] = {base.x, base.y, base.z};
    dtObstacleRef ref = 0;
    dtStatus st = impl_->cache->addObstacle(p, radius, height, &ref);
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        Update();
        st = impl_->cache->addObstacle(p, radius, height, &ref);
    }
    if (dtStatusFailed(st)) return 0;
    impl_->obstacles.insert(ref);
    return ref;
}

bool NavMesh::RemoveObstacle(ObstacleId id) {
    if (!impl_->cache || id == 0) return false;
    // Removal is only queued until the next update, so the live set is ours to keep.
    if (!impl_->obstacles.count(id)) return false;
    dtStatus st = impl_->cache->removeObstacle(id);
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        Update();
        st = impl_->cache->removeObstacle(id);
    }
    if (dtStatusFailed(st)) return false;
    impl_->obstacles.erase(id);
    return true;
}

bool NavMesh::Update() {
    if (!impl_->cache) return false;
    bool up_to_date = false;
    // Each call rebuilds a bounded number of tiles; finish the work now.
    for (int i = 0; i < 1024 && !up_to_date; ++i)
        if (dtStatusFailed(impl_->cache->update(0.f, impl_->mesh, &up_to_date))) return false;
    return up_to_date;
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
