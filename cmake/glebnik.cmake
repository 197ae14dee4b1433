# Helpers shared by every folder's CMakeLists.

# Adds each existing subfolder of the calling directory that has a CMakeLists.txt.
function(glebnik_add_existing_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# glebnik_test(NAME name LABELS l1 [l2] SOURCES a.cpp b.cpp [LIBS x y])
# A GoogleTest executable registered with ctest, one ctest entry per test case.
function(glebnik_test)
  cmake_parse_arguments(T "" "NAME" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} glebnik_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS "${T_LABELS}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# glebnik_bench(NAME name SOURCES a.cpp [LIBS x])
function(glebnik_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
