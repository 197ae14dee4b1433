# Configures a two-folder project that uses glebnik_test_folders and says whether the configure
# went as it should.
#   cmake -DHELPERS=cmake/glebnik.cmake -DWORK=dir -DCASE=listed|missing|unlisted -P this
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tests/a)
file(WRITE ${WORK}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)\nproject(probe NONE)\n"
                                  "include(${HELPERS})\nadd_subdirectory(tests)\n")
file(WRITE ${WORK}/tests/a/CMakeLists.txt "")
if(CASE STREQUAL "listed")
  set(folders "a")
elseif(CASE STREQUAL "missing")
  set(folders "a b")
  set(expected "the test folder \"b\" is listed but")
elseif(CASE STREQUAL "unlisted")
  set(folders "")
  set(expected "the test folder \"a\" is not")
endif()
file(WRITE ${WORK}/tests/CMakeLists.txt "glebnik_test_folders(${folders})\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK} -B ${WORK}/build
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
if(DEFINED expected)
  string(FIND "${errors}" "${expected}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the configure should stop with '${expected}' (exit ${result}): ${errors}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "the configure should pass: ${errors}")
endif()
