#!/usr/bin/env bash
# Runs a Windows program under Wine: the CMAKE_CROSSCOMPILING_EMULATOR of the
# Windows build, so CTest runs every test program through it.
#
#   wine-run.sh PROGRAM.exe [ARGS...]
#   wine-run.sh --pool-init DIR SLOTS    (makes and boots a pool, see below)
#   wine-run.sh --pool-stop DIR          (ends the pool's Wine servers)
#   wine-run.sh --with-pool DIR SLOTS COMMAND...   (both around COMMAND)
#
# Without QUOR_WINE_POOL the program runs in a fresh prefix of its own, which
# is removed afterwards. With QUOR_WINE_POOL=DIR (what tools/windows/build.sh
# sets for a test run) the program takes the first free prefix of the pool:
# each prefix is made fresh for the run and holds one program at a time, so
# programs running in parallel never share C:\ProgramData (where the module's
# configuration file lives) or a service database.
#
# Every prefix is booted (wineboot -i), waited for (wineserver -w, before a
# program may start services), checked (no update pending, a program in it
# prints nothing of Wine's), and has the AeDebug debugger entry cleared, so
# that a crash ends the program with its exception code (the low byte of it
# as the exit status: 5 for an access violation) instead of exit 0. The
# pool's prefixes are booted before the first program (--pool-init), under
# the display that the programs get; a slot that is not booted yet is booted
# by the program that takes it.
set -euo pipefail

WINE64=$(command -v wine64 || true)
[ -n "$WINE64" ] || WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || { echo "wine-run: wine64 not found (install Debian's wine64)" >&2; exit 127; }
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: booting would try to install them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

WINE_INF=/usr/share/wine/wine.inf

# The server of a prefix (found by its environment), if one runs.
server_pid() {  # dir
  local p env
  for p in $(pgrep -x wineserver64 2>/dev/null; pgrep -x wineserver 2>/dev/null); do
    env=$(tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" || true)
    case $'\n'"$env"$'\n' in *$'\n'"WINEPREFIX=$1"$'\n'*) echo "$p"; return 0 ;; esac
  done
  return 0
}

# Waits until the prefix's persistent server has used no CPU for a second:
# the services and the desktop that its first program brought up have
# settled, so a program started now competes with nobody in its prefix.
wait_idle() {  # dir
  local pid last= now tries=0
  pid=$(server_pid "$1")
  [ -n "$pid" ] || return 0
  while [ $tries -lt 120 ]; do
    now=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return 0
    if [ "$now" = "$last" ]; then return 0; fi
    last=$now
    tries=$((tries + 1))
    sleep 0.5
  done
}

# Processes of a prefix other than its own (services, desktop, devices,
# server): what a program started there and left behind. One grep reads
# every process's environment (a loop of reads would cost seconds).
leftovers() {  # dir
  local f pid cmd
  for f in $(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null || true); do
    pid=${f#/proc/}; pid=${pid%/environ}
    cmd=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)
    case $cmd in '' | 'C:\windows\system32\'* | 'C:\windows\syswow64\'* | *wineserver*) continue ;; esac
    echo "$pid $cmd"
  done
}

# Hands the slot on only once what the program started has ended: a child
# still exiting would share C:\ProgramData (the configuration file) and the
# named objects with the next program. What is still there after 20 s is
# ended and named, so that it cannot disturb the next program either.
settle() {  # dir program
  local dir=$1 left i
  for ((i = 0; i < 100; i++)); do
    left=$(leftovers "$dir")
    [ -n "$left" ] || return 0
    sleep 0.2
  done
  echo "wine-run.sh: $2 left processes running in its prefix; ending them:" >&2
  printf '  %s\n' "$left" >&2
  kill -9 $(printf '%s\n' "$left" | awk '{ print $1 }') 2>/dev/null || true
}

# This Wine's server keeps the TCP sockets of some ended programs (in
# CLOSE-WAIT: ZeroMQ's own sockets among them) and its poll loop then spins
# on them, more with each one: every later program in the prefix slows down
# until one reaches its time-out. A server that holds such a socket once its
# program has ended is replaced by a fresh one.
server_leaks() {  # dir
  local pid n
  command -v ss >/dev/null || return 1
  pid=$(server_pid "$1")
  [ -n "$pid" ] || return 1
  n=$(ss -tanpH state close-wait 2>/dev/null | grep -c "pid=$pid," || true)
  [ "${n:-0}" -gt 0 ]
}

renew_server() {  # dir
  WINEPREFIX=$1 "$WINESERVER" -k </dev/null >/dev/null 2>&1 9>&- || true
  WINEPREFIX=$1 "$WINESERVER" -w </dev/null >/dev/null 2>&1 9>&- || true
  start_server "$1"
}

# A prefix is booted when Wine would not update it: its timestamp is that
# of wine.inf (else the next program started in it runs the update, and its
# output, "rundll32 ... c0000135" among it, becomes the program's).
boot_complete() {  # dir
  [ -f "$1/.update-timestamp" ] && [ -f "$1/system.reg" ] &&
    { [ ! -f "$WINE_INF" ] || [ "$(tr -d '\r\n' <"$1/.update-timestamp")" = "$(stat -c %Y "$WINE_INF")" ]; }
}

boot_once() {  # dir
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  # A server keyed to a removed prefix whose inode the new one reuses would
  # take the new prefix's programs: end it first.
  WINEPREFIX=$dir "$WINESERVER" -k </dev/null >/dev/null 2>&1 9>&- || true
  WINEPREFIX=$dir "$WINESERVER" -w </dev/null >/dev/null 2>&1 9>&- || true
  WINEPREFIX=$dir "$WINE64" wineboot -i </dev/null >"$dir.boot.log" 2>&1 9>&- || return 1
  WINEPREFIX=$dir "$WINESERVER" -w 9>&-
  # An empty entry, not a missing one: without the value Wine falls back to
  # its built-in debugger, which reports the crash and exits 0.
  WINEPREFIX=$dir "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d '' /f </dev/null >>"$dir.boot.log" 2>&1 9>&- || return 1
  WINEPREFIX=$dir "$WINESERVER" -w 9>&-
  boot_complete "$dir" || { echo "wine-run: the boot of $dir left it needing an update" >>"$dir.boot.log"; return 1; }
  # A program in a booted prefix prints nothing of Wine's own.
  WINEPREFIX=$dir "$WINE64" cmd.exe /c exit </dev/null >"$dir.check.log" 2>&1 9>&- || true
  WINEPREFIX=$dir "$WINESERVER" -w 9>&-
  if [ -s "$dir.check.log" ]; then cat "$dir.check.log" >>"$dir.boot.log"; return 1; fi
  rm -f "$dir.check.log"
}

# Boots a prefix completely and leaves no process of it running. A boot
# that did not complete (on a busy machine wineboot now and then returns
# before the update is written) is made again from nothing.
boot_prefix() {  # dir
  local dir=$1 attempt
  for attempt in 1 2 3; do
    if boot_once "$dir"; then touch "$dir/.quor-ready"; return 0; fi
    WINEPREFIX=$dir "$WINESERVER" -k </dev/null >/dev/null 2>&1 9>&- || true
    echo "wine-run: booting $dir failed (attempt $attempt):" >&2
    cat "$dir.boot.log" >&2
  done
  return 1
}

# The prefix's server and its own processes (services.exe, explorer.exe,
# ...) are started apart from the program, with no pipes and no lock of this
# script: processes that the program's start brought up would inherit its
# output pipes and hold them open after it ends (CTest would wait for them),
# and hold the slot's lock. The server is persistent: a start costs a second.
start_server() {  # dir
  if WINEPREFIX=$1 "$WINESERVER" -p </dev/null >/dev/null 2>&1 9>&-; then
    WINEPREFIX=$1 "$WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
    wait_idle "$1"
  fi
}

# Each step of a run, stamped, in the slot's log: when CTest ends a program
# that hung (and its output, held until the end, with it), the log shows
# whether the program or the prefix's upkeep around it did not return.
phase() {  # dir text
  echo "$(date +%T.%N | cut -c1-12) $$ $2" >>"$1.phases.log"
}

run_in() {  # dir program args...
  local dir=$1; shift
  local status=0 attempt out err
  out=$(mktemp) err=$(mktemp)
  for attempt in 1 2; do
    status=0
    phase "$dir" "start server for $*"
    start_server "$dir"
    phase "$dir" "run"
    # Without the slot's lock (fd 9): the desktop that a program with a
    # window restarts stays a while after the program, and must not keep
    # the slot taken; settle waits for the program's own processes instead.
    WINEPREFIX=$dir "$WINE64" "$@" >"$out" 2>"$err" 9>&- || status=$?
    phase "$dir" "ended with $status; settle"
    settle "$dir" "$1"
    # A failed program that wrote nothing to standard output never ran its
    # own code (a test program prints there first; Wine's own complaints go
    # to standard error): Wine failed to start it, as it now and then does
    # on a busy machine. Once more, in a settled prefix; a real failure
    # repeats and is reported with the output of its second run.
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 2 ]; then break; fi
    echo "wine-run.sh: $1 ended with $status before printing anything; starting it once more" >&2
    cat "$err" >&2
    wait_idle "$dir"
  done
  # Only under the run's display (a server without one cannot make
  # Direct3D devices): without it the next program starts the server.
  if server_leaks "$dir"; then
    echo "$(date +%T) $dir: server renewed after $1 (sockets of ended programs)" >>"$dir.renewals.log"
    phase "$dir" "renew server"
    if [ -n "${DISPLAY:-}" ]; then renew_server "$dir"; else WINEPREFIX=$dir "$WINESERVER" -k </dev/null >/dev/null 2>&1 9>&- || true; fi
  fi
  phase "$dir" "done"
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  return $status
}

stop_pool() {  # dir
  local p
  for p in "$1"/slot-*; do
    [ -d "$p" ] || continue
    WINEPREFIX=$p "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    WINEPREFIX=$p "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
  done
}

# Empties the pool and boots every slot, in parallel, before any program
# runs; each then gets its persistent server with its services settled.
# Under CTest, GoogleTest's discovery then never waits for a boot (its
# time-out counts the boot too), and no program shares its slot with one.
init_pool() {  # dir slots
  local dir=$1 slots=$2 i started=$SECONDS failed=0
  if [ -d "$dir" ]; then stop_pool "$dir"; rm -rf "$dir"; fi
  mkdir -p "$dir"
  echo "$slots" >"$dir/slots"
  local pids=()
  for ((i = 0; i < slots; i++)); do
    # The server only under a display: one started without it cannot make
    # Direct3D devices later; the first program then starts it.
    (boot_prefix "$dir/slot-$i" && { [ -z "${DISPLAY:-}" ] || start_server "$dir/slot-$i"; }) &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || failed=1; done
  [ $failed -eq 0 ] || { echo "wine-run: the Wine pool could not be booted" >&2; return 1; }
  echo "wine-run: $slots Wine prefixes booted in $((SECONDS - started)) s" >&2
}

case "${1:-}" in
  --pool-init)
    init_pool "${2:?pool directory}" "${3:-1}"
    exit
    ;;
  --pool-stop)
    stop_pool "${2:?pool directory}"
    exit 0
    ;;
  --with-pool)
    # --with-pool DIR SLOTS COMMAND...: boots the pool, runs the command
    # with QUOR_WINE_POOL set, ends the pool's servers.
    dir=${2:?pool directory} n=${3:?slots}; shift 3
    trap 'stop_pool "$dir"' EXIT
    init_pool "$dir" "$n"
    status=0
    QUOR_WINE_POOL=$dir "$@" || status=$?
    exit $status
    ;;
  -h|--help)
    sed -n '2,24p' "$0"; exit 0 ;;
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
# Take the first free slot (its lock on fd 9); when all are busy, the first
# one that frees.
slot=
while [ -z "$slot" ]; do
  for ((i = 0; i < slots; i++)); do
    exec 9>"$pool/slot-$i.lock"
    if flock -n 9; then slot=$i; break; fi
    exec 9>&-
  done
  [ -n "$slot" ] || sleep 0.2
done
prefix=$pool/slot-$slot
[ -f "$prefix/.quor-ready" ] || boot_prefix "$prefix"
status=0
run_in "$prefix" "$@" || status=$?
# Windows processes that a program leaves running (a service it started)
# stay in the slot's prefix: tests stop what they start.
exit $status
