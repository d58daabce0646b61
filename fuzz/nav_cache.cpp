// libFuzzer target: the navigation cache reader on arbitrary bytes. The key is taken from the
// input's own header, so that the fuzzer reaches the tiles; every tile it accepts is added to a
// Detour mesh and searched across, which must hold up.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMeshCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    NavMeshCacheKey key;
    key.layers = 4;
    key.max_polys = 1 << 12;
    if (size >= 40) {
        std::memcpy(&key.hash, data + 16, 8);
        int32_t tx = 0, ty = 0;
        std::memcpy(&tx, data + 24, 4);
        std::memcpy(&ty, data + 28, 4);
        key.tiles_x = tx > 0 && tx <= 32 ? tx : 1;
        key.tiles_y = ty > 0 && ty <= 32 ? ty : 1;
    }
    std::vector<NavMeshCacheTile> tiles;
    std::string error;
    if (!NavMeshCache::Decode(bytes, key, tiles, error)) {
        if (error.empty()) std::abort();  // every refusal has a reason
        return 0;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams p{};
    p.tileWidth = 16.f;
    p.tileHeight = 16.f;
    p.maxTiles = 1 << 10;
    p.maxPolys = 1 << 12;
    if (dtStatusFailed(mesh->init(&p))) std::abort();
    for (NavMeshCacheTile& t : tiles) {
        auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
        std::memcpy(copy, t.data.data(), t.data.size());
        if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr)))
            dtFree(copy);
    }
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    if (dtStatusSucceed(q->init(mesh, 256))) {
        dtQueryFilter filter;
        float ext[3] = {1000.f, 1000.f, 1000.f}, a[3] = {0, 0, 0}, b[3] = {512, 0, 512};
        dtPolyRef s = 0, e = 0;
        float sp[3], ep[3];
        q->findNearestPoly(a, ext, &filter, &s, sp);
        q->findNearestPoly(b, ext, &filter, &e, ep);
        if (s && e) {
            dtPolyRef path[64];
            int n = 0;
            q->findPath(s, e, sp, ep, &filter, path, &n, 64);
            float straight[64 * 3];
            int corners = 0;
            if (n > 0) q->findStraightPath(sp, ep, path, n, straight, nullptr, nullptr, &corners, 64, 0);
            float h = 0;
            q->getPolyHeight(s, sp, &h);
        }
    }
    dtFreeNavMeshQuery(q);
    dtFreeNavMesh(mesh);
    return 0;
}
