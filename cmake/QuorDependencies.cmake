# Third-party libraries. On Linux they come from Debian's packages; the
# Windows build finds the static copies that tools/windows/build-deps.sh
# cross-builds (the toolchain file adds their prefixes to the search).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

if(QUOR_WINDOWS)
  # Only static archives: a search that settled on the import library of a
  # DLL would make the plug-in depend on a DLL that no Windows has.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

  find_package(ZeroMQ CONFIG REQUIRED)
  add_library(quor_zmq INTERFACE)
  target_link_libraries(quor_zmq INTERFACE libzmq-static ws2_32 iphlpapi)
  target_compile_definitions(quor_zmq INTERFACE ZMQ_STATIC)

  # Boost's CMake build installs one package per library, no BoostConfig.
  find_package(boost_filesystem CONFIG REQUIRED)
  # The prefix holds every Boost header, as /usr/include does on Linux; its
  # include directory is what Boost::headers stands for there.
  if(NOT TARGET Boost::headers)
    add_library(Boost::headers INTERFACE IMPORTED)
    set_target_properties(Boost::headers PROPERTIES INTERFACE_LINK_LIBRARIES Boost::config)
  endif()

  # zlib is Debian's mingw-w64 build; libpng and the module need its archive.
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)

  # Header-only; the directory holds glm's headers and nothing else.
  find_path(QUOR_GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUOR_GLM_INCLUDE_DIR})
else()
  pkg_check_modules(ZMQ REQUIRED IMPORTED_TARGET libzmq)
  add_library(quor_zmq INTERFACE)
  target_link_libraries(quor_zmq INTERFACE PkgConfig::ZMQ)

  find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
endif()

# The platform the module is written against: the stand-ins here, the real
# system libraries on Windows.
add_library(quor_platform_sdk INTERFACE)
if(QUOR_WINDOWS)
  # Boost's headers are everywhere on Linux (/usr/include); here they are
  # given to every module target in the same way.
  target_link_libraries(quor_platform_sdk INTERFACE kernel32 advapi32 shell32 ole32 user32 uuid Boost::headers)
  # Windows 10 and later: the headers declare SetThreadDescription only then.
  target_compile_definitions(quor_platform_sdk INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
    _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  target_compile_options(quor_platform_sdk INTERFACE
    "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-compat.h")
endif()
