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

# Every engine library and game target: sources in its folder, headers beside them.
function(dino_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  dino_warnings(${name})
endfunction()

# A unit-test executable registered with ctest under the "unit" label.
function(dino_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    DINO_CONTENT_DIR="${DINO_CONTENT_DIR}" DINO_GENERATED_DIR="${DINO_GENERATED_DIR}")
  dino_warnings(${name})
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()
