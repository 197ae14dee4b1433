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
  set(environment "")
  if(GLEBNIK_SANITIZE)
    set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${environment}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# glebnik_bench(NAME name SOURCES a.cpp [LIBS x])
function(glebnik_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# glebnik_test_folders(a b/c ... [ELSEWHERE d ...]): adds the listed test folders. A listed
# folder without a CMakeLists.txt, and a folder here with one that is neither listed nor named
# ELSEWHERE (added by another file), stop the configure: either would leave tests unbuilt
# without a word.
function(glebnik_test_folders)
  cmake_parse_arguments(T "" "" "ELSEWHERE" ${ARGN})
  set(listed ${T_UNPARSED_ARGUMENTS})
  foreach(dir ${listed})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: the test folder \"${dir}\" is listed but "
                          "has no CMakeLists.txt")
    endif()
  endforeach()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt AND NOT child IN_LIST listed
       AND NOT child IN_LIST T_ELSEWHERE)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: the test folder \"${child}\" is not "
                          "listed in its parent's glebnik_test_folders")
    endif()
  endforeach()
  foreach(dir ${listed})
    add_subdirectory(${dir})
  endforeach()
endfunction()

# glebnik_module(NAME name SOURCES a.cpp [LIBS x] [FOR target ...]): the module
# libglebnik_<name>.so, loaded at its first use (engine/loader/shared_module.h) and written
# beside the game's program. Only its entry function is exported. Every target named after FOR
# has it built first, so whatever links those finds it.
function(glebnik_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;LIBS;FOR" ${ARGN})
  add_library(glebnik_${M_NAME} MODULE ${M_SOURCES})
  target_link_libraries(glebnik_${M_NAME} PRIVATE ${M_LIBS})
  set_target_properties(glebnik_${M_NAME} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${GLEBNIK_MODULE_FOLDER}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  foreach(target ${M_FOR})
    add_dependencies(${target} glebnik_${M_NAME})
  endforeach()
endfunction()
