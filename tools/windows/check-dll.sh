#!/usr/bin/env bash
# Checks a built QuorUnityFuncs.dll: it exports exactly the functions named in
# the plug-in's export list (plugin/QuorUnityFuncs.map, the same list the
# Linux build's version script uses) and imports only DLLs that every Windows
# has.
#   check-dll.sh DLL [EXPORT-LIST]
set -euo pipefail
dll=${1:?usage: check-dll.sh DLL [EXPORT-LIST]}
root=$(cd "$(dirname "$0")/../.." && pwd)
map=${2:-$root/plugin/QuorUnityFuncs.map}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# DLLs of Windows itself (system32), lower case. Anything else, such as a
# compiler runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll)
# or a dependency's DLL (zlib1.dll), would not be on the user's machine.
system_dlls=" kernel32.dll advapi32.dll user32.dll gdi32.dll shell32.dll shlwapi.dll ole32.dll
 oleaut32.dll ws2_32.dll iphlpapi.dll msvcrt.dll ucrtbase.dll bcrypt.dll rpcrt4.dll secur32.dll
 crypt32.dll ntdll.dll d3d11.dll dxgi.dll d3dcompiler_47.dll opengl32.dll dwmapi.dll winmm.dll "

system_dlls=" $(echo $system_dlls) "  # one space between names, and around them

dump=$("$objdump" -p "$dll")

# The names in the map's "global:" block, one per line.
expected=$(sed -n '/global:/,/local:/p' "$map" | sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\);.*/\1/p' | sort)
# objdump's export table: "[Ordinal/Name Pointer] Table" rows are
# "\t[   N] name" (the ordinal base row and the header rows are skipped).
actual=$(printf '%s\n' "$dump" | awk '
  /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
  inside && /^\t\[ *[0-9]+\]/ { print $NF; next }
  inside && !/^\t/ { inside = 0 }' | sort)

status=0
count=$(printf '%s\n' "$expected" | grep -c . || true)
if [ "$actual" != "$expected" ]; then
  echo "check-dll: the exports of $dll differ from $map:" >&2
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed -n 's/^</  missing:/p; s/^>/  unexpected:/p' >&2 || true
  status=1
else
  echo "check-dll: exports: exactly the $count functions of $(basename "$map")"
fi

imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
bad=()
for name in $imports; do
  case "$name" in api-ms-win-*) continue ;; esac
  case "$system_dlls" in *" $name "*) ;; *) bad+=("$name") ;; esac
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-dll: $dll imports DLLs that are not part of Windows: ${bad[*]}" >&2
  status=1
else
  echo "check-dll: imports: only system DLLs ($(echo $imports | tr ' ' ','))"
fi
# Functions that some supported Windows builds lack: imported directly, they
# make the DLL fail to load there (error 127), so the module looks them up at
# run time instead.
late_functions="SetThreadDescription GetThreadDescription"
for fn in $late_functions; do
  if grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$fn\$" <<<"$dump"; then
    echo "check-dll: $dll imports $fn directly; look it up at run time" >&2
    status=1
  fi
done
[ $status -ne 0 ] || echo "check-dll: no direct import of functions newer Windows builds add ($late_functions)"
exit $status
