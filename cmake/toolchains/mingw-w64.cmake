# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which std::thread and std::mutex need).
#
# QUOR_WINDOWS_DEPS: a list of install prefixes of cross-built dependencies
# (tools/windows/build-deps.sh prints it). They are searched like the mingw-w64
# sysroot, and nothing of the build machine's own /usr is.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# Windows 10: libzmq refuses to configure for the default (XP) target, and the
# module calls SetThreadDescription.
set(CMAKE_SYSTEM_VERSION 10.0)

set(QUOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUOR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QUOR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUOR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects see the same dependency prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUOR_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${QUOR_MINGW_TRIPLE} ${QUOR_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${QUOR_WINDOWS_DEPS})
# Programs (protoc) are the build machine's; everything linked is the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads go into every binary, so that the
# DLL and the test programs need nothing but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
