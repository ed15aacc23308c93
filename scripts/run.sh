#!/usr/bin/env bash
# Builds quillora.exe and starts it under Wine. Without a display it starts a virtual X server
# (Xvfb) and a Wine desktop on it, and says how to take a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target quillora -j "$(nproc)"

# The program keeps config.ini beside its executable: run a copy in a folder of its own.
run_dir="$root/build/run"
mkdir -p "$run_dir"
cp build/windows/bin/quillora.exe "$run_dir/"

export WINEPREFIX="$root/build/wineprefix-run" WINEDEBUG=-all
# Wine takes its ANSI code page from the locale; zh_CN.UTF-8 gives code page 936.
export LC_ALL="${QUILLORA_LOCALE:-zh_CN.UTF-8}"

# A virtual X server when there is no display: -displayfd makes Xvfb pick a free display and
# write its number once it accepts clients, so nothing else's display is taken and nothing
# starts before it is ready.
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    wineserver -k 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "${display_file:-}"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 \
    </dev/null &
  xvfb_pid=$!
  number=""
  for _ in $(seq 100); do
    number=$(tr -dc '0-9' <"$display_file")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "run: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$number"
fi

# Creates the prefix the first time; the fonts below need its Windows folder.
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
bash scripts/wine-fonts.sh

# Windows links the GUI font to its Chinese fonts; Wine's prefix has none of those, so point
# their names at the Chinese font installed on this machine (only matters outside zh_CN).
if [ ! -f "$WINEPREFIX/.quillora-fonts" ]; then
  for font in SimSun "MS UI Gothic" "Microsoft YaHei"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "WenQuanYi Micro Hei" /f \
      >/dev/null 2>&1 || true
  done
  touch "$WINEPREFIX/.quillora-fonts"
fi

if [ -n "$xvfb_pid" ]; then
  echo "Quillora runs on the virtual display $DISPLAY."
  echo "  screenshot: DISPLAY=$DISPLAY import -window root quillora.png"
  echo "  the window alone: DISPLAY=$DISPLAY import -window \"\$(DISPLAY=$DISPLAY xdotool search --name ^Quillorav | head -1)\" quillora.png"
  echo "  close it:   DISPLAY=$DISPLAY xdotool key Escape   (or Ctrl+C here)"
  wine explorer /desktop=quillora,1024x768 "$run_dir/quillora.exe"
else
  wine "$run_dir/quillora.exe"
fi
