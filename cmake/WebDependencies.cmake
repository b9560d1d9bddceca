# The browser build's libraries (emcmake; scripts/web builds SDL2, Bullet and SQLite from
# Debian's sources into a cache and passes their folders): the same target names the desktop
# build gets from Debian's packages, so every other CMakeLists serves both.
foreach(lib SDL2 BULLET SQLITE3)
  if(NOT DINO_WEB_${lib} OR NOT EXISTS "${DINO_WEB_${lib}}/lib")
    message(FATAL_ERROR "DINO_WEB_${lib} must name the web build of ${lib} (scripts/web builds it)")
  endif()
endforeach()

# Flags every wasm target shares: C++ exceptions as WebAssembly's own exception instructions
# (emscripten's default routes every call that may throw through JavaScript), saturating
# float-to-int conversions and sign extension (without them every such conversion is a range
# check), and a growing heap. Every phone browser since 2022 has them; the page checks first.
# Build-time tools run under node with the host's files; the game's own link turns that off.
# (-Wshadow=local is GCC's spelling; clang has its own.)
set(DINO_WASM_FEATURES "-fwasm-exceptions -mnontrapping-fptoint -msign-ext")
string(APPEND CMAKE_CXX_FLAGS " ${DINO_WASM_FEATURES} -Wno-unknown-warning-option")
string(APPEND CMAKE_C_FLAGS " ${DINO_WASM_FEATURES}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${DINO_WASM_FEATURES} -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1")

# Header-only libraries come from Debian's packages, seen through a folder of their own so
# the host's system headers stay out of the wasm build.
set(DINO_HOST_INCLUDE "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${DINO_HOST_INCLUDE}")
foreach(dir nlohmann glm CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/setup installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${DINO_HOST_INCLUDE}/${dir}" SYMBOLIC)
endforeach()
function(dino_header_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${ARGN})
endfunction()
dino_header_target(glm::glm "${DINO_HOST_INCLUDE}")
dino_header_target(nlohmann_json::nlohmann_json "${DINO_HOST_INCLUDE}")
dino_header_target(CLI11::CLI11 "${DINO_HOST_INCLUDE}")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${DINO_WEB_SDL2}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${DINO_WEB_SDL2}/include/SDL2")

add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${DINO_WEB_BULLET}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${DINO_WEB_BULLET}/lib/libBulletDynamics.a"
  "${DINO_WEB_BULLET}/lib/libBulletCollision.a" "${DINO_WEB_BULLET}/lib/libLinearMath.a")

add_library(PkgConfig::SQLITE3 STATIC IMPORTED GLOBAL)
set_target_properties(PkgConfig::SQLITE3 PROPERTIES IMPORTED_LOCATION "${DINO_WEB_SQLITE3}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${DINO_WEB_SQLITE3}/include")

# WebGL 2 needs no loader; OpenAL is emscripten's WebAudio implementation.
dino_header_target(PkgConfig::EPOXY "${CMAKE_SOURCE_DIR}/cmake/web/include")
# Like Debian's openal.pc, the headers are included as <al.h>.
if(NOT EMSCRIPTEN_SYSROOT)
  set(EMSCRIPTEN_SYSROOT "${EMSCRIPTEN_ROOT_PATH}/cache/sysroot")
endif()
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::OPENAL SYSTEM INTERFACE "${EMSCRIPTEN_SYSROOT}/include/AL")
target_link_libraries(PkgConfig::OPENAL INTERFACE -lopenal)

# stb is compiled into Debian's libstb; here each header's implementation is one small file.
set(stb_sources)
foreach(part image image_write truetype vorbis)
  string(TOUPPER "${part}" upper)
  set(src "${CMAKE_BINARY_DIR}/stb/stb_${part}.c")
  file(WRITE "${src}.in" "#define STB_${upper}_IMPLEMENTATION\n#include <stb_${part}.h>\n")
  configure_file("${src}.in" "${src}" COPYONLY)
  list(APPEND stb_sources "${src}")
endforeach()
add_library(dino_stb STATIC ${stb_sources})
target_include_directories(dino_stb SYSTEM PUBLIC /usr/include/stb)
target_compile_options(dino_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS dino_stb)

# TinyGLTF: Debian ships it compiled too; here its implementation is one small file over
# Debian's header, with stb and nlohmann from above (the generated models are glTF).
if(NOT EXISTS /usr/include/tiny_gltf.h)
  message(FATAL_ERROR "/usr/include/tiny_gltf.h is missing (scripts/setup installs libtinygltf-dev)")
endif()
file(MAKE_DIRECTORY "${DINO_HOST_INCLUDE}/tinygltf")
file(CREATE_LINK /usr/include/tiny_gltf.h "${DINO_HOST_INCLUDE}/tinygltf/tiny_gltf.h" SYMBOLIC)
set(gltf_src "${CMAKE_BINARY_DIR}/tinygltf/tiny_gltf.cpp")
file(WRITE "${gltf_src}.in" "#define TINYGLTF_IMPLEMENTATION\n#include <tiny_gltf.h>\n")
configure_file("${gltf_src}.in" "${gltf_src}" COPYONLY)
add_library(dino_tinygltf STATIC "${gltf_src}")
target_include_directories(dino_tinygltf SYSTEM PUBLIC "${DINO_HOST_INCLUDE}/tinygltf" "${DINO_HOST_INCLUDE}")
target_link_libraries(dino_tinygltf PUBLIC dino_stb)
target_compile_options(dino_tinygltf PRIVATE -w)
add_library(TinyGLTF::TinyGLTF ALIAS dino_tinygltf)

# Recast/Detour: Debian's library at the same commit, vendored (its source package cannot be
# fetched).
add_subdirectory("${CMAKE_SOURCE_DIR}/third_party" "${CMAKE_BINARY_DIR}/third_party")
