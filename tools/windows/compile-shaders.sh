#!/usr/bin/env bash
# The shader step of the Windows build: runs quor-shader-compiler (a Windows
# program calling the system's D3DCompile) under Wine, whose built-in
# d3dcompiler_47 writes real shader-model 4.0 bytecode. No display is needed
# for compiling. The Wine prefix is the build's own and is kept between runs;
# `wineserver -w` after the run, so that no Wine process outlives the step.
#
#   compile-shaders.sh PREFIX-DIR COMPILER.exe OUTPUT.h NAME=FILE.hlsl...
set -euo pipefail
prefix=${1:?prefix directory}
compiler=${2:?compiler program}
output=${3:?output header}
shift 3

WINE64=$(command -v wine64 || true)
[ -n "$WINE64" ] || WINE64=/usr/lib/wine/wine64
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
export WINEPREFIX=$prefix

# Z: is the root of the build machine in every prefix.
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

if [ ! -f "$prefix/.quor-ready" ]; then
  rm -rf "$prefix"; mkdir -p "$prefix"
  "$WINE64" wineboot -i </dev/null >"$prefix.boot.log" 2>&1 || { cat "$prefix.boot.log" >&2; exit 1; }
  "$WINESERVER" -w
  touch "$prefix/.quor-ready"
fi

args=()
for pair in "$@"; do
  args+=("${pair%%=*}=$(winpath "${pair#*=}")")
done
status=0
"$WINE64" "$compiler" "$(winpath "$output.tmp")" "${args[@]}" </dev/null || status=$?
"$WINESERVER" -w
if [ $status -ne 0 ]; then
  rm -f "$output.tmp"
  echo "compile-shaders: the shader compiler failed ($status)" >&2
  exit 1
fi
mv -f "$output.tmp" "$output"
