# Helpers shared by every folder of the build.

# The entry point every test program shares, compiled once per build.
function(corvane_test_main_library)
  if(TARGET corvane_test_main)
    return()
  endif()
  add_library(corvane_test_main STATIC ${CMAKE_SOURCE_DIR}/cmake/test_main.cpp)
  target_link_libraries(corvane_test_main PUBLIC GTest::gtest GTest::gmock)
  target_compile_definitions(corvane_test_main PRIVATE
    CORVANE_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}"
    CORVANE_BINARY_DIR_PATH="${CMAKE_BINARY_DIR}")
endfunction()

# corvane_test(<name> SOURCES <files...> LIBS <targets...> LABELS <labels...>
#              [PROPERTIES <CTest test properties...>])
# Builds one GoogleTest program and registers each of its tests with CTest,
# labelled (unit, integration, gl, gui, net, db).  Every test process runs in
# a scratch folder of its own with CORVANE_HOME inside it (cmake/test_main.cpp),
# so tests never write into the source tree nor meet each other's files.
function(corvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  corvane_test_main_library()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} corvane_test_main GTest::gtest GTest::gmock)
  # The folders reach the tests at run time (the shared entry point puts them
  # into the environment), not as absolute paths on the compiler's command
  # line: so the compiler cache serves a clone in another folder too.
  target_compile_definitions(${name} PRIVATE
    "CORVANE_SOURCE_DIR=std::getenv(\"CORVANE_SOURCE_DIR\")"
    "CORVANE_BINARY_DIR=std::getenv(\"CORVANE_BINARY_DIR\")")
  set(work ${CMAKE_BINARY_DIR}/test-work/${name})
  file(MAKE_DIRECTORY ${work})
  # Windows' tests each get an X server of their own (cmake/test_main.cpp).
  set(env)
  if("gui" IN_LIST T_LABELS)
    set(env ENVIRONMENT CORVANE_OWN_DISPLAY=1)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${work}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}" ${env} ${T_PROPERTIES})
endfunction()

# corvane_test_build_path(<target> <macro> <path in the build folder>)
# Gives a test's sources a path of the build folder as a C string resolved at
# run time from CORVANE_BINARY_DIR (the shared entry point sets it), so the
# compile line holds no absolute folder and another clone hits the cache.
# The string is a temporary: users copy it (into a string or path) at once.
function(corvane_test_build_path target macro path)
  set(rel "$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>")
  target_compile_definitions(${target} PRIVATE
    "${macro}=(std::string(std::getenv(\"CORVANE_BINARY_DIR\")) + \"/${rel}\").c_str()")
endfunction()

# corvane_bench(<name> SOURCES <files...> LIBS <targets...> [SMOKE_FILTER <regex>])
# A Google Benchmark program, plus a CTest smoke run (label bench) that runs
# each benchmark once so that none of them rots (SMOKE_FILTER leaves out
# large sizes whose code a smaller size already runs).
function(corvane_bench name)
  cmake_parse_arguments(B "" "SMOKE_FILTER" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(filter)
  if(B_SMOKE_FILTER)
    set(filter "--benchmark_filter=${B_SMOKE_FILTER}")
  endif()
  add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001 ${filter})
  set_tests_properties(${name}.smoke PROPERTIES LABELS bench)
endfunction()

# corvane_export_library(<target> <version-script>)
# Shared libraries export only their C entry points, bind their own symbols
# first and hide everything else, so several of them can live in one host
# process without binding to each other's GetData.
function(corvane_export_library target map)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,-Bsymbolic)
  # clang links the sanitizer runtime into the fuzz programs only, so the
  # instrumented shared libraries of the fuzz build leave its symbols open.
  if(NOT CORVANE_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
