# One place for the warning set, applied per target with dino_warnings(target).
function(dino_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wno-unused-parameter -Wno-missing-field-initializers)
  # GCC 12 reports some std::string concatenations as an overlapping memcpy of impossible
  # size once they are inlined (GCC bug 105651): a false positive, silenced.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(DINO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# With the sanitizers' instrumentation GCC 12 finds std::regex's std::function members "maybe
# uninitialized" inside libstdc++ (GCC bug 105562), a false positive: targets using <regex> say so.
function(dino_uses_regex target)
  if(DINO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

if(DINO_SANITIZE)
  # float-cast-overflow (a float beyond the integer it is converted to) is not part of GCC's
  # "undefined" group: named on its own.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(DINO_STDLIB_ASSERTIONS)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# A target's headers as the code that links it sees them: every header under the current
# folder gets a forwarding header at the same path ("engine/core/World.h") in a folder of
# the build tree that holds that target's headers and nothing else, and that folder is the
# target's include path. A file can then include the headers of what it links, but no
# source file and no header of a library it does not link.
#   dino_headers(<target> PUBLIC|INTERFACE|PRIVATE)
function(dino_headers target scope)
  set(stage "${CMAKE_BINARY_DIR}/include/${target}")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(forwards)
  foreach(header ${headers})
    file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${header}")
    set(forward "${stage}/${path}")
    get_filename_component(dir "${forward}" DIRECTORY)
    file(RELATIVE_PATH back "${dir}" "${header}")
    # Written only when it changes, so configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT "${forward}" CONTENT "#pragma once\n#include \"${back}\"\n")
    list(APPEND forwards "${forward}")
  endforeach()
  # A header gone from the sources goes from the stage too.
  file(GLOB_RECURSE staged "${stage}/*.h")
  foreach(old ${staged})
    if(NOT old IN_LIST forwards)
      file(REMOVE "${old}")
    endif()
  endforeach()
  target_include_directories(${target} ${scope} "${stage}")
endfunction()

# Every engine library and game target: sources in its folder, headers beside them.
function(dino_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  dino_headers(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  dino_warnings(${name})
endfunction()

# A unit-test executable registered with ctest under the "unit" label.
function(dino_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} dino_test_headers GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    DINO_CONTENT_DIR="${DINO_CONTENT_DIR}" DINO_GENERATED_DIR="${DINO_GENERATED_DIR}")
  dino_warnings(${name})
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()
