# Every library comes from Debian's packages (scripts/setup installs them); the browser
# build (scripts/web) gets the same targets from cmake/WebDependencies.cmake.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 QUIET)
find_package(TinyGLTF QUIET)
find_package(Threads REQUIRED)
if(DINO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DINO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Bullet: single precision only. Debian ships the double build beside it with a
# -float64 suffix; the plain pkg-config module is the single one.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Recast/Detour ship neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(dino_recast INTERFACE)
target_include_directories(dino_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(dino_recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
