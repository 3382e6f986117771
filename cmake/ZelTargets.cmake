# Helpers shared by every folder's CMakeLists.

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in name order.
function(zel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Qt code of this project never uses the signals/slots keywords (Python's headers use "slots").
function(zel_qt_target target)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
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
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp" TIMEOUT 300)
endfunction()
