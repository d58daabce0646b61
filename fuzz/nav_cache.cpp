// libFuzzer target: the navigation cache reader on arbitrary bytes. The key is taken from the
// input's own header, and the input is read twice: as it is (so the checksum must refuse
// damage) and with its checksum made right (so that the fuzzer reaches the tiles). Every tile
// that is accepted is added to a Detour mesh in place, as the game loads it, and searched
// across, which must hold up.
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
        std::memcpy(&key.hash, data + 24, 8);
        int32_t tx = 0, ty = 0;
        std::memcpy(&tx, data + 32, 4);
        std::memcpy(&ty, data + 36, 4);
        key.tiles_x = tx > 0 && tx <= 32 ? tx : 1;
        key.tiles_y = ty > 0 && ty <= 32 ? ty : 1;
    }
    std::vector<NavMeshCacheTile> tiles;
    std::string error;
    if (!NavMeshCache::Decode(bytes, key, tiles, error) && error.empty()) std::abort();  // every refusal has a reason
    if (bytes.size() >= NavMeshCache::kChecksummedFrom) {
        uint64_t sum = NavMeshCache::Hash(bytes.data() + NavMeshCache::kChecksummedFrom,
                                          bytes.size() - NavMeshCache::kChecksummedFrom);
        std::memcpy(bytes.data() + NavMeshCache::kChecksumOffset, &sum, sizeof sum);
    }
    error.clear();
    if (!NavMeshCache::Decode(bytes, key, tiles, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams p{};
    p.tileWidth = 16.f;
    p.tileHeight = 16.f;
    p.maxTiles = 1 << 10;
    p.maxPolys = 1 << 12;
    if (dtStatusFailed(mesh->init(&p))) std::abort();
    for (const NavMeshCacheTile& t : tiles) {
        auto* in_place = reinterpret_cast<unsigned char*>(bytes.data()) +
                         (t.data - reinterpret_cast<const unsigned char*>(bytes.data()));
        mesh->addTile(in_place, static_cast<int>(t.size), 0, 0, nullptr);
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
