#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tarnwick {

// One Detour tile of a cached navigation mesh: its grid place and its tile data.
struct NavMeshCacheTile {
    int x = 0;
    int y = 0;
    int layer = 0;
    std::vector<unsigned char> data;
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
    // False, with a reason, for anything that is not a cache of exactly this key.
    static bool Decode(const std::string& bytes, const NavMeshCacheKey& key,
                       std::vector<NavMeshCacheTile>& tiles, std::string& error);
    // True when data is Detour tile data that is safe to add to a mesh: sizes match the
    // header's counts, every index is in range, only ground polygons, numbers are finite.
    static bool ValidTile(const unsigned char* data, size_t size, int max_polys, std::string& error);
};

}  // namespace Tarnwick
