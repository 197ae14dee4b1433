# Compiles one include with a target's include folders and says whether the compiler found it.
#   cmake -DCOMPILER=c++ -DINCLUDES="a;b" -DHEADER=engine/x/y.h -DEXPECT=found|missing
#         -DPROBE=file.cpp -P check_include.cmake
if(HEADER MATCHES "^<")
  file(WRITE ${PROBE} "#include ${HEADER}\n")
else()
  file(WRITE ${PROBE} "#include \"${HEADER}\"\n")
endif()
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${PROBE}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
string(FIND "${errors}" "No such file or directory" notFound)
if(EXPECT STREQUAL "found")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile here:\n${errors}")
  endif()
elseif(result EQUAL 0 OR notFound EQUAL -1)
  message(FATAL_ERROR "${HEADER} should not be found here (exit ${result}):\n${errors}")
endif()
message(STATUS "${HEADER}: ${EXPECT}, as it should be")
