#!/usr/bin/env bash
# Runs the Windows end-to-end suite many times in a row on a machine kept busy, to show that
# its tests fail only for a reason:
#
#   bash tests/e2e/stress.sh N [windows|windows-x86|both]     (default: windows)
#
# Beside the runs it keeps every core busy (one spinning shell per core) and boots fresh Wine
# prefixes one after another (`wineboot -i`, without a display, in build/stress/*/boot-*), which
# is what made the suite's races show. Each run is `ctest --preset P -R ^e2e_`, which starts
# and stops its own Wine session. At the end it prints how many runs failed and which cases,
# and keeps the output of every failed run in build/stress/<presets>/logs. Exit status 1 when
# any run failed. The presets must be built first (cmake --build --preset P). Too long for CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)

usage() {
  echo "usage: stress.sh N [windows|windows-x86|both]" >&2
  exit 2
}
runs=${1:-}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
case "${2:-windows}" in
  windows) presets=(windows) ;;
  windows-x86) presets=(windows-x86) ;;
  both) presets=(windows windows-x86) ;;
  *) usage ;;
esac
for preset in "${presets[@]}"; do
  if [ ! -f "build/$preset/bin/quillora_e2e.exe" ]; then
    echo "stress: build/$preset is not built: cmake --preset $preset && cmake --build --preset $preset" >&2
    exit 1
  fi
done

# One folder per choice of presets, so that two of these can run side by side.
top="$repo/build/stress/${2:-windows}"
logs="$top/logs"
rm -rf "$logs"
mkdir -p "$logs"

# ---- The load --------------------------------------------------------------------------------

spinners=()
boot_loop=""
boot_prefixes=("$top/boot-a" "$top/boot-b")

end_load() {
  local pid
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$boot_loop" ]; then
    kill "$boot_loop" 2>/dev/null || true
    wait "$boot_loop" 2>/dev/null || true
  fi
  # Whatever the booting prefixes still run (wineboot, its services), by their own wineserver.
  for prefix in "${boot_prefixes[@]}"; do
    if [ -d "$prefix" ]; then WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; fi
  done
  wait 2>/dev/null || true
  rm -rf "${boot_prefixes[@]}"
}
trap end_load EXIT
trap 'exit 130' INT TERM

cores=$(nproc)
for _ in $(seq "$cores"); do
  bash -c 'while :; do :; done' &
  spinners+=("$!")
done

boot_forever() {
  local n=0 prefix
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY
  while :; do
    prefix=${boot_prefixes[$((n % 2))]}
    n=$((n + 1))
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
    WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1 </dev/null || true
    WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1 || true
    echo "$n" >"$top/boots"
  done
}
echo 0 >"$top/boots"
boot_forever &
boot_loop=$!

echo "stress: $runs run(s) of the end-to-end suite of ${presets[*]}, beside $cores spinning" \
  "shell(s) and fresh Wine prefixes booting one after another"

# ---- The runs --------------------------------------------------------------------------------

declare -A failed_runs failed_cases
started=$(date +%s)
for preset in "${presets[@]}"; do
  failed_runs[$preset]=0
  for i in $(seq "$runs"); do
    log="$logs/$preset-run$i.log"
    t0=$(date +%s)
    status=0
    ctest --preset "$preset" -R '^e2e_' >"$log" 2>&1 || status=$?
    t1=$(date +%s)
    if [ "$status" -eq 0 ]; then
      echo "$preset run $i/$runs: passed ($((t1 - t0)) s)"
      rm -f "$log"
      continue
    fi
    failed_runs[$preset]=$((failed_runs[$preset] + 1))
    cp "build/$preset/Testing/Temporary/LastTest.log" "$logs/$preset-run$i-LastTest.log" 2>/dev/null || true
    # ctest's summary: "	 12 - e2e_close_ways (Failed)"
    cases=$(sed -n 's/^[[:space:]]*[0-9]\+ - \([^ ]*\) (\(.*\))$/\1 (\2)/p' "$log" | paste -sd, - | sed 's/,/, /g')
    [ -n "$cases" ] || cases="ctest exit status $status"
    echo "$preset run $i/$runs: FAILED ($((t1 - t0)) s): $cases; output in $log"
    for c in $(sed -n 's/^[[:space:]]*[0-9]\+ - \([^ ]*\) (.*)$/\1/p' "$log"); do
      failed_cases["$preset $c"]=$((${failed_cases["$preset $c"]:-0} + 1))
    done
  done
done
finished=$(date +%s)

echo
echo "stress: done in $((finished - started)) s, $(cat "$top/boots") Wine prefix(es) booted beside"
total_failed=0
for preset in "${presets[@]}"; do
  echo "  $preset: $runs run(s), ${failed_runs[$preset]} failed"
  total_failed=$((total_failed + failed_runs[$preset]))
done
for key in "${!failed_cases[@]}"; do
  echo "    ${key#* } failed in ${failed_cases[$key]} run(s) of ${key%% *}"
done
[ "$total_failed" -eq 0 ]
