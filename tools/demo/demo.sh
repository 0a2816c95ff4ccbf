#!/usr/bin/env bash
# The end-to-end demo: the host stand-in loads the built plug-in and drives it.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
if [ -z "${QUOR_DRIVE_C:-}" ]; then
  QUOR_DRIVE_C=$(mktemp -d "${TMPDIR:-/tmp}/quor-demo-XXXXXX")
  own_drive=$QUOR_DRIVE_C
fi
export QUOR_DRIVE_C
echo "== QUOR demo (C: drive $QUOR_DRIVE_C)"

cleanup() {
  if [ -n "${collector:-}" ]; then kill "$collector" 2>/dev/null || true; wait "$collector" 2>/dev/null || true; fi
  if [ -n "${own_drive:-}" ]; then rm -rf "$own_drive"; fi
}
trap cleanup EXIT

collector_log="$QUOR_DRIVE_C/collector.log"
if [ -x "$bin/quor-log-collector" ]; then
  "$bin/quor-log-collector" >"$collector_log" 2>&1 &
  collector=$!
  sleep 0.3
fi

for renderer in null d3d11; do
  echo
  echo "-- host with renderer $renderer"
  "$bin/quor-host" --probe --plugin "$build/lib/libQuorUnityFuncs.so" --renderer "$renderer"
done

if [ -n "${collector:-}" ]; then
  sleep 0.5
  echo
  echo "-- what the log collector received"
  cat "$collector_log"
fi
