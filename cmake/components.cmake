# Helpers that keep the top-level list free of per-file edits: every folder is globbed.

# zor_component(<name> <folder> LIBS <deps...>)
# A static, position-independent library of the folder's *.cc files (not recursive).
# A folder without sources yet becomes an interface library, so dependants still link.
function(zor_component name dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cc ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    target_compile_definitions(${name} PRIVATE ZOR_BUILDING_LIBRARY=1)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

# zor_shared_library(<name> <global-property-with-parts> [PARTS <parts...>])
# Links every static part whole, so that exported symbols defined anywhere are kept.
function(zor_shared_library name prop)
  cmake_parse_arguments(A "" "" "PARTS" ${ARGN})
  set(_parts ${A_PARTS})
  if(prop)
    get_property(_p GLOBAL PROPERTY ${prop})
    list(APPEND _parts ${_p})
  endif()
  set(_empty ${CMAKE_BINARY_DIR}/${name}_empty.cc)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// The shared library is made of its static parts.\n")
  endif()
  add_library(${name} SHARED ${_empty})
  set(_whole)
  foreach(_t ${_parts})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY")
      list(APPEND _whole ${_t})
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${_whole} -Wl,--no-whole-archive ${_parts})
  # Every part is a static archive: --exclude-libs would hide the exported interface
  # too. -fvisibility=hidden already keeps everything else out of the symbol table.
  # Under clang's sanitizers the runtime is linked into each executable, not into
  # shared libraries: their references to it stay open until the program loads them.
  if(NOT ((ZOR_SANITIZE OR ZOR_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>)
endfunction()

# Common settings of test and benchmark programs.
function(_zor_program_defs target)
  target_compile_definitions(${target} PRIVATE
    ZOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZOR_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ZOR_PYTHON="${ZOR_PYTHON}"
    ZOR_PY_PROTO_DIR="${CMAKE_BINARY_DIR}/py")
  add_dependencies(${target} zor_proto_py)
endfunction()

# zor_tests(<folder> <library> [ALONE <name>...]): one GoogleTest program per folder,
# made of its *_test.cc files and the folder's *_util.cc helpers, named after the
# folder (tests/ec/tls -> tests_ec_tls). Linking a program costs more than compiling
# a test file, and each helper is compiled once, so a folder is one program; ctest
# still runs every test case in a process of its own. A test named under ALONE
# (file name without .cc) is a program of its own, in a folder of its own, for a
# test that owns files beside its executable. The ThreadSanitizer build runs only a
# few tests: there every test file is a program of its own (named
# <folder>_<file>), so that the step builds just those. With FILE_BY_FILE the folder's
# files are compiled one by one even in a unity build (their local names repeat).
function(zor_tests dir lib)
  cmake_parse_arguments(A "FILE_BY_FILE" "" "ALONE" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cc)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_util.cc)
  string(REPLACE "/" "_" _exe ${dir})
  set(_shared)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    if(ZOR_TSAN)
      _zor_test_program(${_exe}_${_n} ${dir} ${lib} ${_t} ${_helpers})
    elseif(_n IN_LIST A_ALONE)
      _zor_test_program(${_exe}_${_n} ${dir} ${lib} ${_t} ${_helpers})
      set_target_properties(${_exe}_${_n} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/alone/${_exe}_${_n})
    else()
      list(APPEND _shared ${_t})
    endif()
  endforeach()
  if(_shared)
    _zor_test_program(${_exe} ${dir} ${lib} ${_shared} ${_helpers})
    if(A_FILE_BY_FILE)
      set_target_properties(${_exe} PROPERTIES UNITY_BUILD OFF)
    endif()
  endif()
endfunction()

function(_zor_test_program exe dir lib)
  add_executable(${exe} ${ARGN})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/${dir})
  target_link_libraries(${exe} PRIVATE ${lib} GTest::gtest_main GTest::gmock Threads::Threads)
  # Every test file parses GoogleTest and GoogleMock: with clang, once per program
  # is enough. g++ loads its precompiled header about as slowly as it parses the
  # headers, and a program of one test file (every program of the ThreadSanitizer
  # build) gains nothing from one.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT ZOR_TSAN)
    target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  # The code under test is the libraries, built as configured. The tests' own code
  # (table runners, fixtures, expectations) is compiled unoptimized with line
  # tables: a test file takes half the time under clang's sanitizers and four
  # fifths under g++, and a failure's backtrace still has its lines.
  target_compile_options(${exe} PRIVATE -O0 -g1)
  _zor_program_defs(${exe})
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
endfunction()

# zor_benches(<folder> <library>): one Google Benchmark program per <folder>/*_bench.cc.
function(zor_benches dir lib)
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_bench.cc)
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    string(REPLACE "/" "_" _prefix ${dir})
    set(_exe ${_prefix}_${_n})
    add_executable(${_exe} ${_b})
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${_exe} PRIVATE ${lib} benchmark::benchmark Threads::Threads)
    _zor_program_defs(${_exe})
  endforeach()
endfunction()
