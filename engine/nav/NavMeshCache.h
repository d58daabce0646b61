#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarnwick {

// One Detour tile of a cached navigation mesh: its grid place and its tile data, seen where
// it lies (in the mesh when encoding, in the file's bytes after decoding).
struct NavMeshCacheTile {
    int x = 0;
    int y = 0;
    int layer = 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// What a cache file must match to be used: the hash of the build's geometry and settings and
// the tile grid the mesh was made for.
struct NavMeshCacheKey {
    uint64_t hash = 0;
    int tiles_x = 0;
    int tiles_y = 0;
    int layers = 0;
    int max_polys = 0;  // polygons a tile may hold in the mesh it is loaded into
};

// The file in which a scene's built navigation mesh is kept between runs. The file is
// untrusted: every count, size and index is checked before a tile reaches Detour.
class NavMeshCache {
public:
    static std::string Encode(const NavMeshCacheKey& key, const std::vector<NavMeshCacheTile>& tiles);
    // False, with a reason, for anything that is not an undamaged cache of exactly this key.
    // The tiles point into bytes, each 4-byte aligned when bytes.data() is.
    static bool Decode(const std::string& bytes, const NavMeshCacheKey& key,
                       std::vector<NavMeshCacheTile>& tiles, std::string& error);
    // Where the checksum lies in a file, and the first byte it covers (it covers the rest).
    static constexpr size_t kChecksumOffset = 16;
    static constexpr size_t kChecksummedFrom = 24;
    // A fast 64-bit hash of bytes (not cryptographic): four independent lanes, so it runs at
    // memory speed. Also the hash of a build's input.
    static uint64_t Hash(const void* data, size_t size, uint64_t seed = 0);
    // True when data is Detour tile data that is safe to add to a mesh: sizes match the
    // header's counts, every index is in range, only ground polygons, numbers are finite.
    static bool ValidTile(const unsigned char* data, size_t size, int max_polys, std::string& error);
};

}  // namespace Tarnwick
