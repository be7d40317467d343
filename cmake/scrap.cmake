# Shared helpers for the engine's and the game's CMake files.

function(scrap_header_links)
  set(dir ${CMAKE_BINARY_DIR}/header-links)
  file(MAKE_DIRECTORY ${dir})
  foreach(pair "glm:/usr/include/glm" "nlohmann:/usr/include/nlohmann" "stb:/usr/include/stb")
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 target)
    if(NOT EXISTS ${dir}/${name} AND EXISTS ${target})
      file(CREATE_LINK ${target} ${dir}/${name} SYMBOLIC)
    endif()
  endforeach()
  add_library(scrap_headers INTERFACE)
  target_include_directories(scrap_headers SYSTEM INTERFACE ${dir})
  target_compile_definitions(scrap_headers INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
  # clang leaves glm's small vector and matrix functions as calls when it builds for wasm,
  # where a call costs more than the arithmetic in it (a 4x4 product was 5 % of the game).
  if(EMSCRIPTEN)
    target_compile_definitions(scrap_headers INTERFACE GLM_FORCE_INLINE)
  endif()
endfunction()

# scrap_module(name SOURCES ... DEPS ...) makes the static library engine_<name>.
function(scrap_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(engine_${name} STATIC ${M_SOURCES})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_${name} PUBLIC scrap_headers ${M_DEPS})
endfunction()

# scrap_test(name SOURCES ... DEPS ...) makes a GoogleTest program registered with CTest.
function(scrap_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SCRAP_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# scrap_bench(name SOURCES ... DEPS ...) makes the benchmark program bench_<name>.
function(scrap_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark)
endfunction()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
function(scrap_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# scrap_for_size(FILE...) or scrap_for_size(TARGET name): in the browser build, where a phone
# downloads every byte, code that runs once (at start, per scene, per panel) and not on the
# simulation's hot path is compiled for size. Files are relative to the calling folder.
function(scrap_for_size)
  if(NOT EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(S "" "TARGET" "" ${ARGN})
  if(S_TARGET)
    target_compile_options(${S_TARGET} PRIVATE -Os)
  endif()
  if(S_UNPARSED_ARGUMENTS)
    set_property(SOURCE ${S_UNPARSED_ARGUMENTS} APPEND PROPERTY COMPILE_OPTIONS -Os)
  endif()
endfunction()
