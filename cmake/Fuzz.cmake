# The save file fuzzer, built on its own with clang and libFuzzer (configured with
# -DTARNWICK_FUZZ=ON by the ExternalProject in tests/state). Only the parts of the engine and the
# game that the save file needs are compiled, with address and undefined-behaviour sanitisers.
set(FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g)
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/engine/core/*.cpp ${CMAKE_SOURCE_DIR}/engine/content/*.cpp
  ${CMAKE_SOURCE_DIR}/engine/platform/*.cpp ${CMAKE_SOURCE_DIR}/src/state/*.cpp ${CMAKE_SOURCE_DIR}/src/data/*.cpp
  ${CMAKE_SOURCE_DIR}/src/actions/*.cpp)
add_library(fuzz_game STATIC ${FUZZ_SOURCES})
target_include_directories(fuzz_game PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fuzz_game PUBLIC nlohmann_json::nlohmann_json glm::glm Threads::Threads)
target_compile_definitions(fuzz_game PUBLIC GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
target_compile_options(fuzz_game PUBLIC ${FUZZ_FLAGS})
add_executable(fuzz_save_file ${CMAKE_SOURCE_DIR}/fuzz/save_file.cpp)
target_link_libraries(fuzz_save_file PRIVATE fuzz_game)
target_link_options(fuzz_save_file PRIVATE -fsanitize=fuzzer,address,undefined)
