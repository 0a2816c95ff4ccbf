# Third-party libraries. On Linux they come from Debian's packages; the
# Windows build points CMAKE_PREFIX_PATH at the cross-built static copies.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

if(QUOR_WINDOWS)
  find_package(ZeroMQ CONFIG REQUIRED)
  add_library(quor_zmq INTERFACE)
  target_link_libraries(quor_zmq INTERFACE libzmq-static ws2_32 iphlpapi)
  target_compile_definitions(quor_zmq INTERFACE ZMQ_STATIC)
else()
  pkg_check_modules(ZMQ REQUIRED IMPORTED_TARGET libzmq)
  add_library(quor_zmq INTERFACE)
  target_link_libraries(quor_zmq INTERFACE PkgConfig::ZMQ)
endif()

find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)

# The platform the module is written against: the stand-ins here, the real
# system libraries on Windows.
add_library(quor_platform_sdk INTERFACE)
if(QUOR_WINDOWS)
  target_link_libraries(quor_platform_sdk INTERFACE kernel32 advapi32 shell32 ole32 user32)
  target_compile_definitions(quor_platform_sdk INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
