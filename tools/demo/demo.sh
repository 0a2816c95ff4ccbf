#!/usr/bin/env bash
# The demo: the whole system on this machine for a few seconds. The log
# collector and the compositor stand-in run as programs, the runtime stand-in
# is installed as the service QuorRuntime (the plug-in starts it through the
# service manager, as on Windows), and the host stand-in renders into the
# plug-in. Everything it starts is stopped again; the composed display image
# and the logs stay in <build>/demo/.
#
#   tools/demo/demo.sh [--trace] [--opengl] [BUILD_DIR]
#   QUOR_DEMO_SECONDS (default 5), QUOR_DEMO_LAYERS (default base; base,overlay
#   adds a blended overlay layer), QUOR_DEMO_OUT (default <build>/demo),
#   QUOR_DEMO_SUBMITTED_FRAMES (quor-host only: ends the run once it has
#   submitted that many frames, QUOR_DEMO_SECONDS then being the limit)
#
# --opengl: the host is quor-gl-host, an OpenGL engine that submits its eye
# textures through the compositor client's OpenGL path (one base layer).
# --trace installs the tracing library where the module looks for it and
# writes the run's timeline, the module's trace hooks and the compositor's
# refreshes on one clock, to trace.json beside the logs.
set -euo pipefail

trace=0
opengl=0
build=build
for arg in "$@"; do
  case "$arg" in
    --trace) trace=1 ;;
    --opengl) opengl=1 ;;
    -*) echo "demo: unknown option '$arg' (usage: demo.sh [--trace] [--opengl] [BUILD_DIR])" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
seconds=${QUOR_DEMO_SECONDS:-5}
layers=${QUOR_DEMO_LAYERS:-base}
submitted=()
if [ -n "${QUOR_DEMO_SUBMITTED_FRAMES:-}" ]; then submitted=(--submitted-frames "$QUOR_DEMO_SUBMITTED_FRAMES"); fi
bin="$build/bin"
plugin="$build/lib/libQuorUnityFuncs.so"
out=${QUOR_DEMO_OUT:-$build/demo}
host_program=quor-host
if [ "$opengl" = 1 ]; then
  host_program=quor-gl-host
  layers=base
fi

for program in quor-log-collector quor-compositor quor-runtime "$host_program"; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing: build first (./quor build)" >&2
    exit 1
  fi
done
[ -f "$plugin" ] || { echo "demo: $plugin is missing: build first (./quor build)" >&2; exit 1; }
if [ "$trace" = 1 ] && [ ! -f "$build/lib/libquor-trace.so" ]; then
  echo "demo: $build/lib/libquor-trace.so is missing: build first (./quor build)" >&2
  exit 1
fi

# A C: drive of its own, so the demo's configuration, service definition and
# logs touch nothing else on the machine.
drive=$(mktemp -d "${TMPDIR:-/tmp}/quor-demo-XXXXXX")
export QUOR_DRIVE_C="$drive"
mkdir -p "$out"
rm -f "$out"/*.log "$out/composed.png" "$out"/trace*.json

pids=()
demo_status=0
shm_before=$(mktemp "${TMPDIR:-/tmp}/quor-demo-shm-XXXXXX")
ls /dev/shm 2>/dev/null | grep '^quor\.' | sort >"$shm_before" || true

cleanup() {
  local status=$?
  # The runtime service, if the uninstall below did not get to stop it.
  if [ -f "$drive/Windows/services/QuorRuntime.pid" ]; then
    local pid
    pid=$(cut -d' ' -f1 "$drive/Windows/services/QuorRuntime.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid" 2>/dev/null || true; fi
  fi
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid" 2>/dev/null || true; fi
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$drive" "$shm_before"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Three ports nobody listens on now (from the kernel's socket tables, so the
# demo needs nothing beyond bash and the base tools).
listening() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v port="$hex" 'FNR > 1 { split($2, local, ":"); if (local[2] == port) found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
pick_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if ! listening "$port" && [[ " ${picked[*]:-} " != *" $port "* ]]; then
      picked+=("$port")
      echo "$port"
      return
    fi
  done
}
picked=()
compositor_port=$(pick_port); picked+=("$compositor_port")
runtime_port=$(pick_port); picked+=("$runtime_port")
log_port=$(pick_port)

config_dir="$drive/ProgramData/QUOR"
mkdir -p "$config_dir"
cat >"$config_dir/QuorVR.config" <<EOF
# Written by the demo.
COMPOSITOR_CLIENT_PORT=$compositor_port
RUNTIME_IPC_PORT=$runtime_port
LOG_SEND_PORT=$log_port
AUTOSTART_SERVICE=true
RUNTIME_SERVICE_NAME=QuorRuntime
EOF
if [ "$layers" != "base" ] && [ "$layers" != "overlay" ]; then
  # Each layer is submitted by its own callback: its flip must happen in its
  # submission, not at the next wait, or the second layer finds the first
  # one's flip pending.
  echo "COMPOSITOR_CLIENT_SYNC_SUBMIT=false" >>"$config_dir/QuorVR.config"
fi

compositor_trace=()
if [ "$trace" = 1 ]; then
  # The module loads the library only when nobody but its owner (or the
  # administrator) can write it: the install gives it that access.
  install -m 0755 "$build/lib/libquor-trace.so" "$config_dir/TraceEventsWinImpl.so"
  echo "ALLOW_TRACE_LOGGING=true" >>"$config_dir/QuorVR.config"
  compositor_trace=(--trace "$out/trace-compositor.json")
fi

echo "== QUOR demo: ${seconds} s${submitted[*]:+ or ${submitted[1]} submitted frames}, compositor port $compositor_port, runtime port $runtime_port, log port $log_port"

"$bin/quor-log-collector" >"$out/collector.log" 2>&1 &
pids+=($!)
"$bin/quor-compositor" --snapshot "$out/composed.png" "${compositor_trace[@]}" >"$out/compositor.log" 2>&1 &
compositor=$!
pids+=($compositor)
"$bin/quor-runtime" --install QuorRuntime >"$out/runtime-install.log" 2>&1 || {
  echo "demo: installing the runtime service failed:" >&2
  cat "$out/runtime-install.log" >&2
  exit 1
}

# The compositor is up when its port answers.
for _ in $(seq 50); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$compositor_port") 2>/dev/null; then break; fi
  sleep 0.1
done

if [ "$opengl" = 1 ]; then
  echo "-- quor-gl-host: OpenGL, layer base"
  QUOR_TRACE_FILE="$out/trace-host.json" "$bin/quor-gl-host" --seconds "$seconds" > >(tee "$out/host.log") 2>&1 &
else
  echo "-- quor-host: Direct3D 11, layers $layers"
  QUOR_TRACE_FILE="$out/trace-host.json" "$bin/quor-host" --plugin "$plugin" --renderer d3d11 --layers "$layers" --seconds "$seconds" "${submitted[@]}" > >(tee "$out/host.log") 2>&1 &
fi
host=$!
pids+=($host)
# The compositor stops as soon as the host's frames end, so its counts cover
# the host's frames only and its image shows the last one; the host then
# unloads the plug-in with the compositor away, as after a crash of it.
while kill -0 "$host" 2>/dev/null && ! grep -q "^$host_program: frames ended" "$out/host.log" 2>/dev/null; do
  sleep 0.01
done
# Stop in the order of the dependencies: the compositor writes its image and
# statistics when it ends, the runtime service is stopped by its uninstall.
kill -TERM "$compositor" 2>/dev/null || true
wait "$compositor" 2>/dev/null || true
host_status=0
wait "$host" || host_status=$?
runtime_pid=$(cut -d' ' -f1 "$drive/Windows/services/QuorRuntime.pid" 2>/dev/null || true)
"$bin/quor-runtime" --uninstall QuorRuntime >>"$out/runtime-install.log" 2>&1 || true
cp "$drive/Windows/services/QuorRuntime.log" "$out/runtime.log" 2>/dev/null || true
sleep 0.5  # the last log records reach the collector
for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()

echo
echo "-- the compositor's statistics"
sed -n '/statistics:/,$p' "$out/compositor.log"
echo
# The host's own time for its frames (the nominal time if it printed none).
host_seconds=$(sed -n "s/^$host_program: frames [0-9]* in \\([0-9.]*\\) s.*/\\1/p" "$out/host.log" | tail -n 1)
# Per layer: S refreshes showed a frame of it, N of them a new one and R the
# frame of the refresh before; latency median L ms (below 0 when the
# compositor's clock for it started before the frame was flipped).
stats_line='layer \([^:]*\): shown \([0-9]*\): \([0-9]*\) new, \([0-9]*\) repeated'
layer_stats=$(sed -n "s/.*${stats_line}, latency median \(-\{0,1\}[0-9.]*\) ms.*/\1 \2 \3 \4 \5/p" \
  "$out/compositor.log")
if [ "$(grep -c 'layer [^:]*: shown' "$out/compositor.log" || true)" != "$(grep -c . <<<"$layer_stats" || true)" ]; then
  echo "demo: the compositor's statistics of some layer could not be read: see $out/compositor.log" >&2
  demo_status=1
fi
while read -r guid shown new repeated latency; do
  [ -n "$guid" ] || continue
  share=$(awk -v n="$new" -v c="$shown" 'BEGIN { if (c > 0) printf "%.1f", 100 * n / c; else print "0" }')
  rate=$(awk -v n="$new" -v s="${host_seconds:-$seconds}" 'BEGIN { printf "%.1f", n / s }')
  echo "-- layer $guid: shown by $shown refreshes: $new new frames ($share%), $repeated repeated the frame before; $rate new frames per second; latency from slot time stamp to composition median $latency ms"
done <<<"$layer_stats"
if [ "$host_status" -ne 0 ]; then
  echo "demo: $host_program failed (exit $host_status): see $out/host.log" >&2
  demo_status=1
fi
if ! sed -n "s/.*${stats_line}.*/\3/p" "$out/compositor.log" | awk '$1 > 0 { found = 1 } END { exit !found }'; then
  echo "demo: the compositor showed no new frame of the host" >&2
  demo_status=1
fi
# The counts above are the compositor's over its refreshes that showed the
# layer: they must cover the host's frames and not the time after them
# (refreshes that repeat the host's last frame while it unloads and exits
# would count as frames the host failed to deliver).
if [ -n "$host_seconds" ]; then
  longest=$(sed -n "s/.*${stats_line}.*/\2/p" "$out/compositor.log" | sort -n | tail -n 1)
  # 90 Hz, the compositor's default, with room for the start and the stop.
  if [ -n "$longest" ] && ! awk -v c="$longest" -v s="$host_seconds" 'BEGIN { exit !(c <= s * 90 * 1.03 + 5) }'; then
    echo "demo: the compositor counted $longest refreshes for a host that ran $host_seconds s: its counts cover more than the host's frames" >&2
    demo_status=1
  fi
fi
if [ "$opengl" = 1 ]; then
  # quor-gl-host counts the submissions the compositor client refused.
  failed=$(sed -n 's/^quor-gl-host: frames [0-9]* in [0-9.]* s, failed submissions \([0-9]*\)$/\1/p' "$out/host.log" |
    tail -n 1)
  echo "-- quor-gl-host: ${failed:-?} failed submissions"
else
  failed_waits=$(sed -n 's/^quor-host: submits [0-9]*, failed waits \([0-9]*\),.*/\1/p' "$out/host.log" | tail -n 1)
  echo "-- quor-host: ${failed_waits:-?} failed waits for the render pose (waits that left it no pose)"
fi
echo
records=$(grep -c . "$out/collector.log" || true)
error_records=$(grep -cE '^[^ ]+ Error |\[QUOR Native\] Error' "$out/collector.log" || true)
echo "-- the log collector received $records lines, $error_records of them error lines"
echo
echo "-- error lines the log collector received"
# Each distinct line once, with how often it came, without time and program.
errors=$(grep -E '^[^ ]+ Error |\[QUOR Native\] Error' "$out/collector.log" |
  sed -E 's/^[^ ]+ +[A-Za-z]+ +[^ ]+: //' | sort | uniq -c | sort -rn || true)
if [ -n "$errors" ]; then echo "$errors" | head -n 20; else echo "(none)"; fi
echo
leftover=$(comm -13 "$shm_before" <(ls /dev/shm 2>/dev/null | grep '^quor\.' | sort) || true)
# /dev/shm is the machine's: names other programs made during the demo show
# up too. A name is the demo's when a shared texture's header (bytes 40 to
# 43) names one of its processes as the maker, when it carries one of the
# demo's layer GUIDs (the layer regions, the frame signal) or its runtime's
# pid (the runtime's regions, "QuorRuntime-<pid>-..."), or when one of its
# processes still holds it (every holder has a shared flock on it, which
# /proc/locks shows).
holders() {
  local inode
  inode=$(stat -c %i "/dev/shm/$1" 2>/dev/null) || return 0
  awk -v inode="$inode" '$2 == "FLOCK" && $6 ~ (":" inode "$") { print $5 }' /proc/locks 2>/dev/null | sort -u
}
guids=$(sed -n 's/.*layer \([0-9A-Za-z-]*\) of process.*/\1/p' "$out/compositor.log" | sort -u)
ours=0
others=0
for name in $leftover; do
  creator=""
  case "$name" in
    quor.d3d11.*) creator=$(od -An -tu4 -j40 -N4 "/dev/shm/$name" 2>/dev/null | tr -d ' ' || true) ;;
  esac
  held=$(holders "$name" | tr '\n' ' ')
  mine=0
  for pid in "$host" "$compositor" "$runtime_pid"; do
    [ -n "$pid" ] || continue
    if [ "$creator" = "$pid" ] || [[ " $held" == *" $pid "* ]]; then mine=1; fi
  done
  if [ -n "$runtime_pid" ] && [[ "$name" == *"QuorRuntime-$runtime_pid-"* ]]; then mine=1; fi
  for guid in $guids; do
    if [[ "$name" == *"$guid"* ]]; then mine=1; fi
  done
  if [ "$mine" = 1 ]; then
    echo "-- shared memory left by this demo: $name${creator:+, made by pid $creator}, held by ${held:-nobody}"
    ours=1
  else
    others=$((others + 1))
  fi
done
if [ "$ours" = 0 ]; then echo "-- shared memory: nothing left behind by the demo"; else demo_status=1; fi
if [ "$others" -gt 0 ]; then echo "-- ($others shared-memory names of other programs on this machine appeared meanwhile)"; fi
if [ "$trace" = 1 ]; then
  # One file of both timelines: each is a trace-event array ("[", one event
  # a line ending in a comma but the last, "]", which a crash may have cut).
  {
    echo "["
    first=1
    for part in "$out/trace-host.json" "$out/trace-compositor.json"; do
      [ -s "$part" ] || continue
      body=$(sed -e '1{/^\[$/d}' -e '/^\]$/d' "$part" | sed -e '$s/,$//')
      [ -n "$body" ] || continue
      [ "$first" = 1 ] || echo ","
      printf '%s\n' "$body"
      first=0
    done
    echo "]"
  } >"$out/trace.json"
  for part in host compositor; do
    if [ ! -s "$out/trace-$part.json" ]; then
      echo "demo: the $part wrote no timeline (see $out/$part.log and $out/collector.log)" >&2
      demo_status=1
    fi
  done
  rm -f "$out/trace-host.json" "$out/trace-compositor.json"
  echo "-- timeline of the run: $out/trace.json (open it in ui.perfetto.dev or chrome://tracing)"
fi
echo "-- logs: $out/collector.log (everything the log collector received), $out/compositor.log," \
  "$out/host.log, $out/runtime.log (the runtime service), $out/runtime-install.log"
if [ -f "$out/composed.png" ]; then
  echo "-- composed display image: $out/composed.png"
else
  echo "-- the compositor wrote no image (see $out/compositor.log)"
  exit 1
fi
exit "$demo_status"
