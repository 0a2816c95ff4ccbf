# CTest driver of one header comparison: compiles the list of checks with the
# mingw-w64 cross compiler (compile only: the values are read out of the
# object) and compares it with the natively built object.
#   -DCHECKS=<list.cpp> -DSTANDIN_OBJECT=<native .o> -DCOMPARE=<tool>
#   -DHEADERS=<stand-in include dir> -DWORK=<dir> -DSUPPORT_DIR=<dir of HeaderTable.h>
find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
if(NOT MINGW_CXX)
  message("QUOR_HEADERS_SKIP: the mingw-w64 cross compiler (x86_64-w64-mingw32-g++, Debian package "
          "g++-mingw-w64-x86-64-posix) is not installed; ./quor setup installs it")
  return()
endif()
get_filename_component(name "${CHECKS}" NAME_WE)
set(reference "${WORK}/${name}.mingw.o")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${MINGW_CXX}" -std=c++20 -c -o "${reference}" -I "${SUPPORT_DIR}" "${CHECKS}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the checks do not compile against the mingw-w64 headers:\n${out}${err}")
endif()
execute_process(
  COMMAND "${COMPARE}" "${STANDIN_OBJECT}" "${reference}" --names "${CHECKS}" "${HEADERS}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the stand-in headers differ from the mingw-w64 headers")
endif()
