# Build rules shared by every target of the project.

add_library(quor_warnings INTERFACE)
if(MSVC)
  target_compile_options(quor_warnings INTERFACE /W4 /WX)
else()
  target_compile_options(quor_warnings INTERFACE -Wall -Wextra -Werror)
endif()

add_library(quor_sanitize INTERFACE)
if(QUOR_SANITIZE STREQUAL "address")
  target_compile_options(quor_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quor_sanitize INTERFACE -fsanitize=address,undefined)
elseif(QUOR_SANITIZE STREQUAL "thread")
  target_compile_options(quor_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quor_sanitize INTERFACE -fsanitize=thread)
elseif(QUOR_SANITIZE STREQUAL "fuzz")
  # Coverage for libFuzzer everywhere; the fuzz targets add the driver.
  target_compile_options(quor_sanitize INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(quor_sanitize INTERFACE -fsanitize=address,undefined)
elseif(NOT QUOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUOR_SANITIZE must be empty, 'address', 'thread' or 'fuzz'")
endif()

# The module is made of one object library per subsystem folder. Their
# dependencies are written down with quor_module_link, and every module
# object ends up in the one archive quor_core (and from there in the plug-in
# and the test programs). One archive lets the linker resolve the single
# deliberate knot: the logging front end (LogStream, SendLog's declaration)
# sits below everything, the sink that sends through the socket layer above it.
add_library(quor_core STATIC ${PROJECT_SOURCE_DIR}/common/Version.cpp)
target_include_directories(quor_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quor_core PUBLIC quor_warnings quor_sanitize)

function(quor_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC quor_warnings quor_sanitize quor_platform_sdk quor_public ${ARG_DEPENDS} ${ARG_LIBS})
  target_sources(quor_core PRIVATE $<TARGET_OBJECTS:${name}>)
  target_link_libraries(quor_core PUBLIC ${name})
endfunction()

# A program outside the module (stand-in service, tool, test host).
function(quor_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE quor_warnings quor_sanitize ${ARG_LIBS})
endfunction()
