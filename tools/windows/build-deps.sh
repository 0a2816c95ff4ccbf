#!/usr/bin/env bash
# Cross-builds the Windows dependencies of the module, static, from Debian's
# source packages, into a cache outside the clone:
#   <cache>/<name>-<version>/     an install prefix (include/, lib/, lib/cmake/)
# A prefix is reused while its stamp matches the recipe and the compiler; a
# missing or stale one is built from nothing. Prints the prefixes, joined by
# ';', as the last line on stdout (what the toolchain's QUOR_WINDOWS_DEPS
# takes).
#
# Environment: QUOR_WINDOWS_DEPS_CACHE (default ~/.cache/quor/windows-deps),
# QUOR_JOBS (default nproc).
set -euo pipefail
source "$(dirname "$0")/common.sh"

JOBS=${QUOR_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$QUOR_WIN_CACHE"

# Bump a recipe's revision when its options change: its prefix is rebuilt.
declare -A RECIPE_REV=([zeromq]=2 [protobuf]=1 [libpng]=1 [boost]=2 [googletest]=1 [glm]=1)

COMPILER_ID=$("$QUOR_WIN_TRIPLE-g++-posix" -dumpfullversion 2>/dev/null || echo none)

stamp_text() { echo "recipe=${RECIPE_REV[$1]} compiler=$COMPILER_ID"; }

is_fresh() {  # name prefix
  [ -f "$2/.quor-stamp" ] && [ "$(cat "$2/.quor-stamp")" = "$(stamp_text "$1")" ]
}

upstream_of() {  # Debian version -> upstream version
  local v=${1#*:}
  echo "${v%-*}"
}

# Source versions of a source package that Debian offers, newest first.
source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -Vr -u
}

# The source version to build for a host package: the host's own when the
# archive still has it, else the newest one with the same upstream version
# (the archive keeps only the latest security upload). A version already in
# the cache wins, so that a warm run needs no network.
pick_source_version() {  # name source-package host-version
  local name=$1 src=$2 host=$3 v candidates=()
  candidates+=("$host")
  while read -r v; do
    [ -n "$v" ] && [ "$v" != "$host" ] && [ "$(upstream_of "$v")" = "$(upstream_of "$host")" ] && candidates+=("$v")
  done < <(source_versions "$src")
  for v in "${candidates[@]}"; do
    if is_fresh "$name" "$QUOR_WIN_CACHE/$name-$v"; then echo "$v"; return; fi
  done
  printf '%s\n' "${candidates[@]}"
}

# Downloads and unpacks a source package (Debian's patches applied) into a
# fresh work directory; prints the unpacked tree's path. Tries the versions
# given in turn, since a listed version can be missing from the archive.
fetch_source() {  # work-dir source-package versions...
  local work=$1 src=$2; shift 2
  rm -rf "$work"; mkdir -p "$work"
  local v
  for v in "$@"; do
    if (cd "$work" && apt-get source -q "$src=$v" >"$work/apt-source.log" 2>&1); then
      local tree
      tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | sed -n 1p)
      [ -n "$tree" ] && { echo "$v $tree"; return 0; }
    fi
    win_log "$src $v: not fetchable, trying the next version"
    find "$work" -mindepth 1 -delete
  done
  win_log "could not fetch any source of $src ($*); see $work/apt-source.log"
  return 1
}

cmake_cross() {  # source-dir build-dir prefix options...
  local srcdir=$1 builddir=$2 prefix=$3; shift 3
  # pkg-config sees the mingw-w64 sysroot only, never the build machine's
  # libraries (a configure that found one would link it into the target).
  PKG_CONFIG_LIBDIR=/usr/$QUOR_WIN_TRIPLE/lib/pkgconfig PKG_CONFIG_PATH= PKG_CONFIG_SYSROOT_DIR= \
  cmake -S "$srcdir" -B "$builddir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QUOR_WIN_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$builddir.configure.log" 2>&1 ||
    { tail -n 40 "$builddir.configure.log" >&2; return 1; }
  cmake --build "$builddir" -j "$JOBS" >"$builddir.build.log" 2>&1 ||
    { tail -n 40 "$builddir.build.log" >&2; return 1; }
  cmake --install "$builddir" >"$builddir.install.log" 2>&1 ||
    { tail -n 40 "$builddir.install.log" >&2; return 1; }
}

PREFIXES=()

# Builds one dependency from a Debian source package unless the cache has it.
# The recipe function gets the unpacked source tree, a build directory and
# the install prefix.
from_source() {  # name source-package host-version recipe
  local name=$1 src=$2 host=$3 recipe=$4
  local versions
  mapfile -t versions < <(pick_source_version "$name" "$src" "$host")
  local first="$QUOR_WIN_CACHE/$name-${versions[0]}"
  if [ ${#versions[@]} -eq 1 ] && is_fresh "$name" "$first"; then
    PREFIXES+=("$first"); return
  fi
  local work="$QUOR_WIN_CACHE/work/$name" started=$SECONDS fetched
  fetched=$(fetch_source "$work" "$src" "${versions[@]}")
  local version=${fetched%% *} tree=${fetched#* }
  local prefix="$QUOR_WIN_CACHE/$name-$version"
  win_log "building $name $version (from $src)"
  rm -rf "$prefix"
  "$recipe" "$tree" "$work/build" "$prefix"
  stamp_text "$name" >"$prefix/.quor-stamp"
  rm -rf "$work"
  win_log "built $name $version in $((SECONDS - started)) s"
  PREFIXES+=("$prefix")
}

# Builds one dependency from sources that a host package ships.
from_host_files() {  # name host-package recipe
  local name=$1 pkg=$2 recipe=$3
  local version
  version=$(dpkg-query -W -f='${Version}' "$pkg")
  local prefix="$QUOR_WIN_CACHE/$name-$version"
  if ! is_fresh "$name" "$prefix"; then
    local work="$QUOR_WIN_CACHE/work/$name" started=$SECONDS
    rm -rf "$work" "$prefix"; mkdir -p "$work"
    win_log "building $name $version (from $pkg)"
    "$recipe" "$work/build" "$prefix"
    stamp_text "$name" >"$prefix/.quor-stamp"
    rm -rf "$work"
    win_log "built $name $version in $((SECONDS - started)) s"
  fi
  PREFIXES+=("$prefix")
}

recipe_zeromq() {
  # Windows 10 target (else the configure stops on the XP target); no IPC
  # transport (its Windows variant would include sys/socket.h); no libsodium
  # (CURVE uses the bundled tweetnacl); no libbsd (a Linux library).
  cmake_cross "$1" "$2" "$3" \
    -DBUILD_SHARED=OFF -DBUILD_STATIC=ON -DBUILD_TESTS=OFF -DWITH_PERF_TOOL=OFF \
    -DZMQ_HAVE_IPC=OFF -DWITH_LIBSODIUM=OFF -DWITH_LIBBSD=OFF -DENABLE_DRAFTS=OFF -DENABLE_CPACK=OFF \
    -DWITH_DOCS=OFF -DWITH_DOC=OFF -DENABLE_PRECOMPILED=OFF -DLIBZMQ_WERROR=OFF
}

recipe_protobuf() {
  # The library alone: the code generator is the host's protoc, same version.
  cmake_cross "$1" "$2" "$3" \
    -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
    -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_EXAMPLES=OFF
}

recipe_libpng() {
  # zlib is Debian's mingw-w64 build; its static archive, named explicitly,
  # since a search would prefer the import library of zlib1.dll.
  cmake_cross "$1" "$2" "$3" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="/usr/$QUOR_WIN_TRIPLE/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$QUOR_WIN_TRIPLE/include"
}

recipe_boost() {
  # Boost's own CMake build, limited to the filesystem library and what it
  # needs; it installs per-library packages (boost_filesystem-config.cmake).
  cmake_cross "$1" "$2" "$3" \
    -DBOOST_INCLUDE_LIBRARIES=filesystem -DBOOST_INSTALL_LAYOUT=system -DBUILD_TESTING=OFF
  # Then every header-only library's headers, as Debian's libboost-dev has
  # them on Linux (the module uses some beyond what filesystem needs).
  local include
  for include in "$1"/libs/*/include "$1"/libs/numeric/*/include; do
    if [ -d "$include/boost" ]; then cp -a --no-clobber "$include/boost" "$3/include/"; fi
  done
}

recipe_googletest() {
  cmake_cross /usr/src/googletest "$1" "$2" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

recipe_glm() {
  # Header-only: its headers alone, so that pointing the compiler at them
  # brings in nothing else of the host's /usr/include.
  mkdir -p "$2/include"
  cp -a /usr/include/glm "$2/include/glm"
}

win_install_packages "${QUOR_WIN_PACKAGES[@]}"
win_ensure_deb_src

# One build at a time: two runs sharing the cache must not race on a prefix.
exec 9>"$QUOR_WIN_CACHE/.lock"
flock 9

started=$SECONDS
boost_pkg=$(win_boost_filesystem_package)
read -r _ zmq_host < <(win_source_of libzmq3-dev)
read -r _ protobuf_host < <(win_source_of protobuf-compiler)
read -r _ png_host < <(win_source_of libpng-dev)

# Boost's CMake install (the per-library package files) needs 1.81 or later;
# Debian's default Boost may be older, so the newest Boost source package
# that the archive offers is used (not the host's version).
newest_boost_pkg=$(apt-cache search --names-only '^libboost-filesystem1\.[0-9]+-dev$' 2>/dev/null |
  awk '{ print $1 }' | sort -V | tail -n 1)
boost_src=$(apt-cache showsrc "${newest_boost_pkg:-$boost_pkg}" | awk '/^Package:/ && !seen { print $2; seen = 1 }')  # reads all: no SIGPIPE
boost_version=$(source_versions "$boost_src" | sed -n 1p)  # sed reads all: no SIGPIPE under pipefail

from_source zeromq zeromq3 "$zmq_host" recipe_zeromq
from_source protobuf protobuf "$protobuf_host" recipe_protobuf
from_source libpng libpng1.6 "$png_host" recipe_libpng
from_source boost "$boost_src" "$boost_version" recipe_boost
from_host_files googletest libgtest-dev recipe_googletest
from_host_files glm libglm-dev recipe_glm

win_log "dependencies ready in $((SECONDS - started)) s"
(IFS=';'; echo "${PREFIXES[*]}")
