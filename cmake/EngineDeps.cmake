# External libraries of the platform layer, one block each.

# Physics: Bullet, single precision.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(engine PUBLIC PkgConfig::BULLET)

# Navigation: Recast/Detour with the tile cache (Debian ships no CMake or pkg-config files).
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_TILE_CACHE_LIBRARY DetourTileCache REQUIRED)
target_include_directories(engine PUBLIC ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(engine PUBLIC ${DETOUR_TILE_CACHE_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
