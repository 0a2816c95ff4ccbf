# Shared by the Windows build scripts (sourced, not run).
# The cache of cross-built dependencies lives outside the clone, so that a
# fresh clone on the same machine reuses it.

QUOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
QUOR_WIN_CACHE=${QUOR_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quor/windows-deps}
QUOR_WIN_TOOLCHAIN=$QUOR_ROOT/cmake/toolchains/mingw-w64.cmake
QUOR_WIN_TRIPLE=x86_64-w64-mingw32

# What the Windows build needs from Debian. The host libraries are here for
# their versions (the cross-built copies must match them: the generated
# protobuf code comes from the host protoc) and for the glm and GoogleTest
# sources that they ship. Xvfb is the display that Wine's Direct3D 11 needs
# for the tests that draw.
QUOR_WIN_PACKAGES=(cmake ninja-build ccache dpkg-dev xz-utils
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64 xvfb xauth
  libzmq3-dev libprotobuf-dev protobuf-compiler libpng-dev
  libboost-filesystem-dev libglm-dev libgtest-dev libgmock-dev)

win_log() { echo "quor windows: $*" >&2; }

win_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get that waits for the package manager's lock (another apt run on a
# fresh machine) instead of failing at once; the wait ends when it is free.
win_apt_get() {
  win_as_root env DEBIAN_FRONTEND=noninteractive apt-get \
    -o DPkg::Lock::Timeout="${QUOR_APT_LOCK_WAIT:-300}" "$@"
}

win_install_packages() {
  local missing=() p
  for p in "$@"; do
    # No pipe into grep -q: under pipefail a writer that outlives grep's
    # early exit dies of SIGPIPE, and the package would count as missing.
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  win_log "installing ${missing[*]}"
  win_apt_get install -y -q "${missing[@]}" >/dev/null ||
    { win_apt_get update -q >/dev/null && win_apt_get install -y -q "${missing[@]}" >/dev/null; }
}

# "<source package> <source version>" of an installed binary package.
win_source_of() {
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"
}

# The Boost filesystem development package that the host has (versioned
# name, for example libboost-filesystem1.81-dev).
win_boost_filesystem_package() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 'libboost-filesystem1.*-dev' 2>/dev/null |
    awk '$1 == "ii" { print $2 }' | sort -V | tail -n 1
}

WIN_DEB_SRC_LIST=/etc/apt/sources.list.d/quor-deb-src.sources

# Makes `apt-get source` work: for every enabled Debian entry of the
# machine's apt configuration that has no source counterpart, writes the same
# entry with type deb-src. Entries are recognised as the distribution's own by
# their suite (the release code name, or code name plus a suffix such as
# -updates or -security); third-party repositories are left alone.
win_ensure_deb_src() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { win_log "no VERSION_CODENAME in /etc/os-release"; return 1; }
  if grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    return 0
  fi
  local out
  out=$(mktemp)
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822: paragraphs separated by blank lines; comments dropped.
    awk -v codename="$codename" '
      function flush() {
        if (n > 0 && isdeb && enabled && distro) {
          printf "Types: deb-src\n"
          for (i = 1; i <= n; i++) if (lines[i] !~ /^Types:/) print lines[i]
          print ""
        }
        n = 0; isdeb = 0; enabled = 1; distro = 0
      }
      BEGIN { n = 0; isdeb = 0; enabled = 1; distro = 0 }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        lines[++n] = $0
        if ($1 == "Types:") for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1
        if ($1 == "Enabled:" && tolower($2) == "no") enabled = 0
        if ($1 == "Suites:") for (i = 2; i <= NF; i++) if ($i == codename || index($i, codename "-") == 1) distro = 1
      }
      END { flush() }' "$f" >>"$out"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # One-line format: "deb [options] URI SUITE COMPONENTS...".
    awk -v codename="$codename" '
      $1 == "deb" {
        s = 2
        if ($2 ~ /^\[/) { while (s <= NF && $s !~ /\]$/) s++; s++ }
        suite = $(s + 1)
        if (suite == codename || index(suite, codename "-") == 1) { sub(/^deb/, "deb-src"); print }
      }' "$f" >>"$out.list"
  done
  local wrote=0
  if [ -s "$out" ]; then
    win_as_root install -m 0644 "$out" "$WIN_DEB_SRC_LIST"; wrote=1
  fi
  if [ -s "$out.list" ]; then
    win_as_root install -m 0644 "$out.list" /etc/apt/sources.list.d/quor-deb-src.list; wrote=1
  fi
  rm -f "$out" "$out.list"
  if [ $wrote -eq 0 ]; then
    win_log "found no Debian entry in the apt sources to derive a deb-src entry from"
    return 1
  fi
  win_log "added deb-src entries derived from the apt sources; updating the package lists"
  win_apt_get update -q >/dev/null
}
