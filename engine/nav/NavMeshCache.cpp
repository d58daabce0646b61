/*
 * Turns the built tiles of a navigation mesh into one byte string and back, refusing bytes that
 * don't fit the caller's key. Encode writes a fixed header, then a small record and the raw Detour
 * data for each tile, and fills in the checksum last. Decode reads in the same order, so a layout
 * change must be made in both. It compares format, checksum, key and grid before it looks at
 * tiles, then passes each tile to ValidTile, which checks the counts and indices inside it.
 * Decoded tiles point into the input string instead of owning a copy, so that string must stay
 * alive and unchanged while they are used.
 */
#include "engine/nav/NavMeshCache.h"

#include <cmath>
#include <cstring>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

namespace Tarnwick {
namespace {

constexpr char kMagic[8] = {'T', 'W', 'N', 'A', 'V', 'C', 'A', '1'};
// Decode accepts exactly this value, so raise it whenever the layout written by Encode or the
// result of Hash changes.
constexpr uint32_t kFormat = 2;
constexpr size_t kMaxTileBytes = size_t{64} << 20;
// 4,194,304; limits both the slots of the tile grid and each count in a tile header, which keeps
// the allocation in Decode and the size sums in ValidTile bounded.
constexpr int64_t kMaxCount = int64_t{1} << 22;

// r must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
inline uint64_t Rotl(uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}
constexpr uint64_t kP1 = 0x9e3779b185ebca87ull, kP2 = 0xc2b2ae3d27d4eb4full, kP3 = 0x165667b19e3779f9ull;
inline uint64_t Round(uint64_t acc, uint64_t w) {
    return Rotl(acc + w * kP2, 31) * kP1;
}
// Copied with memcpy because p may have any alignment. The word is in the machine's own byte
// order, as are the values from Put.
inline uint64_t Word(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Writes sizeof v bytes, so the width of T is part of the file layout; Encode casts to fixed-width
// types to match what Decode reads.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

struct Reader {
    const std::string& bytes;
    size_t pos = 0;
    template <typename T>
    bool Get(T& v) {
        // pos never passes the end, so the subtraction can't wrap. On failure neither v nor pos
        // changes.
        if (bytes.size() - pos < sizeof v) return false;
        std::memcpy(&v, bytes.data() + pos, sizeof v);
        pos += sizeof v;
        return true;
    }
};

// Finite and small enough that Detour's squared distances stay finite.
bool Finite(const float* v, int64_t n) {
    // Written as a negated <= so that NaN, which fails every comparison, is refused too.
    for (int64_t i = 0; i < n; ++i)
        if (!(std::fabs(v[i]) <= 1e7f)) return false;
    return true;
}

// Rounds up to a multiple of 4: 10 becomes 12, 12 stays 12.
int64_t Align4(int64_t n) {
    return (n + 3) & ~int64_t{3};
}

}  // namespace

// Mixes 32-byte blocks in four lanes, then whole words, then single bytes: 45 bytes make one
// block, one word and five bytes. The length is added in as well, and the last shifts and
// multiplications spread each bit over the result.
uint64_t NavMeshCache::Hash(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t a = seed + kP1 + kP2, b = seed + kP2, c = seed, d = seed - kP1;
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        a = Round(a, Word(p + i));
        b = Round(b, Word(p + i + 8));
        c = Round(c, Word(p + i + 16));
        d = Round(d, Word(p + i + 24));
    }
    uint64_t h = Rotl(a, 1) + Rotl(b, 7) + Rotl(c, 12) + Rotl(d, 18) + size;
    for (; i + 8 <= size; i += 8) h = Rotl(h ^ Round(0, Word(p + i)), 27) * kP1 + kP3;
    for (; i < size; ++i) h = Rotl(h ^ (p[i] * kP3), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

std::string NavMeshCache::Encode(const NavMeshCacheKey& key, const std::vector<NavMeshCacheTile>& tiles) {
    std::string out(kMagic, sizeof kMagic);
    Put(out, kFormat);
    Put(out, static_cast<uint32_t>(DT_NAVMESH_VERSION));
    Put(out, uint64_t{0});  // the checksum, written last
    Put(out, key.hash);
    Put(out, static_cast<int32_t>(key.tiles_x));
    Put(out, static_cast<int32_t>(key.tiles_y));
    Put(out, static_cast<int32_t>(key.layers));
    Put(out, static_cast<uint32_t>(tiles.size()));
    // The header takes 48 bytes and a tile record 16, so the first tile's data starts at 64. A
    // tile of 10 bytes would end at 74 and get 2 bytes of padding.
    for (const NavMeshCacheTile& t : tiles) {
        Put(out, static_cast<int32_t>(t.x));
        Put(out, static_cast<int32_t>(t.y));
        Put(out, static_cast<int32_t>(t.layer));
        Put(out, static_cast<uint32_t>(t.size));
        out.append(reinterpret_cast<const char*>(t.data), t.size);
        // Tiles start 4-byte aligned, as Detour reads them in place.
        out.append((4 - out.size() % 4) % 4, '\0');
    }
    // Must come after the last append, since the sum covers everything from kChecksummedFrom to
    // the end.
    uint64_t sum = Hash(out.data() + kChecksummedFrom, out.size() - kChecksummedFrom);
    std::memcpy(out.data() + kChecksumOffset, &sum, sizeof sum);
    return out;
}

// On failure error tells the first reason, and tiles may already hold the entries accepted before
// it, so use them only when this returns true.
bool NavMeshCache::Decode(const std::string& bytes, const NavMeshCacheKey& key,
                          std::vector<NavMeshCacheTile>& tiles, std::string& error) {
    tiles.clear();
    Reader r{bytes};
    char magic[sizeof kMagic];
    uint32_t format = 0, detour = 0, count = 0;
    uint64_t sum = 0, hash = 0;
    int32_t tx = 0, ty = 0, layers = 0;
    if (!r.Get(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return error = "not a navigation cache", false;
    if (!r.Get(format) || format != kFormat || !r.Get(detour) || detour != DT_NAVMESH_VERSION)
        return error = "another cache format", false;
    // Get comes first so that a short input stops here, before the size subtraction.
    if (!r.Get(sum) || sum != Hash(bytes.data() + kChecksummedFrom, bytes.size() - kChecksummedFrom))
        return error = "damaged (checksum differs)", false;
    if (!r.Get(hash) || hash != key.hash) return error = "made from other geometry or settings", false;
    if (!r.Get(tx) || !r.Get(ty) || !r.Get(layers) || tx != key.tiles_x || ty != key.tiles_y ||
        layers != key.layers)
        return error = "made for another tile grid", false;
    const int64_t slots = int64_t{key.tiles_x} * key.tiles_y * key.layers;
    if (slots <= 0 || slots > kMaxCount) return error = "tile grid out of range", false;
    if (!r.Get(count) || count > slots) return error = "tile count out of range", false;
    std::vector<char> taken(static_cast<size_t>(slots), 0);
    tiles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        NavMeshCacheTile t;
        int32_t x = 0, y = 0, layer = 0;
        uint32_t size = 0;
        if (!r.Get(x) || !r.Get(y) || !r.Get(layer) || !r.Get(size)) return error = "truncated", false;
        if (x < 0 || x >= key.tiles_x || y < 0 || y >= key.tiles_y || layer < 0 || layer >= key.layers)
            return error = "tile " + std::to_string(i) + " outside the grid", false;
        // One slot per x, y and layer: with 10 tiles across and 4 layers, tile (3, 2) layer 1 is
        // (2 * 10 + 3) * 4 + 1 = 93.
        size_t slot = (static_cast<size_t>(y) * key.tiles_x + x) * key.layers + layer;
        if (taken[slot]) return error = "tile " + std::to_string(i) + " given twice", false;
        taken[slot] = 1;
        // Near the top of 32 bits this sum can wrap to a small number; the separate test of size
        // against kMaxTileBytes refuses such sizes.
        const size_t padded = size + (4 - size % 4) % 4;
        if (size > kMaxTileBytes || padded > bytes.size() - r.pos) return error = "tile size out of range", false;
        t.data = reinterpret_cast<const unsigned char*>(bytes.data()) + r.pos;
        t.size = size;
        r.pos += padded;
        if (!ValidTile(t.data, t.size, key.max_polys, error)) return error = "tile " + std::to_string(i) + ": " + error, false;
        auto* h = reinterpret_cast<const dtMeshHeader*>(t.data);
        // Detour places a tile by its own header, so that must agree with the record whose slot
        // was just claimed.
        if (h->x != x || h->y != y || h->layer != layer) return error = "tile " + std::to_string(i) + " placed elsewhere", false;
        t.x = x;
        t.y = y;
        t.layer = layer;
        tiles.push_back(t);
    }
    if (r.pos != bytes.size()) return error = "bytes after the last tile", false;
    return true;
}

bool NavMeshCache::ValidTile(const unsigned char* data, size_t size, int max_polys, std::string& error) {
    if (size < sizeof(dtMeshHeader)) return error = "shorter than a tile header", false;
    // Detour reads the tile in place; the buffer comes aligned from the allocator, check anyway.
    if (reinterpret_cast<uintptr_t>(data) % alignof(dtMeshHeader) != 0) return error = "misaligned", false;
    const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
    if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION) return error = "not Detour tile data", false;
    // Widened to 64 bits, so the section sizes computed from them below can't overflow.
    const int64_t counts[] = {h->polyCount,      h->vertCount,      h->maxLinkCount, h->detailMeshCount,
                              h->detailVertCount, h->detailTriCount, h->bvNodeCount,  h->offMeshConCount};
    for (int64_t c : counts)
        if (c < 0 || c > kMaxCount) return error = "count out of range", false;
    if (h->polyCount > max_polys) return error = "more polygons than a tile may hold", false;
    // With no tree and no off-mesh connections, the detail triangles are the last section, which
    // the size sum below relies on.
    if (h->bvNodeCount != 0 || h->offMeshConCount != 0 || h->offMeshBase != h->polyCount)
        return error = "unexpected tree or connections", false;
    if (h->detailMeshCount != h->polyCount) return error = "detail mesh count differs from polygons", false;
    if (!Finite(h->bmin, 3) || !Finite(h->bmax, 3) || !std::isfinite(h->walkableHeight) ||
        !std::isfinite(h->walkableRadius) || !std::isfinite(h->walkableClimb) || !std::isfinite(h->bvQuantFactor))
        return error = "numbers out of range in the header", false;

    const int64_t header_size = Align4(sizeof(dtMeshHeader));
    const int64_t verts_size = Align4(int64_t{sizeof(float)} * 3 * h->vertCount);
    const int64_t polys_size = Align4(int64_t{sizeof(dtPoly)} * h->polyCount);
    const int64_t links_size = Align4(int64_t{sizeof(dtLink)} * h->maxLinkCount);
    const int64_t detail_meshes_size = Align4(int64_t{sizeof(dtPolyDetail)} * h->detailMeshCount);
    const int64_t detail_verts_size = Align4(int64_t{sizeof(float)} * 3 * h->detailVertCount);
    const int64_t detail_tris_size = Align4(int64_t{4} * h->detailTriCount);
    const int64_t total = header_size + verts_size + polys_size + links_size + detail_meshes_size +
                          detail_verts_size + detail_tris_size;
    // An exact match keeps every section pointer below inside the buffer.
    if (total != static_cast<int64_t>(size)) return error = "size differs from the header's counts", false;

    const unsigned char* p = data + header_size;
    const auto* verts = reinterpret_cast<const float*>(p);
    p += verts_size;
    const auto* polys = reinterpret_cast<const dtPoly*>(p);
    // Links are stepped over unread; Detour sets them up itself when it adds a tile.
    p += polys_size + links_size;
    const auto* details = reinterpret_cast<const dtPolyDetail*>(p);
    p += detail_meshes_size;
    const auto* detail_verts = reinterpret_cast<const float*>(p);
    p += detail_verts_size;
    const unsigned char* detail_tris = p;

    if (!Finite(verts, int64_t{3} * h->vertCount) || !Finite(detail_verts, int64_t{3} * h->detailVertCount))
        return error = "vertex out of range", false;
    for (int i = 0; i < h->polyCount; ++i) {
        const dtPoly& poly = polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return error = "polygon " + std::to_string(i) + " malformed", false;
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h->vertCount) return error = "polygon " + std::to_string(i) + " vertex out of range", false;
            unsigned short nei = poly.neis[j];
            // An outer edge may carry only a direction from 0 to 7 in its low bits: 0x8004 passes,
            // 0x8008 doesn't. An inner one holds the neighbour's index plus one, 0 meaning none,
            // so polyCount itself is valid.
            bool ok = (nei & DT_EXT_LINK) ? (nei & 0x7ff8) == 0 : nei <= h->polyCount;
            if (!ok) return error = "polygon " + std::to_string(i) + " neighbour out of range", false;
        }
        const dtPolyDetail& d = details[i];
        // Detour's nearest-point queries take a polygon's height from its detail triangles.
        if (d.triCount == 0) return error = "polygon " + std::to_string(i) + " has no detail triangles", false;
        // Added in 64 bits, as a base of 0xffffffff plus 1 would wrap to 0 and pass.
        if (int64_t{d.vertBase} + d.vertCount > h->detailVertCount || int64_t{d.triBase} + d.triCount > h->detailTriCount)
            return error = "detail of polygon " + std::to_string(i) + " out of range", false;
        bool boundary = false;
        for (int t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = detail_tris + (size_t{d.triBase} + t) * 4;
            for (int k = 0; k < 3; ++k) {
                // Indices below poly.vertCount name the polygon's own vertices, the rest its
                // detail vertices.
                if (tri[k] >= poly.vertCount + d.vertCount)
                    return error = "detail triangle of polygon " + std::to_string(i) + " out of range", false;
                // The fourth byte holds two flag bits per edge: 0x10 marks edge 2 as boundary.
                boundary |= (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        // The nearest point off a polygon is looked for on its boundary edges.
        if (!boundary) return error = "polygon " + std::to_string(i) + " has no boundary edge", false;
    }
    return true;
}

}  // namespace Tarnwick
