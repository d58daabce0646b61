/*
 * Builds a walkable mesh from a scene's colliders and mesh sources, keeps it current as colliders
 * move, and answers nearest-point and path queries. Geometry is sorted into square tiles; a tile
 * is rasterised by Recast into layers, obstacles are carved out of a copy of these, and the result
 * becomes Detour tiles. Later changes only mark tiles as dirty, and Update rebuilds those. Tiles
 * are built on worker threads and installed by the calling thread. A scene build can come from a
 * cache file instead, and queries first run a build that was requested but not done yet.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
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

// Stacked floors kept at one tile place. The tile reference budget, the cache key and the removal
// loop in Install all count on this number.
constexpr int kLayersPerTile = 4;
// Size of the polygon buffer for one path. A longer way is cut off there; its last polygon is then
// not the goal, so it is reported as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// With four layers a place this leaves 4096 tile places, such as a grid of 64 by 64.
constexpr int kMaxTileRefs = 1 << 14;  // Detour's tile references have 14 bits here
constexpr unsigned kMaxWorkers = 64;
// Recast keeps span heights in 13 bits.
constexpr int kMaxHeightCells = (1 << 13) - 1;
// Marks a triangle of a collider that has left the mesh.
constexpr uint8_t kRemovedArea = 0xff;
// Bumped whenever a change to the build would give other tiles from the same input.
constexpr uint64_t kBuildVersion = 2;
// A cache file above this is not read.
constexpr uintmax_t kMaxCacheBytes = uintmax_t{256} << 20;

// Tiles are kept uncompressed: memory is cheap at our scene sizes and it keeps builds quick.
struct PlainCompressor : dtTileCacheCompressor {
    // Output is exactly as long as input, so both directions only check that the bytes fit and
    // copy them.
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
        // Area 1 gives bit 0, area 3 gives 4 and area 16 gives 0x8000. Area 0 gets no bit, so no
        // include mask can match it.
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

// A shape to be carved, already grown by the agent's size when Cylinder, Box or OrientedBox made
// it. The footprint only chooses tiles; the shape itself is marked from the other fields.
struct Obstacle {
    enum class Kind { Cylinder, Box, OrientedBox } kind = Kind::Box;
    float a[3] = {};  // cylinder base, box min, oriented box centre
    float b[3] = {};  // box max, oriented box half extents
    float rot_aux[2] = {};
    float radius = 0.f, height = 0.f;
    float min_x = 0.f, min_z = 0.f, max_x = 0.f, max_z = 0.f;  // footprint
    // The tiles that list this obstacle, kept so that removal finds them without working out the
    // range again.
    std::vector<int> tiles;
};

// What a static collider puts into the mesh now.
struct Tracked {
    // The tracking map is keyed by bare address, which a new collider may reuse; comparing this
    // reference tells the two apart.
    Ref<Collider> ref;
    // A collider is present either as a triangle range or as an obstacle. Those of the first build
    // have triangles; one that changed later may be a carve, and obstacle 0 means it is not.
    int first_tri = 0;
    int tri_count = 0;
    NavMesh::ObstacleId obstacle = 0;
    // Where the collider was when it was last put into the mesh, not where it was in the last
    // frame.
    Bounds bounds;
};

// The limit is exclusive and applies to each component; NaN and infinity fail as well.
bool FiniteVec(const Vec3& v, float limit) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) < limit &&
           std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}

// Threads a build may use: one per core of the machine it runs on.
size_t WorkerCount(size_t jobs) {
    // The core count may be reported as 0 and is then taken as 1. Three jobs on eight cores get
    // three threads; no jobs give 0.
    return std::min<size_t>({jobs, std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers)});
}

// Runs work(i, worker) for i in [0, n) on WorkerCount(n) threads; worker is the index of the
// thread, below WorkerCount(n), so that each thread can keep its own scratch memory.
template <typename F>
void ParallelFor(size_t n, F&& work) {
    size_t threads = WorkerCount(n);
    // One job, or none, runs on the calling thread without starting another.
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) work(i, size_t{0});
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&](size_t worker) {
        // Threads draw the next index from a shared counter, so one slow tile does not hold up a
        // fixed share of the others. The order in which items finish is open.
        for (size_t i = next++; i < n; i = next++) work(i, worker);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run, t);
    // The caller works too, as worker 0. The joins below have to finish before returning, because
    // the threads use `next` and `work` by reference.
    run(0);
    for (std::thread& t : pool) t.join();
}

// An upright box filled as one solid block: footprint centre, unit axes and half extents on
// the ground plane, height range, and the bounding rectangle of the footprint.
struct SolidBox {
    // First of the box's twelve triangles. Its entry in `areas` also tells whether the box is
    // still there: kRemovedArea means it has left.
    int first_tri = 0;
    // The highest area among the twelve faces, so the walkable top decides for the whole block.
    uint8_t area = 0;
    float cx = 0.f, cz = 0.f, ux = 1.f, uz = 0.f, vx = 0.f, vz = 1.f, hx = 0.f, hz = 0.f;
    float ymin = 0.f, ymax = 0.f;
    float min_x = 0.f, min_z = 0.f, max_x = 0.f, max_z = 0.f;
};

// The cells and height range a box fills in a heightfield of the given place and size.
struct BoxCells {
    bool any = false;
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1, ismin = 0, ismax = 0;
};
// Works out the cells relative to the corner of the given heightfield. Rasterising and the key for
// alike tiles both use it, so tiles with equal keys also get equal spans.
BoxCells CellsOf(const SolidBox& b, int width, int height, const float* bmin, const float* bmax, float cs, float ch) {
    BoxCells c;
    const float ics = 1.f / cs, ich = 1.f / ch;
    const float by = bmax[1] - bmin[1];
    float smin = b.ymin - bmin[1], smax = b.ymax - bmin[1];
    if (smax < 0.f || smin > by) return c;
    smin = std::max(smin, 0.f);
    smax = std::min(smax, by);
    // Rounds outward: at a cell height of 0.5, a box from 0.6 to 1.2 above the floor fills heights
    // 1 to 3. The top is at least one above the bottom, so a flat box still leaves a span.
    c.ismin = std::clamp(static_cast<int>(std::floor(smin * ich)), 0, RC_SPAN_MAX_HEIGHT);
    c.ismax = std::clamp(static_cast<int>(std::ceil(smax * ich)), c.ismin + 1, RC_SPAN_MAX_HEIGHT);
    const float fx0 = std::floor((b.min_x - bmin[0]) * ics), fx1 = std::floor((b.max_x - bmin[0]) * ics);
    const float fz0 = std::floor((b.min_z - bmin[2]) * ics), fz1 = std::floor((b.max_z - bmin[2]) * ics);
    // Tested as floats before the casts below: NaN fails the test, and huge values are never
    // turned into an int unclamped.
    if (!(fx1 >= 0.f && fz1 >= 0.f && fx0 < width && fz0 < height)) return c;
    c.x0 = static_cast<int>(std::max(fx0, 0.f));
    c.x1 = static_cast<int>(std::min(fx1, width - 1.f));
    c.z0 = static_cast<int>(std::max(fz0, 0.f));
    c.z1 = static_cast<int>(std::min(fz1, height - 1.f));
    c.any = true;
    return c;
}

bool Aligned(const SolidBox& b) {
    // The product of cosine and sine is zero at quarter turns, so boxes turned by 0, 90 or 180
    // degrees all count as aligned.
    return std::fabs(b.ux * b.uz) < 1e-6f;
}

// Adds the box's columns to the heightfield as Recast's triangle rasteriser would leave a
// closed box: every cell the footprint touches gets one span from the bottom to the top.
void RasterizeBox(rcContext& ctx, const SolidBox& b, rcHeightfield& hf, int flag_merge) {
    const BoxCells cells = CellsOf(b, hf.width, hf.height, hf.bmin, hf.bmax, hf.cs, hf.ch);
    if (!cells.any) return;
    const int x0 = cells.x0, x1 = cells.x1, z0 = cells.z0, z1 = cells.z1, ismin = cells.ismin, ismax = cells.ismax;
    // Axis-aligned footprints cover their whole bounding rectangle.
    const bool aligned = Aligned(b);
    const float half = 0.5f * hf.cs;
    // Reach along the box's own axis: half extent plus the half cell seen from that axis. For a
    // cell of 0.5, a half extent of 1 and a turn of 45 degrees this is 0.25 * 1.414 + 1, about
    // 1.35. The world axes need no test, as the loops stay inside the bounding rectangle.
    const float ru = half * (std::fabs(b.ux) + std::fabs(b.uz)) + b.hx;
    const float rv = half * (std::fabs(b.vx) + std::fabs(b.vz)) + b.hz;
    for (int z = z0; z <= z1; ++z) {
        const float dz = hf.bmin[2] + (z + 0.5f) * hf.cs - b.cz;
        for (int x = x0; x <= x1; ++x) {
            if (!aligned) {
                // The cell square and the turned rectangle overlap on both of the rectangle's axes.
                const float dx = hf.bmin[0] + (x + 0.5f) * hf.cs - b.cx;
                if (std::fabs(dx * b.ux + dz * b.uz) > ru || std::fabs(dx * b.vx + dz * b.vz) > rv) continue;
            }
            // Recast merges the span with those already in the column. Where the tops lie within
            // flag_merge of each other, the higher area number wins.
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(ismin), static_cast<unsigned short>(ismax), b.area,
                      flag_merge);
        }
    }
}

// What one build thread keeps from tile to tile: its Recast context and heightfield.
struct TileScratch {
    // Logging and timers are off. Each thread owns its context, so none is shared.
    rcContext ctx{false};
    rcHeightfield* solid = nullptr;
    std::vector<int> idx;
    std::vector<unsigned char> tri_areas;
    TileScratch() = default;
    TileScratch(const TileScratch&) = delete;
    TileScratch& operator=(const TileScratch&) = delete;
    ~TileScratch() { rcFreeHeightField(solid); }

    // An empty heightfield over the given box; one of the same size is emptied and kept with
    // its span pools, so that a thread allocates them once, not per tile.
    rcHeightfield* Heightfield(int width, int height, const float* bmin, const float* bmax, float cs, float ch) {
        // Tiles of one build have the same cell counts, so after a thread's first tile this branch
        // is the usual one.
        if (solid && solid->width == width && solid->height == height && solid->spans) {
            std::memset(solid->spans, 0, sizeof(rcSpan*) * static_cast<size_t>(width) * height);
            // Clearing the columns only forgets the spans. They are strung into a new free list
            // here, pool by pool, so that the next tile takes them again and allocates no more
            // than it lacks.
            rcSpan* freelist = nullptr;
            for (rcSpanPool* pool = solid->pools; pool; pool = pool->next)
                for (int i = RC_SPANS_PER_POOL - 1; i >= 0; --i) {
                    pool->items[i].next = freelist;
                    freelist = &pool->items[i];
                }
            solid->freelist = freelist;
            // Only the place changes from tile to tile, so the box has to be set anew even though
            // the size is the same.
            rcVcopy(solid->bmin, bmin);
            rcVcopy(solid->bmax, bmax);
            solid->cs = cs;
            solid->ch = ch;
            return solid;
        }
        rcFreeHeightField(solid);
        solid = rcAllocHeightfield();
        // A half-made heightfield is not kept; RasterizeTile sees the null pointer and reports
        // failure.
        if (solid && !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, cs, ch)) {
            rcFreeHeightField(solid);
            solid = nullptr;
        }
        return solid;
    }
};

}  // namespace

// Everything that belongs to one built mesh. The vectors with one entry per tile are indexed by x
// + y * tw, and all are sized together in BuildFrom. A null `mesh` means there is nothing to
// change or query.
struct NavMesh::Impl {
    // The build's grid, from the sanitised settings.
    NavMeshBuildSettings s;
    rcConfig cfg{};
    // Lowest corner of the geometry at build time and origin of the tile grid. The grid does not
    // grow later: what is added outside it reaches no tile.
    float orig[3] = {};
    float top = 0.f;
    // Tiles along x and along z; `th` and the y of a tile number refer to the world's z axis.
    int tw = 0, th = 0;
    // Side of a tile in world units, without its border.
    float tcs = 0.f;
    // Polygons a single tile may hold, set by the bits left over in a tile reference.
    int max_polys = 0;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    bool from_cache = false;
    // The cache file's bytes: tiles loaded from it stay in place, owned here, not by Detour.
    std::string cache_bytes;

    // The geometry of the build and of colliders added since, with each tile's triangles.
    std::vector<float> verts;
    // Three vertex numbers per triangle. Triangles are appended and marked as removed but never
    // taken out before Reset, so the numbers held in tile lists, boxes and tracked colliders stay
    // valid.
    std::vector<int> tris;
    // One entry per triangle: 0 is not walkable, 1 to 16 are areas, and kRemovedArea is a triangle
    // to skip.
    std::vector<uint8_t> areas;
    std::vector<char> tri_in_box;  // the triangle is a face of one of the solid boxes
    std::vector<SolidBox> boxes;
    // Triangles that may reach the tile or its border. Faces of solid boxes are not listed here,
    // and removed triangles stay listed until Reset.
    std::vector<std::vector<int>> tile_tris;
    std::vector<std::vector<int>> tile_boxes;
    // Each tile's layers; a tile loaded from the cache has none until it is rebuilt.
    std::vector<std::vector<Layer>> tile_layers;
    // Kept apart from the layer list because a rasterised tile can rightly have no layers.
    std::vector<char> has_layers;

    std::unordered_map<ObstacleId, Obstacle> obstacles;
    std::vector<std::vector<ObstacleId>> tile_obstacles;
    // 0 is the answer for "no obstacle", so the counter steps over it when it wraps.
    ObstacleId next_obstacle = 1;

    // 1: obstacles changed, 2: geometry changed.
    std::vector<uint8_t> tile_dirty;
    // The tiles with a nonzero tile_dirty, each listed once.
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
        // A new value tells holders of old paths that the mesh they came from is gone.
        revision = NextRevision();
        // The query goes first because it works on the mesh.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        from_cache = false;
        // Comes after the mesh is freed: tiles from the cache lie inside these bytes.
        cache_bytes.clear();
        cache_bytes.shrink_to_fit();
        verts.clear();
        tris.clear();
        areas.clear();
        tri_in_box.clear();
        boxes.clear();
        tile_tris.clear();
        tile_boxes.clear();
        tile_layers.clear();
        has_layers.clear();
        // next_obstacle is left running, so an id handed out earlier does not soon name an
        // obstacle of the next mesh.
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
        // With tiles of 12, a margin of 1.5 and a footprint from 11 to 13, the range is 9.5 to
        // 14.5 and covers tiles 0 and 1. Doubles keep large coordinates from losing the margin.
        double fx0 = std::floor((double(min_x) - margin - orig[0]) / tcs);
        double fx1 = std::floor((double(max_x) + margin - orig[0]) / tcs);
        double fy0 = std::floor((double(min_z) - margin - orig[2]) / tcs);
        double fy1 = std::floor((double(max_z) + margin - orig[2]) / tcs);
        // Written as a negated test so that NaN also returns false, and done before the casts so
        // that only values clamped to the grid become ints.
        if (!(fx1 >= 0 && fy1 >= 0 && fx0 < tw && fy0 < th)) return false;
        x0 = static_cast<int>(std::max(fx0, 0.0));
        y0 = static_cast<int>(std::max(fy0, 0.0));
        x1 = static_cast<int>(std::min(fx1, double(tw - 1)));
        y1 = static_cast<int>(std::min(fy1, double(th - 1)));
        return true;
    }

    void MarkDirty(int tile, uint8_t what) {
        // The list gets the tile on its first mark only. The stronger reason is kept, since
        // rasterising also carves anew, while carving alone would miss changed geometry.
        if (tile_dirty[tile] == 0) dirty.push_back(tile);
        tile_dirty[tile] = std::max(tile_dirty[tile], what);
    }

    // Triangle t's tiles: those whose area and border hold a part of it.
    template <typename F>
    void ForTriangleTiles(int t, F&& f) const {
        const float* a = &verts[tris[t * 3] * 3];
        const float* b = &verts[tris[t * 3 + 1] * 3];
        const float* c = &verts[tris[t * 3 + 2] * 3];
        // Uses the triangle's bounding rectangle, so a long diagonal triangle is also listed in
        // tiles it does not touch. That costs time but changes nothing, as the rasteriser clips it
        // there.
        float min_x = std::min({a[0], b[0], c[0]}), max_x = std::max({a[0], b[0], c[0]});
        float min_z = std::min({a[2], b[2], c[2]}), max_z = std::max({a[2], b[2], c[2]});
        int x0, y0, x1, y1;
        // The margin is the tile border: a tile has to know the geometry just outside it to keep
        // the agent's distance from it.
        if (!TileRange(min_x, min_z, max_x, max_z, cfg.borderSize * cfg.cs, x0, y0, x1, y1)) return;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) f(x + y * tw);
    }

    // Takes the boxes whose triangles are what they say (the rest stay triangles); the
    // triangles were added from tri_base on.
    void AddBoxes(const std::vector<NavBox>& given, int tri_base) {
        tri_in_box.resize(tris.size() / 3, 0);
        const int tri_count = static_cast<int>(tris.size() / 3);
        for (const NavBox& nb : given) {
            // The index counts from tri_base, and twelve whole triangles must follow. Subtracting
            // on the right avoids an overflow from a huge index.
            if (nb.first_triangle < 0 || nb.first_triangle > tri_count - tri_base - 12) continue;
            const int first = tri_base + nb.first_triangle;
            if (!FiniteVec(nb.center, 1e6f) || !FiniteVec(nb.half_extents, 1e5f) || !std::isfinite(nb.y_radians))
                continue;
            SolidBox b;
            b.first_tri = first;
            b.cx = nb.center.x;
            b.cz = nb.center.z;
            // Unit axes on the ground as (x, z) pairs. A quarter turn gives u = (0, -1) and v =
            // (1, 0), the same sense of rotation as the atan2 that AppendCollider takes the angle
            // from.
            b.ux = std::cos(nb.y_radians);
            b.uz = -std::sin(nb.y_radians);
            b.vx = -b.uz;
            b.vz = b.ux;
            b.hx = std::fabs(nb.half_extents.x);
            b.hz = std::fabs(nb.half_extents.z);
            b.ymin = nb.center.y - std::fabs(nb.half_extents.y);
            b.ymax = nb.center.y + std::fabs(nb.half_extents.y);
            // Half size of the turned footprint's bounding rectangle: half extents 2 and 1 at 45
            // degrees give 0.707 * 2 + 0.707 * 1, about 2.12 each way.
            const float ex = std::fabs(b.ux) * b.hx + std::fabs(b.vx) * b.hz;
            const float ez = std::fabs(b.uz) * b.hx + std::fabs(b.vz) * b.hz;
            b.min_x = b.cx - ex;
            b.max_x = b.cx + ex;
            b.min_z = b.cz - ez;
            b.max_z = b.cz + ez;
            // Its faces must span exactly its bounds, and none may already belong to another box.
            const float tol = 1e-3f * (1.f + std::max({ex, ez, b.ymax - b.ymin}));
            float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
            bool fits = true;
            for (int t = first; t < first + 12 && fits; ++t) {
                fits = !tri_in_box[t] && areas[t] != kRemovedArea;
                // Side faces of a walkable box have area 0 because they are steep, so the maximum
                // picks the top's area.
                b.area = std::max(b.area, areas[t]);
                for (int k = 0; k < 3; ++k) {
                    const float* v = &verts[tris[t * 3 + k] * 3];
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = std::min(lo[a], v[a]);
                        hi[a] = std::max(hi[a], v[a]);
                    }
                }
            }
            const float want_lo[3] = {b.min_x, b.ymin, b.min_z}, want_hi[3] = {b.max_x, b.ymax, b.max_z};
            for (int a = 0; a < 3 && fits; ++a)
                fits = std::fabs(lo[a] - want_lo[a]) <= tol && std::fabs(hi[a] - want_hi[a]) <= tol;
            // A box that does not match is no error: its triangles stay unclaimed and are
            // rasterised one by one.
            if (!fits) continue;
            // Claims the faces so that Bin leaves them out; the box would otherwise be rasterised
            // twice.
            for (int t = first; t < first + 12; ++t) tri_in_box[t] = 1;
            boxes.push_back(b);
        }
    }

    // Puts the triangles from first_tri and the boxes from first_box into the tiles they
    // reach, and marks those tiles for rasterising when mark is set.
    void Bin(int first_tri, int first_box, bool mark) {
        // Starting at first_tri and first_box lets a later addition be binned without listing the
        // older ones again. A full build passes 0 for both and no marks, since it makes its own
        // list of tiles.
        int count = static_cast<int>(tris.size() / 3);
        tri_in_box.resize(count, 0);
        for (int t = first_tri; t < count; ++t) {
            if (areas[t] == kRemovedArea || tri_in_box[t]) continue;
            ForTriangleTiles(t, [&](int tile) {
                tile_tris[tile].push_back(t);
                if (mark) MarkDirty(tile, 2);
            });
        }
        for (int i = first_box; i < static_cast<int>(boxes.size()); ++i) {
            const SolidBox& b = boxes[i];
            int x0, y0, x1, y1;
            if (!TileRange(b.min_x, b.min_z, b.max_x, b.max_z, cfg.borderSize * cfg.cs, x0, y0, x1, y1)) continue;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    tile_boxes[x + y * tw].push_back(i);
                    if (mark) MarkDirty(x + y * tw, 2);
                }
        }
    }

    bool TileEmpty(int tile) const { return tile_tris[tile].empty() && tile_boxes[tile].empty(); }

    // The build settings with the box of the tile's heightfield: the tile and its border.
    rcConfig TileConfig(int tile) const {
        // Tiles are numbered row by row: in a grid three wide, tile 7 is tx 1, ty 2.
        const int tx = tile % tw, ty = tile / tw;
        rcConfig tc = cfg;
        const float cs = cfg.cs;
        // The heightfield reaches past the tile by the border, so erosion at the tile's edge sees
        // the neighbours' geometry and both sides of a seam agree. The layers later drop this
        // border.
        tc.bmin[0] = orig[0] + tx * tcs - cfg.borderSize * cs;
        tc.bmin[1] = orig[1];
        tc.bmin[2] = orig[2] + ty * tcs - cfg.borderSize * cs;
        tc.bmax[0] = orig[0] + (tx + 1) * tcs + cfg.borderSize * cs;
        tc.bmax[1] = top;
        tc.bmax[2] = orig[2] + (ty + 1) * tcs + cfg.borderSize * cs;
        return tc;
    }

    // A tile holding nothing but axis-aligned boxes is described by the cells they fill in
    // it: two tiles with the same description rasterise to the same layers, but for their
    // place. False when the tile holds anything else.
    bool BoxOnlyKey(int tile, std::string& key) const {
        key.clear();
        for (int t : tile_tris[tile])
            if (areas[t] != kRemovedArea) return false;
        const rcConfig tc = TileConfig(tile);
        for (int i : tile_boxes[tile]) {
            const SolidBox& b = boxes[i];
            if (areas[b.first_tri] == kRemovedArea) continue;
            if (!Aligned(b)) return false;
            // Cells count from the tile's own corner, so two tiles in the middle of one large
            // floor give the same numbers.
            const BoxCells c = CellsOf(b, tc.width, tc.height, tc.bmin, tc.bmax, cfg.cs, cfg.ch);
            if (!c.any) continue;
            const int words[] = {c.x0, c.x1, c.z0, c.z1, c.ismin, c.ismax, b.area};
            // The order of the boxes is part of the key. The same boxes in another order only cost
            // one more rasterising, not a wrong result.
            key.append(reinterpret_cast<const char*>(words), sizeof words);
        }
        // An empty key says nothing about the tile, so it is not shared.
        return !key.empty();
    }

    // The layers of a tile rasterised alike, moved to this tile's place as Recast would have
    // placed them.
    void MoveLayers(int tile, std::vector<Layer>& layers) const {
        const rcConfig tc = TileConfig(tile);
        const float border = cfg.borderSize * cfg.cs;
        for (Layer& blob : layers) {
            if (blob.size() < sizeof(dtTileCacheLayerHeader)) continue;
            dtTileCacheLayerHeader h;
            // The header is copied out and back because the layer is a plain run of bytes. Only
            // the place on the ground changes: all tiles share the same floor and top, so the
            // heights stay right.
            std::memcpy(&h, blob.data(), sizeof h);
            h.tx = tile % tw;
            h.ty = tile / tw;
            // The layer's box is the tile without its border, while TileConfig gives the box with
            // it.
            h.bmin[0] = tc.bmin[0] + border;
            h.bmin[2] = tc.bmin[2] + border;
            h.bmax[0] = tc.bmax[0] - border;
            h.bmax[2] = tc.bmax[2] - border;
            std::memcpy(blob.data(), &h, sizeof h);
        }
    }

    // Rasterises the tile's triangles and boxes into its layers. Safe to run for several tiles
    // at once, each with its own scratch.
    bool RasterizeTile(int tile, std::vector<Layer>& out, TileScratch& scratch) const {
        out.clear();
        const int tx = tile % tw, ty = tile / tw;
        std::vector<int>& idx = scratch.idx;
        std::vector<unsigned char>& tri_areas = scratch.tri_areas;
        idx.clear();
        tri_areas.clear();
        for (int t : tile_tris[tile]) {
            if (areas[t] == kRemovedArea) continue;
            idx.insert(idx.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
            tri_areas.push_back(areas[t]);
        }
        bool any_box = false;
        for (int i : tile_boxes[tile]) any_box |= areas[boxes[i].first_tri] != kRemovedArea;
        // Everything here has left: success with no layers, which makes the tile empty.
        if (tri_areas.empty() && !any_box) return true;
        const rcConfig tc = TileConfig(tile);
        const float cs = cfg.cs, ch = cfg.ch;

        rcContext& ctx = scratch.ctx;
        PlainCompressor comp;
        rcHeightfield* solid = scratch.Heightfield(tc.width, tc.height, tc.bmin, tc.bmax, cs, ch);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
        bool ok = solid && chf && lset &&
                  (tri_areas.empty() ||
                   rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), idx.data(),
                                        tri_areas.data(), static_cast<int>(tri_areas.size()), *solid,
                                        tc.walkableClimb));
        // Boxes join the triangles in the same heightfield before the filters run, so both kinds
        // of geometry limit each other's headroom and ledges.
        if (ok)
            for (int i : tile_boxes[tile])
                if (areas[boxes[i].first_tri] != kRemovedArea) RasterizeBox(ctx, boxes[i], *solid, tc.walkableClimb);
        if (ok) {
            // The order matters: low steps within the climb height become walkable first, then
            // spans beside a drop are ruled out, then those without headroom for the agent.
            rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);
            // Eroding by the agent's radius makes a point of the mesh a place for the agent's
            // centre, so path queries need not know the radius.
            ok = rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf) &&
                 rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf) &&
                 rcBuildHeightfieldLayers(&ctx, *chf, tc.borderSize, tc.walkableHeight, *lset);
        }
        if (ok) {
            // Floors beyond the fourth are left out of the mesh. The index i is also the layer
            // number Detour files the tile under.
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
                // Fits a byte because the build limits a tile with its border to 255 cells a side.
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
                // Detour's buffer is copied into a vector that owns its bytes, then given back to
                // the allocator it came from.
                out.emplace_back(data, data + size);
                dtFree(data);
            }
        }
        rcFreeHeightfieldLayerSet(lset);
        rcFreeCompactHeightfield(chf);
        return ok;
    }

    // Turns the tile's layers, with its obstacles carved, into Detour tiles. Safe to run for
    // several tiles at once.
    void BuildNavTiles(int tile, std::vector<Layer>& layers, std::vector<NavTileData>& out) const {
        // The allocator and compressor are local, so tiles built at the same time share neither.
        dtTileCacheAlloc alloc;
        PlainCompressor comp;
        const int climb = static_cast<int>(s.agent_climb / cfg.ch);
        for (Layer& blob : layers) {
            dtTileCacheLayer* layer = nullptr;
            // Decoding makes a fresh copy, and obstacles are marked in that copy. The stored layer
            // stays uncarved, so removing an obstacle brings the ground back without rasterising.
            if (dtStatusFailed(dtDecompressTileCacheLayer(&alloc, &comp, blob.data(), static_cast<int>(blob.size()),
                                                          &layer)))
                continue;
            const dtTileCacheLayerHeader& h = *layer->header;
            // Marking with area 0 takes the cells out of the walkable ground. The maps are only
            // read here, which lets several threads do this together.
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
            // Each step needs the one before: regions, then their outlines, then polygons. The
            // first failure ends the chain and the layer yields no tile.
            bool ok = dtStatusSucceed(dtBuildTileCacheRegions(&alloc, *layer, climb)) &&
                      (cset = dtAllocTileCacheContourSet(&alloc)) != nullptr &&
                      dtStatusSucceed(dtBuildTileCacheContours(&alloc, *layer, climb, cfg.maxSimplificationError, *cset)) &&
                      (pmesh = dtAllocTileCachePolyMesh(&alloc)) != nullptr &&
                      dtStatusSucceed(dtBuildTileCachePolyMesh(&alloc, *cset, *pmesh));
            // A layer that is carved away completely has no polygons and gives no tile; that is a
            // normal result.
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
                // Without this tree a search for nearby polygons looks through the tile's polygons
                // one after another.
                params.buildBvTree = false;
                rcVcopy(params.bmin, h.bmin);
                rcVcopy(params.bmax, h.bmax);
                NavTileData d;
                d.layer = h.tlayer;
                // A tile with more polygons than a reference can number is left out rather than
                // handed to Detour.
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
        // The old layers go first, since a place that is still taken would refuse its new tile.
        // This also empties a place whose new data is empty.
        for (int l = 0; l < kLayersPerTile; ++l)
            if (dtTileRef ref = mesh->getTileRefAt(tx, ty, l)) mesh->removeTile(ref, nullptr, nullptr);
        // With DT_TILE_FREE_DATA Detour owns the data once the tile is added. When it refuses the
        // tile, the data is still ours to free.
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
        // One slot per listed tile, so workers write their results without a lock.
        std::vector<Out> outs(tiles.size());
        // Tiles that rasterise alike (open ground) are rasterised once; the others copy.
        std::vector<size_t> first(tiles.size()), own, copies;
        std::unordered_map<std::string, size_t> kinds;
        std::string key;
        for (size_t i = 0; i < tiles.size(); ++i) {
            first[i] = i;
            // try_emplace keeps the first tile of each kind. If tiles 0 and 2 of the list are
            // alike, `first` is 0, 1, 0: tiles 0 and 1 are rasterised and tile 2 copies from 0.
            if (rasterize[i] && BoxOnlyKey(tiles[i], key)) first[i] = kinds.try_emplace(key, i).first->second;
            (first[i] == i ? own : copies).push_back(i);
        }
        // Uses the same count as the ParallelFor below, so each worker index has its own scratch.
        std::vector<TileScratch> scratch(WorkerCount(own.size()));
        ParallelFor(own.size(), [&](size_t k, size_t worker) {
            const size_t i = own[k];
            int tile = tiles[i];
            if (rasterize[i]) {
                RasterizeTile(tile, outs[i].layers, scratch[worker]);
                BuildNavTiles(tile, outs[i].layers, outs[i].nav);
            } else {
                // Only this worker touches this tile's layers.
                BuildNavTiles(tile, const_cast<std::vector<Layer>&>(tile_layers[tile]), outs[i].nav);
            }
        });
        // A second round, because the layers copied here are complete only after the first one has
        // joined.
        ParallelFor(copies.size(), [&](size_t k, size_t) {
            const size_t i = copies[k];
            outs[i].layers = outs[first[i]].layers;
            MoveLayers(tiles[i], outs[i].layers);
            // Only rasterising is shared. Carving uses the tile's own obstacles, so it is done for
            // each copy.
            BuildNavTiles(tiles[i], outs[i].layers, outs[i].nav);
        });
        // Back on the calling thread: the Detour mesh is changed by one thread, in list order
        // however the workers finished. The layers can be moved out now, as the copies have been
        // made.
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
        // Takes the list over, so it is empty for the marks that come next.
        tiles.swap(dirty);
        // Sorting makes the order of installing independent of the order in which changes came in.
        std::sort(tiles.begin(), tiles.end());
        std::vector<char> rasterize(tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            // A changed obstacle alone needs only a new carve from stored layers. A tile from the
            // cache, or one that was empty, has none yet and is rasterised at its first change.
            rasterize[i] = tile_dirty[tiles[i]] == 2 || !has_layers[tiles[i]];
            tile_dirty[tiles[i]] = 0;
        }
        BuildTiles(tiles, rasterize);
        return true;
    }

    ObstacleId AddObstacle(Obstacle ob) {
        if (!mesh) return 0;
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        // An obstacle outside the grid gets an empty range: it touches no tile, but still has an
        // id that can be removed.
        if (!TileRange(ob.min_x, ob.min_z, ob.max_x, ob.max_z, cfg.cs, x0, y0, x1, y1)) x1 = x0 - 1, y1 = y0 - 1;
        ObstacleId id = next_obstacle++;
        if (next_obstacle == 0) next_obstacle = 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int tile = x + y * tw;
                ob.tiles.push_back(tile);
                tile_obstacles[tile].push_back(id);
                // Nothing is carved yet; the tile changes at the next RebuildDirty.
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
            // AddObstacle put the id into each of these lists once, so the search finds it.
            list.erase(std::find(list.begin(), list.end(), id));
            MarkDirty(tile, 1);
        }
        obstacles.erase(it);
        return true;
    }

    Obstacle Cylinder(const Vec3& base, float radius, float height) const {
        Obstacle ob;
        ob.kind = Obstacle::Kind::Cylinder;
        // Grown by the agent's radius because the mesh describes where the agent's centre may be.
        float r = radius + s.agent_radius;
        ob.a[0] = base.x;
        // Lowered by the climb height so that the floor under it is carved too, and made taller by
        // as much so that the top stays. A base at 0, height 2 and climb 0.4 give a range from
        // -0.4 to 2.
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
        // Same growth as for a cylinder, on the four sides: x from 1 to 3 with a radius of 0.5
        // becomes 0.5 to 3.5. The bottom goes down by the climb height and the top stays.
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
        // Half the climb goes to the centre and half to the extent, which lowers the bottom and
        // leaves the top: centre 1, half height 1 and climb 0.4 give 0.8 and 1.2, so -0.4 to 2.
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
        // About half the diagonal of a square on the longer side, so the footprint needs no angle:
        // a half extent of 3 gives 4.23.
        float reach = 1.41f * std::max(ob.b[0], ob.b[2]);
        ob.min_x = center.x - reach;
        ob.max_x = center.x + reach;
        ob.min_z = center.z - reach;
        ob.max_z = center.z + reach;
        return ob;
    }

    // The carve of an upright box, sphere or capsule; false for shapes that are rasterised.
    bool ObstacleFor(const Collider& c, Obstacle& out) const {
        // A carve can only take ground away. A walkable collider must offer its top to walk on, so
        // it has to be rasterised.
        if (c.walkable) return false;
        const Transform& t = c.GetTransform();
        Quat rot = t.Rotation();
        Vec3 scale = glm::abs(t.LossyScale());
        Vec3 center = c.WorldCenter();
        if (!FiniteVec(center, 1e6f)) return false;
        if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
            Vec3 up = rot * Vec3(0, 1, 0);
            // Allows a tilt of about 0.8 degrees, and a box turned upside down. Beyond that an
            // upright carve would not match the shape.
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
            // A sphere is carved as the upright cylinder around it: radius 1 with its centre at
            // height 3 gives a base at 2 and a height of 2.
            out = Cylinder(center - Vec3(0, r, 0), r, 2.f * r);
            return true;
        }
        if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
            Vec3 axis(0.f);
            axis[static_cast<int>(capsule->direction)] = 1.f;
            if (std::fabs((rot * axis).y) < 0.9999f) return false;
            // The height is at least the two end caps, so a short capsule is treated as a sphere.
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
    // The query is created last in BuildFrom, so it exists only after a build that went through.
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
    // Changes at once, before the new mesh exists, so users of the old one notice early. The build
    // itself waits for the next query or the end of the frame; of several requests before then,
    // only the last one's settings are built.
    impl_->revision = Impl::NextRevision();
    settings_ = settings;
    build_pending_ = true;
}

void NavMesh::EnsureBuilt() {
    if (!build_pending_) return;
    // Cleared before building, so a build that fails is not tried again each frame.
    build_pending_ = false;
    Build(settings_);
}

void NavMesh::FrameEnd() {
    // The requested build comes first, so that changes to obstacles and colliders are applied to
    // the new mesh and not to the one it replaces.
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
    // The walk goes up to the root, so one NavMeshObstacle with carving off takes out the
    // colliders of its whole subtree.
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        std::vector<NavMeshObstacle*> marks;
        t->GetSceneObject().GetComponents<NavMeshObstacle>(marks);
        for (NavMeshObstacle* m : marks)
            if (!m->Carves()) return false;
    }
    return true;
}

// Counts triangles, not indices. The range holds for the collected geometry and also for the built
// mesh, which copies the triangles in the same order.
struct ColliderRange {
    Collider* collider;
    int first_tri;
    int tri_count;
};

// Appends the collider's triangles with their areas: walkable ones where the slope allows.
// An upright box is also given as a box, which the build fills solid.
void AppendCollider(NavGeometry& g, const Collider& c, float min_up) {
    size_t first = g.indices.size();
    c.AppendTriangles(g.vertices, g.indices);
    // 36 indices are the twelve triangles of a full box; with another count the collider is left
    // to its triangles.
    if (auto* box = dynamic_cast<const BoxCollider*>(&c); box && g.indices.size() - first == 36) {
        const Transform& t = c.GetTransform();
        Quat rot = t.Rotation();
        if (std::fabs((rot * Vec3(0, 1, 0)).y) >= 0.9999f) {
            Vec3 ax = rot * Vec3(1, 0, 0);
            NavBox nb;
            // Counted from the start of this geometry; AddBoxes adds the offset when the geometry
            // is appended to an existing mesh.
            nb.first_triangle = static_cast<int>(first / 3);
            nb.center = c.WorldCenter();
            nb.half_extents = glm::abs(box->size) * glm::abs(t.LossyScale()) * 0.5f;
            nb.y_radians = std::atan2(-ax.z, ax.x);
            g.boxes.push_back(nb);
        }
    }
    // Area 0 is taken for "not walkable", so nav_area 0 to 15 is stored as 1 to 16. Numbers
    // outside are clamped: 20 becomes 16.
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
    // The least upward part of a unit normal that still counts as walkable. A 45 degree limit
    // gives about 0.71: a 30 degree slope has 0.87 and passes, a 60 degree one has 0.5 and fails.
    return std::cos(std::clamp(s.agent_slope, 0.f, 90.f) * Math::kDeg2Rad);
}

NavGeometry Collect(Scene& scene, const NavMeshBuildSettings& settings, std::vector<ColliderRange>* ranges) {
    NavGeometry g;
    float min_up = MinUp(settings);
    // Without a physics world only the mesh sources contribute.
    if (PhysicsWorld* physics = scene.FindSystem<PhysicsWorld>()) {
        for (Collider* c : physics->Colliders()) {
            if (!TakesPart(*c)) continue;
            int first = static_cast<int>(g.indices.size() / 3);
            AppendCollider(g, *c, min_up);
            if (ranges) ranges->push_back({c, first, static_cast<int>(g.indices.size() / 3) - first});
        }
    }
    // Sources are read at build time and have no range, so moving one later does not change the
    // mesh; only colliders are followed.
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
            // One area per triangle, as with colliders; BuildFrom refuses geometry with fewer
            // areas than triangles.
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
    // A name with a path separator, a space or other special characters, or one over 64
    // characters, is not used as a file name. "Level_1" gives "Level_1.navcache"; the others get
    // sixteen hex digits.
    bool plain = !scene.empty() && scene.size() <= 64 &&
                 std::all_of(scene.begin(), scene.end(), [](char ch) {
                     // The cast is needed because isalnum is undefined for negative values, which
                     // a plain char can have.
                     return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
                 });
    if (plain) return scene + ".navcache";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx.navcache",
                  static_cast<unsigned long long>(NavMeshCache::Hash(scene.data(), scene.size())));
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
    // The build has rasterised all of these, so they start with a triangle range and no obstacle.
    // One that would be carved after a move turns into a carve then.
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
        // Throws away what was recorded up to here, since the build already contains it.
        physics->TakeColliderChanges();
        m.track_colliders = true;
    }
    return true;
}

bool NavMesh::Build(const NavMeshBuildSettings& settings, const NavGeometry& geo) {
    // Geometry given by the caller belongs to no collider: nothing is followed afterwards, and the
    // cache is neither read nor written.
    return BuildFrom(settings, geo, false);
}

bool NavMesh::BuildFrom(const NavMeshBuildSettings& settings, const NavGeometry& geo, bool from_scene) {
    settings_ = settings;
    // Recording is stopped before Reset clears the flag that tells it was on. A successful scene
    // build starts it again.
    if (impl_->track_colliders)
        if (PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>()) physics->RecordColliderChanges(false);
    // The old mesh is gone from here on, so a false return leaves the scene without one.
    impl_->Reset();
    Impl& m = *impl_;
    // Content may give any numbers; keep them inside what Recast can build.
    NavMeshBuildSettings s = settings;
    // Needed before the clamps, because NaN passes through std::clamp unchanged.
    auto finite_or = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    s.agent_radius = std::clamp(finite_or(s.agent_radius, 0.5f), 0.f, 10.f);
    s.cell_height = std::clamp(finite_or(s.cell_height, 0.2f), 0.02f, 10.f);
    // At least three cells high: with a cell height of 0.2 an agent is no lower than 0.6.
    s.agent_height = std::clamp(finite_or(s.agent_height, 2.f), s.cell_height * 3.f, 1000.f);
    s.agent_climb = std::clamp(finite_or(s.agent_climb, 0.4f), 0.f, 1000.f);
    s.agent_slope = std::clamp(finite_or(s.agent_slope, 45.f), 0.f, 89.f);
    // A tile and its border must fit a layer of at most 255 cells a side.
    s.cell_size = std::clamp(finite_or(s.cell_size, 0.25f), std::max(0.05f, s.agent_radius / 50.f), 100.f);
    // settings_ keeps the numbers as asked for; the build and later carves use these adjusted
    // ones.
    m.s = s;

    size_t tri_count = geo.indices.size() / 3;
    if (tri_count == 0 || geo.areas.size() < tri_count) return false;
    // One bad index refuses the whole build, since it says the data does not belong together.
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
        // Such a triangle keeps its place, so the triangle numbers of ranges and boxes still
        // match, but it is marked as removed and does not stretch the bounds.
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
    // Agent radius in cells plus three: 0.5 at a cell size of 0.25 gives 5, which leaves 245 cells
    // for the tile itself. The lower limit on cell_size above keeps the radius near 50 cells at
    // most, so max_tile stays well above 16.
    const int border = static_cast<int>(std::ceil(s.agent_radius / cs)) + 3;
    const int max_tile = 255 - 2 * border;
    int tile_size = std::clamp(s.tile_size, 16, max_tile);

    // Sizes in 64 bits: content can make any extent.
    double cells_x = std::ceil((double(bounds.max.x) - bounds.min.x) / cs);
    double cells_z = std::ceil((double(bounds.max.z) - bounds.min.z) / cs);
    // Includes the agent's height above the highest point, so that there is room to stand on top.
    double cells_y = (double(bounds.max.y) + s.agent_height - bounds.min.y) / ch;
    // Negated so that NaN is refused too. At a cell height of 0.2 the limit is about 1638 m.
    if (!(cells_y <= kMaxHeightCells)) {
        Log::Error(SceneLabel(GetScene()) + ": the geometry is " + std::to_string(bounds.max.y - bounds.min.y) +
                   " m high, more than " + std::to_string(static_cast<int>(kMaxHeightCells * ch)) +
                   " m at cell_height " + std::to_string(ch) + "; the scene has no navigation mesh");
        return false;
    }
    // Counts tile references, layers included: 1000 by 1000 cells in tiles of 64 need 16 * 16 * 4
    // = 1024. The loop below doubles the tile size up to max_tile, for example 64, 128, 245.
    auto tile_count = [&](int size) -> double {
        return std::ceil(std::max(cells_x, 1.0) / size) * std::ceil(std::max(cells_z, 1.0) / size) * kLayersPerTile;
    };
    // Tile references have 14 bits: large scenes get larger tiles.
    while (tile_count(tile_size) > kMaxTileRefs && tile_size < max_tile) tile_size = std::min(max_tile, tile_size * 2);
    // Even the largest tile was not enough. With tiles of 245 cells the grid may be 64 by 64,
    // which is 15680 cells a side.
    if (!(tile_count(tile_size) <= kMaxTileRefs)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f x %.0f", cells_x, cells_z);
        Log::Error(SceneLabel(GetScene()) + ": " + buf +
                   " cells are too many; raise cell_size (the scene has no navigation mesh)");
        return false;
    }
    // Flat or tiny geometry still gets one tile, because the cell count is taken as at least 1.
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
    // Rounded against the agent: a height of 1.9 at 0.2 needs 10 cells, a climb of 0.5 at 0.2
    // counts as 2, and a radius of 0.6 at 0.25 as 3. The mesh then claims no place the agent
    // cannot use.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cs);
    // Measured in cells, so dividing by the cell size keeps the allowed deviation of outlines at
    // 0.325 m for any cell size.
    cfg.maxSimplificationError = 0.325f / cs;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = tile_size;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    const int tiles = m.TileCount();
    // Tile and polygon numbers share 22 bits of a reference. 100 tiles need 400 layers, so 512
    // slots and 9 bits, which leaves 13 bits or 8192 polygons per tile; with 14 tile bits only 256
    // are left.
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
    // Indices after the last whole triangle are dropped.
    m.tris.assign(geo.indices.begin(), geo.indices.begin() + tri_count * 3);
    m.areas = std::move(areas);
    // The lists per tile must have their size before Bin fills them.
    m.tile_tris.assign(tiles, {});
    m.tile_boxes.assign(tiles, {});
    m.tile_layers.assign(tiles, {});
    m.has_layers.assign(tiles, 0);
    m.tile_obstacles.assign(tiles, {});
    m.tile_dirty.assign(tiles, 0);
    // Boxes come first, so that Bin knows which triangles they have claimed.
    m.AddBoxes(geo.boxes, 0);
    m.Bin(0, 0, false);

    // The cache is keyed by everything the tiles are made from.
    NavMeshCacheKey key;
    std::filesystem::path cache_file;
    if (from_scene && !cache_folder_.empty()) {
        // Each hash is fed into the next, so a change in one of the parts changes the final key
        // and the old file no longer fits.
        const uint64_t version[] = {kBuildVersion, static_cast<uint64_t>(DT_NAVMESH_VERSION),
                                    static_cast<uint64_t>(DT_TILECACHE_VERSION)};
        uint64_t h = NavMeshCache::Hash(version, sizeof version);
        const float fs[] = {s.agent_radius, s.agent_height, s.agent_climb, s.agent_slope, cs, ch, m.orig[0],
                            m.orig[1], m.orig[2], m.top};
        h = NavMeshCache::Hash(fs, sizeof fs, h);
        const int is[] = {tile_size, m.tw, m.th};
        h = NavMeshCache::Hash(is, sizeof is, h);
        h = NavMeshCache::Hash(m.verts.data(), m.verts.size() * sizeof(float), h);
        h = NavMeshCache::Hash(m.tris.data(), m.tris.size() * sizeof(int), h);
        h = NavMeshCache::Hash(m.areas.data(), m.areas.size(), h);
        std::vector<float> box_words;
        box_words.reserve(m.boxes.size() * 9);
        // The boxes are hashed besides their triangles, because the same triangles without the box
        // would be rasterised as a shell, not as a solid block.
        for (const SolidBox& b : m.boxes)
            box_words.insert(box_words.end(), {static_cast<float>(b.first_tri), b.cx, b.cz, b.ux, b.uz, b.hx, b.hz,
                                               b.ymin, b.ymax});
        h = NavMeshCache::Hash(box_words.data(), box_words.size() * sizeof(float), h);
        key = {h, m.tw, m.th, kLayersPerTile, m.max_polys};
        cache_file = cache_folder_ / CacheFileName(GetScene().Name());
    }

    bool loaded = false;
    std::error_code size_ec;
    // A file that is not there is no error and gives no message; the tiles are then built below.
    if (!cache_file.empty() && std::filesystem::is_regular_file(cache_file, size_ec)) {
        const uintmax_t size = std::filesystem::file_size(cache_file, size_ec);
        std::string& bytes = m.cache_bytes;
        std::vector<NavMeshCacheTile> cached;
        std::string error;
        if (size_ec || size > kMaxCacheBytes) {
            error = "larger than " + std::to_string(kMaxCacheBytes >> 20) + " MiB";
        } else if (!Platform::ReadFile(cache_file, bytes)) {
            error = "unreadable";
        } else if (NavMeshCache::Decode(bytes, key, cached, error)) {
            loaded = true;
            for (const NavMeshCacheTile& t : cached) {
                // Detour links the tile in place; the bytes outlive the mesh's use of them.
                unsigned char* data = reinterpret_cast<unsigned char*>(bytes.data()) +
                                      (t.data - reinterpret_cast<const unsigned char*>(bytes.data()));
                // The flags are 0, so Detour does not free this memory: it belongs to cache_bytes.
                if (dtStatusFailed(m.mesh->addTile(data, static_cast<int>(t.size), 0, 0, nullptr))) {
                    error = "Detour refused a tile";
                    loaded = false;
                    break;
                }
            }
        }
        if (!loaded && Log::Verbose()) Log::Info(cache_file.string() + ":0: navigation cache not used: " + error);
        // Some tiles may already have been added when a later one failed, so the whole mesh is
        // made anew rather than mixed with built tiles. It goes before the bytes its tiles lie in.
        if (!loaded) {
            // Start again from an empty mesh.
            dtFreeNavMesh(m.mesh);
            m.cache_bytes.clear();
            m.mesh = dtAllocNavMesh();
            if (!m.mesh || dtStatusFailed(m.mesh->init(&nmp))) {
                m.Reset();
                return false;
            }
        }
    }
    if (!loaded) {
        // Tiles that no geometry reaches are left without data. Their has_layers stays 0, so a
        // later change there rasterises them.
        std::vector<int> work;
        for (int t = 0; t < tiles; ++t)
            if (!m.TileEmpty(t)) work.push_back(t);
        m.BuildTiles(work, std::vector<char>(work.size(), 1));
        if (!cache_file.empty()) {
            std::vector<NavMeshCacheTile> out;
            const dtNavMesh* mesh = m.mesh;
            for (int i = 0; i < mesh->getMaxTiles(); ++i) {
                const dtMeshTile* tile = mesh->getTile(i);
                // Slots without a header hold no tile.
                if (!tile || !tile->header || !tile->dataSize) continue;
                NavMeshCacheTile t;
                t.x = tile->header->x;
                t.y = tile->header->y;
                t.layer = tile->header->layer;
                t.data = tile->data;
                t.size = static_cast<size_t>(tile->dataSize);
                out.push_back(t);
            }
            std::error_code ec;
            // A folder that cannot be made shows up as a failed write just below. A cache that
            // cannot be written does not fail the build.
            std::filesystem::create_directories(cache_folder_, ec);
            std::string error;
            if (!Platform::WriteFileAtomic(cache_file, NavMeshCache::Encode(key, out), &error) && Log::Verbose())
                Log::Info(cache_file.string() + ":0: navigation cache not written: " + error);
        }
    }
    m.from_cache = loaded;

    m.query = dtAllocNavMeshQuery();
    // 2048 search nodes limit how far one path search can spread. When they run out, Detour gives
    // the way to the nearest point it reached, which is reported as partial.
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
    // Taking the list empties the record, so each change is dealt with in one call.
    std::vector<ColliderChange> changes = physics->TakeColliderChanges();
    if (changes.empty()) return;
    // A carve that moved less than this is left where it is (a tree shaking from a hit).
    const float tolerance = std::max(m.s.cell_size, 0.25f);
    const float min_up = MinUp(m.s);
    std::unordered_set<const Collider*> seen;
    for (const ColliderChange& change : changes) {
        // A collider that changed several times is handled once, by the state it has now.
        if (!seen.insert(change.collider).second) continue;
        // The address in the change serves only as a key; the collider is reached through its
        // reference, which gives null when it is gone.
        Collider* c = change.ref.Get();
        bool takes_part = c && TakesPart(*c);
        auto it = m.tracked.find(change.collider);
        if (it != m.tracked.end() && c && it->second.ref.Get() == c && takes_part) {
            // Compared with the place last put into the mesh, so small moves add up: at a
            // tolerance of 0.25, steps of 0.1 are taken over at the third, when the distance is
            // 0.3.
            Bounds now = c->GetBounds();
            const Bounds& was = it->second.bounds;
            if (glm::all(glm::lessThan(glm::abs(now.min - was.min), Vec3(tolerance))) &&
                glm::all(glm::lessThan(glm::abs(now.max - was.max), Vec3(tolerance))))
                continue;
        }
        // A change is a removal followed by an addition. The old tiles are marked here and the new
        // ones below, so both places are rebuilt.
        if (it != m.tracked.end()) {
            Tracked& t = it->second;
            if (t.obstacle) m.RemoveObstacle(t.obstacle);
            for (int tri = t.first_tri; tri < t.first_tri + t.tri_count; ++tri) {
                if (m.areas[tri] == kRemovedArea) continue;
                m.ForTriangleTiles(tri, [&](int tile) { m.MarkDirty(tile, 2); });
                // Marking the triangles also removes a solid box, which is checked by its first
                // triangle.
                m.areas[tri] = kRemovedArea;
            }
            m.tracked.erase(it);
        }
        // Covers colliders that are gone, disabled, triggers or now on a rigidbody: they are only
        // taken out.
        if (!takes_part) continue;
        Tracked t;
        t.ref = Ref<Collider>(c);
        t.bounds = c->GetBounds();
        if (!FiniteVec(t.bounds.min, 1e6f) || !FiniteVec(t.bounds.max, 1e6f)) continue;
        Obstacle ob;
        // A carve is preferred because tiles with stored layers need no new rasterising for it.
        if (m.ObstacleFor(*c, ob)) {
            t.obstacle = m.AddObstacle(std::move(ob));
        } else {
            NavGeometry g;
            AppendCollider(g, *c, min_up);
            // New geometry goes to the end of the arrays, so its vertex numbers are shifted by
            // `base` and its triangles start at `first`. Older numbers are not touched.
            int base = static_cast<int>(m.verts.size() / 3);
            int first = static_cast<int>(m.tris.size() / 3);
            for (const Vec3& v : g.vertices) m.verts.insert(m.verts.end(), {v.x, v.y, v.z});
            for (int i : g.indices) m.tris.push_back(base + i);
            m.areas.insert(m.areas.end(), g.areas.begin(), g.areas.end());
            t.first_tri = first;
            t.tri_count = static_cast<int>(g.areas.size());
            int first_box = static_cast<int>(m.boxes.size());
            m.AddBoxes(g.boxes, first);
            // Binned with marking on, so the next RebuildDirty rasterises the tiles it reaches.
            m.Bin(first, first_box, true);
        }
        m.tracked[c] = std::move(t);
    }
}

bool NavMesh::SamplePosition(const Vec3& point, int area_mask, Vec3& out) {
    EnsureBuilt();
    if (!impl_->query || !FiniteVec(point, 1e30f)) return false;
    dtQueryFilter filter;
    // Bit n of the mask allows nav_area n: the area is stored as n + 1, and AreaFlags turns that
    // back into bit n.
    filter.setIncludeFlags(static_cast<unsigned short>(area_mask & 0xffff));
    filter.setExcludeFlags(0);
    float p[3] = {point.x, point.y, point.z};
    float ext[3] = {std::fabs(settings_.query_extents.x), std::fabs(settings_.query_extents.y),
                    std::fabs(settings_.query_extents.z)};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when no polygon lies within the search box; the reference is
    // then 0. `out` is left as it was.
    if (dtStatusFailed(impl_->query->findNearestPoly(p, ext, &filter, &ref, nearest)) || !ref) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, int area_mask, NavPath& out) {
    // Cleared before the first check, so each early return leaves an invalid path and no old
    // corners.
    out.found = false;
    out.status = NavPathStatus::Invalid;
    out.corners.clear();
    EnsureBuilt();
    dtNavMeshQuery* q = impl_->query;
    // One NaN or infinity among the six numbers makes the sum non-finite, so a single test covers
    // them all.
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
        // When both ends fall on the same point, the path is a single corner.
        if (!dtVequal(sp, ep)) out.corners.push_back({ep[0], ep[1], ep[2]});
        out.found = true;
        out.status = NavPathStatus::Complete;
        return true;
    }

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    // Open ground between the ends: the straight line is the path. A search would bend it at
    // the edges of the polygons it happens to pass, near tile borders most.
    float hit_t = 0.f, hit_normal[3];
    // FLT_MAX means the ray met no wall. The last polygon is checked as well, because the ray
    // ignores height and could arrive under or over the goal on another floor.
    if (dtStatusSucceed(q->raycast(start, sp, ep, &filter, &hit_t, hit_normal, polys, &npolys, kMaxPathPolys)) &&
        hit_t == FLT_MAX && npolys > 0 && polys[npolys - 1] == end) {
        out.corners.push_back({sp[0], sp[1], sp[2]});
        if (!dtVequal(sp, ep)) out.corners.push_back({ep[0], ep[1], ep[2]});
        out.found = true;
        out.status = NavPathStatus::Complete;
        return true;
    }
    // The raycast has used the same buffer and count, so the search starts from zero again.
    npolys = 0;
    dtStatus st = q->findPath(start, end, sp, ep, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // Also true when the buffer ended before the goal did, as the last polygon is then not `end`.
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
    // Pulls the path tight through the polygons it crosses, so corners remain only where it has to
    // turn, along with its two ends.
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
    // 0 says that nothing was added. An accepted obstacle is carved at the next Update, at the
    // latest when the frame ends, so a query right after this call still sees the old ground.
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
    // Negated comparisons refuse NaN together with zero, negative and huge sizes.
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
    // A build that is only requested is not started here; FrameEnd and the queries do that.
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
            // Taken before the part's vertices are added, so its indices, which start at 0, point
            // to its own vertices.
            int base = static_cast<int>(verts.size());
            for (const Vertex& v : m.vertices) verts.push_back(Vec3(to_world * Vec4(v.position, 1.f)));
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
                // A triangle with an index outside its mesh is left out alone; passed on, it could
                // point at another part's vertices or make BuildFrom refuse all the geometry.
                if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) continue;
                indices.insert(indices.end(), {base + static_cast<int>(a), base + static_cast<int>(b),
                                               base + static_cast<int>(c)});
            }
        }
    }
}

void NavMeshSettings::OnEnable() {
    // Only a request, so objects enabled later in the same frame can still be part of the build.
    GetScene().GetSystem<NavMesh>().RequestBuild(build);
}

void NavMeshSettings::Start() {
    NavMesh& nav = GetScene().GetSystem<NavMesh>();
    // Builds now unless a query has already caused it. Build also clears the pending request, so
    // the frame's end does not build a second time.
    if (!nav.IsBuilt()) nav.Build(build);
}

}  // namespace Tarnwick
