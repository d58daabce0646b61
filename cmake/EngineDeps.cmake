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

# Window, input and audio device. Only SDL's headers are used at build time: the libraries are
# loaded when a window or the sound device opens (engine/platform/SdlLibrary), so that a
# headless start loads neither them nor the sixty libraries they bring.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
set_target_properties(PkgConfig::SDL2 PkgConfig::SDL2_MIXER PROPERTIES INTERFACE_LINK_LIBRARIES "")
target_link_libraries(engine PUBLIC PkgConfig::SDL2 PkgConfig::SDL2_MIXER ${CMAKE_DL_LIBS})

# OpenGL entry points (3.3 core on desktop; the shaders also compile as GLSL ES 3.00).
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
target_link_libraries(engine PUBLIC PkgConfig::EPOXY)

# Images and PNG writing (Debian ships the implementations in libstb).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(engine PUBLIC PkgConfig::STB)

# glTF 2.0 models.
find_package(TinyGLTF REQUIRED)
target_link_libraries(engine PUBLIC TinyGLTF::TinyGLTF)

# The file layer: folders and .zip packs through PhysFS.
pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs)
target_link_libraries(engine PUBLIC PkgConfig::PHYSFS)

# Ogg Vorbis decoding.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_link_libraries(engine PUBLIC PkgConfig::VORBISFILE)

# Text: FreeType loads and rasterises, HarfBuzz shapes, FriBidi orders right-to-left runs,
# fontconfig finds system fonts for characters the label's and the pack's fonts lack. Only
# their headers are used at build time: the libraries are loaded when text is first laid out
# (engine/platform/TextLibrary), so that a headless start loads neither them nor what they bring.
pkg_check_modules(TEXT REQUIRED IMPORTED_TARGET freetype2 harfbuzz fribidi fontconfig)
set_target_properties(PkgConfig::TEXT PROPERTIES INTERFACE_LINK_LIBRARIES "")
target_link_libraries(engine PUBLIC PkgConfig::TEXT)
