# Helpers shared by every folder's CMakeLists.

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in name order.
# The glob is checked again at every build (CONFIGURE_DEPENDS): a folder that gains or loses its
# CMakeLists.txt configures the build anew without anyone running CMake by hand.
function(zel_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(TRANSFORM lists REPLACE "/CMakeLists.txt$" "")
  list(SORT lists)
  foreach(child IN LISTS lists)
    add_subdirectory(${child})
  endforeach()
endfunction()

# Qt code of this project never uses the signals/slots keywords (Python's headers use "slots").
function(zel_qt_target target)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# A shared library that must resolve every symbol at link time (-Wl,--no-undefined). Clang links
# its sanitizer runtime into programs only, so in clang's sanitizer and fuzz builds a shared
# library leaves the runtime's symbols to the program that loads it: the check is off there.
function(zel_link_no_undefined target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZEL_FUZZ OR ZEL_SANITIZE))
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# A test's time limit in seconds: the sanitizer build (Debug, every access checked) runs a
# program several times slower, so its limits are three times as long.
function(zel_test_timeout out seconds)
  if(ZEL_SANITIZE)
    math(EXPR seconds "${seconds} * 3")
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# What test.sh asks of the sanitizers for every test; a test that sets ASAN_OPTIONS of its own
# starts from this.
set(ZEL_TEST_ASAN_OPTIONS "detect_leaks=1:halt_on_error=1")

# A test whose libraries allocate through OpenSSL (CRYPTO_strdup) on behalf of libp11: OpenSSL's
# code has no frame pointers, so the fast unwinder stops inside libcrypto and libp11's own leak
# escapes its suppression. In the sanitizer build such a test unwinds fully on allocation.
function(zel_test_full_unwind test)
  if(ZEL_SANITIZE)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=${ZEL_TEST_ASAN_OPTIONS}:fast_unwind_on_malloc=0")
  endif()
endfunction()

# A test that runs Qt WebEngine: software rendering and no sandbox (the tests may run as root).
# Under the sanitizers the engine's own sized deletes (uninstrumented, inside the system library)
# would read as type mismatches: that one check is off, the others stay as for every test.
function(zel_test_web_engine test)
  set(environment "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
                  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  if(ZEL_SANITIZE)
    list(APPEND environment "ASAN_OPTIONS=${ZEL_TEST_ASAN_OPTIONS}:new_delete_type_mismatch=0")
  endif()
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# zel_test(NAME name SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
# Qt tests run on the offscreen platform; leak reports of system libraries are suppressed.
function(zel_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  set_target_properties(${T_NAME} PROPERTIES BUILD_RPATH "${ZEL_BIN_DIR}")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE ZEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                              ZEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              ZEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  zel_qt_target(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  zel_test_timeout(timeout 300)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp" TIMEOUT ${timeout})
endfunction()

# Compile cost: precompiled headers for every target, applied once all folders are added.
#
# The heavy, stable headers (the standard library, Qt, GoogleTest, Python) are parsed once per
# group of targets whose flags agree and reused by every target of the group (REUSE_FROM). A
# group is the kind of code (library objects are position independent, programs position
# independent executables: GCC rejects a precompiled header built the other way), the Qt
# modules the target sees (Qt's headers test QT_GUI_LIB and QT_WIDGETS_LIB, so each set of
# modules needs its own), whether it sees GoogleTest and whether it sees Python. Each group has a small host target of its own, so no
# real target waits for another to build. A target opts out with the property ZEL_NO_PCH.
set(ZEL_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set>
    <sstream> <string> <string_view> <unordered_map> <utility> <vector>)
set(ZEL_PCH_QT_CORE <QByteArray> <QCoreApplication> <QHash> <QList> <QObject> <QString>
    <QStringList> <QTimer> <QVariant>)
set(ZEL_PCH_QT_GUI <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QPainter>
    <QPixmap>)
set(ZEL_PCH_QT_WIDGETS <QApplication> <QLineEdit> <QMenu> <QWidget>)
set(ZEL_PCH_GTEST <gtest/gtest.h>)
# Python's header must come before every standard header.
set(ZEL_PCH_PYTHON <Python.h>)

# Every target of the project, in the folder tree below dir.
function(_zel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zel_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The libraries whose headers a target compiles against: what it links and, through each of
# those, what they pass on (link-only entries pass on no headers).
function(_zel_header_libraries target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT lib OR lib MATCHES "^\\$<LINK_ONLY:" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(TARGET ${lib})
      get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Whether a target of the project compiles C++ sources of its own.
function(_zel_compiles_cxx target out)
  set(${out} OFF PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(imported OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
  if(sources)
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

# The group key of a target, empty when it gets no precompiled header.
function(_zel_pch_group target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(opt_out ${target} ZEL_NO_PCH)
  if(opt_out)
    return()
  endif()
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(type STREQUAL "EXECUTABLE")
    set(kind exe)
  elseif(pic OR type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    set(kind lib)
  else()
    return()
  endif()
  _zel_header_libraries(${target} libs)
  set(qt std)
  foreach(module Core Gui Widgets)
    if("Qt6::${module}" IN_LIST libs)
      string(TOLOWER ${module} qt)
    endif()
  endforeach()
  get_target_property(defines ${target} COMPILE_DEFINITIONS)
  if(NOT qt STREQUAL "std")
    # The Qt headers are precompiled without the signals/slots keywords.
    if(NOT "QT_NO_KEYWORDS" IN_LIST defines)
      return()
    endif()
  endif()
  set(key ${kind}-${qt})
  if("GTest::gtest" IN_LIST libs OR "GTest::GTest" IN_LIST libs)
    string(APPEND key -gtest)
  endif()
  # Code that calls Python defines PY_SSIZE_T_CLEAN before Python.h, as the precompiled one is.
  if("Python3::Python" IN_LIST libs AND "PY_SSIZE_T_CLEAN" IN_LIST defines AND TARGET Python3::Python)
    string(APPEND key -python)
  endif()
  set(${out} ${key} PARENT_SCOPE)
endfunction()

# The host of a group: an object library (or, for programs, an object library compiled as a
# position independent executable) that builds the group's precompiled header from an empty source.
function(_zel_pch_host key out)
  set(host zel_pch_${key})
  string(REPLACE "-" "_" host ${host})
  set(${out} ${host} PARENT_SCOPE)
  if(TARGET ${host})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/CMakeFiles/zel_pch/empty.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiled only to build the precompiled header of a target group.\n")
  endif()
  add_library(${host} OBJECT EXCLUDE_FROM_ALL ${source})
  set(headers "")
  if(key MATCHES "-python")
    list(APPEND headers ${ZEL_PCH_PYTHON})
    target_link_libraries(${host} PRIVATE Python3::Python)
    target_compile_definitions(${host} PRIVATE PY_SSIZE_T_CLEAN)
  endif()
  list(APPEND headers ${ZEL_PCH_STD})
  if(key MATCHES "-(core|gui|widgets)")
    list(APPEND headers ${ZEL_PCH_QT_CORE})
    set(qt Qt6::Core)
  endif()
  if(key MATCHES "-(gui|widgets)")
    list(APPEND headers ${ZEL_PCH_QT_GUI})
    set(qt Qt6::Gui)
  endif()
  if(key MATCHES "-widgets")
    list(APPEND headers ${ZEL_PCH_QT_WIDGETS})
    set(qt Qt6::Widgets)
  endif()
  if(qt)
    target_link_libraries(${host} PRIVATE ${qt})
    zel_qt_target(${host})
  endif()
  if(key MATCHES "-gtest")
    list(APPEND headers ${ZEL_PCH_GTEST})
    target_link_libraries(${host} PRIVATE GTest::gtest)
  endif()
  if(key MATCHES "^(test-)?exe-")
    set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${host} PRIVATE -fPIE)
  endif()
  if(key MATCHES "^test-")
    # The tests' header is clang's, built with their flags; without its build time inside it, the
    # files compiled with it can hit the cache of another clone.
    _zel_compile_test_code(${host})
    target_compile_options(${host} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  # Test programs see the run-time folder paths from the start; a header forced in front of the
  # precompiled one would keep GCC from using it.
  list(APPEND headers ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h)
  target_precompile_headers(${host} PRIVATE ${headers})
endfunction()

# Source files that compile on their own, not in a unity batch, for what the batch check cannot
# see: CapsLockState.cpp includes X11's headers, whose macros break Qt's. Files whose file-local
# names clash with a neighbour's need no entry: they are sorted into batches apart
# (tools/checks/unity_groups.py). Paths are relative to the source folder.
set(ZEL_UNITY_SKIP
  src/ZelCommon/system/CapsLockState.cpp
)

# Source files compiled without the precompiled header: with it, GCC 12 inlines differently
# and gives a false -Wstringop-overflow on std::string::resize in CodeKinds.cpp.
set(ZEL_PCH_SKIP
  src/ZelScript/codes/CodeKinds.cpp
)

# Gives every C++ target of the tree its group's precompiled header (ZEL_PCH) and compiles its
# sources in unity batches (ZEL_UNITY): the headers a batch shares are parsed, and their inline
# functions and templates compiled, once per batch instead of once per file. A target opts out
# with the property ZEL_NO_UNITY, a file through ZEL_UNITY_SKIP.
function(zel_apply_build_cost_settings)
  _zel_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(batched "")
  set(group_input "")
  set(unity_targets "")
  foreach(target IN LISTS targets)
    _zel_compiles_cxx(${target} compiles)
    if(NOT compiles)
      continue()
    endif()
    get_target_property(no_unity ${target} ZEL_NO_UNITY)
    _zel_test_optimisation(${target} test_clang)
    set(pch ${ZEL_PCH})
    if(test_clang)
      set(pch ON)
    endif()
    set(unity ${ZEL_UNITY})
    if(no_unity)
      set(unity OFF)
    endif()
    if(pch)
      _zel_pch_group(${target} key)
      if(key AND test_clang)
        set(key test-${key})
      endif()
      if(key)
        _zel_pch_host(${key} host)
        target_precompile_headers(${target} REUSE_FROM ${host})
      else()
        set(pch OFF)
      endif()
    endif()
    _zel_test_paths_at_run_time(${target} ${pch})
    if(unity)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEL_UNITY_BATCH})
      list(APPEND unity_targets ${target})
      set(grouped "")
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A class that uses a type of the anonymous namespace (a test fixture, a private Impl's
        # member) is fine in a .cpp file, but GCC warns about it in any file other than the one
        # compiled, which in a batch is every file.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE path)
      if(unity AND path IN_LIST ZEL_UNITY_SKIP)
        set_source_files_properties(${absolute} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      elseif(pch AND path IN_LIST ZEL_PCH_SKIP)
        # A file outside the precompiled header is outside the unity batches too.
        set_source_files_properties(${absolute} TARGET_DIRECTORY ${target} PROPERTIES
                                    SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      elseif(unity AND path MATCHES "\\.(cpp|cxx|cc)$" AND NOT path MATCHES "^\\.\\./|/\\.rcc/|_autogen/")
        list(APPEND batched ${absolute})
        list(APPEND grouped ${absolute})
      endif()
    endforeach()
    if(unity AND grouped)
      string(APPEND group_input "${target}\t${grouped}\n")
    endif()
  endforeach()
  _zel_unity_groups("${group_input}")
  if(ZEL_UNITY)
    # A file that moved keeps no opt-out: say so rather than let it join a batch unseen.
    foreach(path IN LISTS ZEL_UNITY_SKIP)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
        message(WARNING "ZEL_UNITY_SKIP names ${path}, which does not exist")
      endif()
    endforeach()
  endif()
  _zel_unity_check("${batched}" "${unity_targets}")
endfunction()

# Sorts the files of every batched target into batches that pass the check below
# (tools/checks/unity_groups.py): a file whose file-local names clash with a neighbour's goes into
# another batch instead of compiling alone. The sorting runs at configure time; when an edit makes
# two files of one batch clash, the check fails the build and marks the configuration out of date,
# so the next build sorts the files again. Without Python, CMake's batches in file order stay.
function(_zel_unity_groups input)
  find_program(ZEL_PYTHON3 python3)
  if(NOT input OR NOT ZEL_PYTHON3)
    return()
  endif()
  set(targets_file ${CMAKE_BINARY_DIR}/CMakeFiles/zel_unity_groups.txt)
  set(groups_file ${CMAKE_BINARY_DIR}/CMakeFiles/zel_unity_groups.cmake)
  file(WRITE ${targets_file} "${input}")
  execute_process(COMMAND ${ZEL_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/checks/unity_groups.py
                          ${targets_file} ${groups_file} ${ZEL_UNITY_BATCH}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/checks/unity_groups.py could not sort the files into unity batches")
  endif()
  include(${groups_file})
  string(REGEX MATCHALL "(^|\n)[^\t\n]+" targets "${input}")
  foreach(target IN LISTS targets)
    string(STRIP "${target}" target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  endforeach()
  set(regroup ${CMAKE_BINARY_DIR}/CMakeFiles/zel_unity_regroup.stamp)
  if(NOT EXISTS ${regroup})
    file(TOUCH ${regroup})
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${regroup} ${CMAKE_SOURCE_DIR}/tools/checks/unity_groups.py
               ${CMAKE_SOURCE_DIR}/tools/checks/unity_batches.py)
endfunction()

# Files of one batch see each other's namespace-scope names: two file-local helpers of one name
# clash ("redefinition of") or, with different parameters, quietly overload each other, and a
# file-scope "using namespace" reaches the files after it. tools/checks/unity_batches.py finds
# these in the batches CMake wrote and fails, naming the name and the files; every batched target
# waits for it, so a clash stops the build with that message instead of a compiler error (or a
# quiet change of meaning). It runs again when a batched file, a header it includes or the opt-out
# list changes.
function(_zel_unity_check sources targets)
  if(NOT sources)
    return()
  endif()
  find_program(ZEL_PYTHON3 python3)
  if(NOT ZEL_PYTHON3)
    message(WARNING "No Python: the unity batches are not checked for names alike")
    return()
  endif()
  list(REMOVE_DUPLICATES sources)
  set(stamp ${CMAKE_BINARY_DIR}/CMakeFiles/zel_unity_check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${ZEL_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/checks/unity_batches.py ${CMAKE_BINARY_DIR} ${stamp} ${stamp}.d
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/tools/checks/unity_batches.py ${CMAKE_SOURCE_DIR}/cmake/ZelTargets.cmake
    DEPFILE ${stamp}.d
    COMMENT "Checking the unity batches for names alike"
    VERBATIM)
  add_custom_target(zel_unity_check ALL DEPENDS ${stamp})
  foreach(target IN LISTS targets)
    add_dependencies(${target} zel_unity_check)
  endforeach()
endfunction()

# The code of the tests (their programs and the modules and libraries they alone load) compiles
# without optimisation: a test's own code is thin and runs once, while -O2 costs it about half
# again as much compile time and -Og a sixth. The code under test keeps the release flags;
# benchmarks keep them too.
#
# With ZEL_TEST_CLANG (on where clang is installed) the tests' C++ code also compiles with clang
# while everything else keeps GCC: at -O0 clang takes about 0.7 of GCC's CPU time on it, and the
# tests are over half of the build. Both compile against the same libstdc++, so the objects link
# together as one program. What ships and what benchmarks measure stays GCC's code (clang's runs
# some of the chart's loops markedly slower). Clang's precompiled headers load in a fraction of
# the time GCC's take, so the test targets get one per group (the standard library, Qt and
# GoogleTest: about a third of a test batch's time) whatever ZEL_PCH says. Sanitizer builds keep
# GCC throughout: two compilers' sanitizer runtimes do not mix. `out` tells whether the target's
# code compiles with clang.
function(_zel_test_optimisation target out)
  set(${out} OFF PARENT_SCOPE)
  get_target_property(dir ${target} SOURCE_DIR)
  cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE folder)
  if(NOT folder MATCHES "^tests(/|$)" OR ZEL_FUZZ)
    return()
  endif()
  if(ZEL_TEST_CLANG AND ZEL_TEST_CLANG_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ZEL_SANITIZE)
    _zel_compile_test_code(${target})
    set(${out} ON PARENT_SCOPE)
  else()
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  endif()
endfunction()

# Test code's flags with clang: -O0 and the launcher that hands GCC's compile command to clang.
function(_zel_compile_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  set(command ${CMAKE_SOURCE_DIR}/cmake/compile-with-clang ${CMAKE_CXX_COMPILER} ${ZEL_TEST_CLANG_PROGRAM})
  # Without ccache there is no launcher before the compiler: an empty one would be run as a program.
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher)
    list(APPEND command ${launcher})
  endif()
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${command}")
endfunction()

# Test and benchmark programs name folders of the checkout and the build in compile definitions
# (ZEL_SOURCE_DIR="/home/me/zel", TOOL="$<TARGET_FILE:tool>"). A path of the checkout in a
# compile command makes every object of the program miss the compiler cache of another checkout,
# so each such definition becomes a call that joins a relative path to the folder at run time
# (tests/support/TestPaths.h, forced into the program's files or part of its precompiled header);
# only the small library holding the two folders is compiled anew. Definitions that are no such
# path stay as they are. The values are the compiled-in folders, so a program run by hand from the
# build folder finds them as ctest does.
function(_zel_test_paths_at_run_time target in_pch)
  get_target_property(dir ${target} SOURCE_DIR)
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${dir} NORMALIZE below_source)
  cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE folder)
  if(NOT below_source OR NOT folder MATCHES "^(tests|bench)(/|$)" OR target STREQUAL "ZelTestPaths")
    return()
  endif()
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    return()
  endif()
  set(result "")
  set(changed OFF)
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
      set(name ${CMAKE_MATCH_1})
      set(value ${CMAKE_MATCH_2})
      if(value MATCHES "^\\$<TARGET_FILE(_DIR)?:[^>]*>$")
        set(definition "${name}=::zel::testpaths::InBuild(\"$<PATH:RELATIVE_PATH,${value},${CMAKE_BINARY_DIR}>\")")
        set(changed ON)
      elseif(value MATCHES "^/")
        # The build folder first: it may lie inside the checkout.
        foreach(root IN ITEMS BINARY:InBuild SOURCE:InSource)
          string(REPLACE ":" ";" root ${root})
          list(GET root 0 folder_var)
          list(GET root 1 call)
          cmake_path(IS_PREFIX CMAKE_${folder_var}_DIR "${value}" NORMALIZE inside)
          if(inside)
            cmake_path(RELATIVE_PATH value BASE_DIRECTORY ${CMAKE_${folder_var}_DIR} OUTPUT_VARIABLE relative)
            set(definition "${name}=::zel::testpaths::${call}(\"${relative}\")")
            set(changed ON)
            break()
          endif()
        endforeach()
      endif()
    endif()
    list(APPEND result "${definition}")
  endforeach()
  if(NOT changed)
    return()
  endif()
  if(NOT TARGET ZelTestPaths)
    add_library(ZelTestPaths STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.cpp)
    set_target_properties(ZelTestPaths PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_definitions(ZelTestPaths PRIVATE ZEL_TEST_PATHS_SOURCE="${CMAKE_SOURCE_DIR}"
                                                    ZEL_TEST_PATHS_BUILD="${CMAKE_BINARY_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES COMPILE_DEFINITIONS "${result}")
  if(NOT in_pch)
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h)
  endif()
  target_link_libraries(${target} PRIVATE ZelTestPaths)
endfunction()
