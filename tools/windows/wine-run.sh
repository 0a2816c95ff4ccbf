#!/usr/bin/env bash
# Runs a Windows program under Wine: the CMAKE_CROSSCOMPILING_EMULATOR of the
# Windows build, so CTest runs every test program through it.
#
#   wine-run.sh PROGRAM.exe [ARGS...]
#   wine-run.sh --pool-init DIR SLOTS    (prepares a pool, see below)
#   wine-run.sh --pool-stop DIR          (ends the pool's Wine servers)
#
# Without QUOR_WINE_POOL the program runs in a fresh prefix of its own, which
# is removed afterwards. With QUOR_WINE_POOL=DIR (what tools/windows/build.sh
# sets for a test run) the program takes the first free prefix of the pool:
# each prefix is made fresh for the run and holds one program at a time, so
# programs running in parallel never share C:\ProgramData (where the module's
# configuration file lives) or a service database.
#
# Every prefix is booted (wineboot -i), waited for (wineserver -w, before a
# program may start services), and has the AeDebug debugger entry cleared, so
# that a crash ends the program with its exception code (the low byte of it
# as the exit status: 5 for an access violation) instead of exit 0.
set -euo pipefail

WINE64=$(command -v wine64 || true)
[ -n "$WINE64" ] || WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || { echo "wine-run: wine64 not found (install Debian's wine64)" >&2; exit 127; }
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: booting would try to install them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

boot_prefix() {  # dir
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  WINEPREFIX=$dir "$WINE64" wineboot -i </dev/null >"$dir.boot.log" 2>&1 9>&- || { cat "$dir.boot.log" >&2; return 1; }
  WINEPREFIX=$dir "$WINESERVER" -w 9>&-
  # An empty entry, not a missing one: without the value Wine falls back to
  # its built-in debugger, which reports the crash and exits 0.
  WINEPREFIX=$dir "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d '' /f </dev/null >>"$dir.boot.log" 2>&1 9>&-
  WINEPREFIX=$dir "$WINESERVER" -w 9>&-
  touch "$dir/.quor-ready"
}

# The prefix's server and its own processes (services.exe, explorer.exe,
# ...) are started apart from the program, with no pipes and no lock of this
# script: processes that the program's start brought up would inherit its
# output pipes and hold them open after it ends (CTest would wait for them),
# and hold the slot's lock. The server is persistent: a start costs a second.
start_server() {  # dir
  if WINEPREFIX=$1 "$WINESERVER" -p </dev/null >/dev/null 2>&1 9>&-; then
    WINEPREFIX=$1 "$WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
}

run_in() {  # dir program args...
  local dir=$1; shift
  local status=0 attempt out err
  out=$(mktemp) err=$(mktemp)
  for attempt in 1 2; do
    status=0
    start_server "$dir"
    WINEPREFIX=$dir "$WINE64" "$@" >"$out" 2>"$err" || status=$?
    # A program that failed without writing a single byte never ran its own
    # code (a test program always prints): Wine failed to start it, as it
    # now and then does on a busy machine. Once more; a real failure repeats.
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 2 ]; then break; fi
    echo "wine-run.sh: $1 ended with $status before printing anything; starting it once more" >&2
  done
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  return $status
}

case "${1:-}" in
  --pool-init)
    # The prefixes are booted lazily by the first program that takes them;
    # here the pool is only emptied, so that every run starts fresh.
    dir=${2:?pool directory}
    if [ -d "$dir" ]; then
      for p in "$dir"/slot-*; do
        [ -d "$p" ] && WINEPREFIX=$p "$WINESERVER" -k 2>/dev/null || true
      done
      rm -rf "$dir"
    fi
    mkdir -p "$dir"
    echo "${3:-1}" >"$dir/slots"
    exit 0
    ;;
  --pool-stop)
    dir=${2:?pool directory}
    for p in "$dir"/slot-*; do
      [ -d "$p" ] && WINEPREFIX=$p "$WINESERVER" -k 2>/dev/null || true
    done
    exit 0
    ;;
  -h|--help)
    sed -n '2,18p' "$0"; exit 0 ;;
  "")
    echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2; exit 2 ;;
esac

if [ -z "${QUOR_WINE_POOL:-}" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quor-wine-XXXXXX")
  trap 'WINEPREFIX=$dir/prefix "$WINESERVER" -k 2>/dev/null || true; rm -rf "$dir"' EXIT
  boot_prefix "$dir/prefix"
  status=0
  run_in "$dir/prefix" "$@" || status=$?
  exit $status
fi

pool=$QUOR_WINE_POOL
slots=$(cat "$pool/slots" 2>/dev/null || echo 1)
# Take the first free slot (its lock on fd 9); when all are busy, wait for
# one picked by pid.
slot=
for ((i = 0; i < slots; i++)); do
  exec 9>"$pool/slot-$i.lock"
  if flock -n 9; then slot=$i; break; fi
  exec 9>&-
done
if [ -z "$slot" ]; then
  slot=$(($$ % slots))
  exec 9>"$pool/slot-$slot.lock"
  flock 9
fi
prefix=$pool/slot-$slot
[ -f "$prefix/.quor-ready" ] || boot_prefix "$prefix"
status=0
run_in "$prefix" "$@" || status=$?
# Windows processes that a program leaves running (a service it started)
# stay in the slot's prefix: tests stop what they start.
exit $status
