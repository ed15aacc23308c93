#!/usr/bin/env bash
# Checks the Windows build of quillora-cli under Wine, mostly against the Linux build.
#
#   cross_check.sh seed_across_builds|gbk_converters_agree|console_output|killed_output|
#                  pipes_and_targets
#                  <linux bin dir> <windows bin dir>
#
# seed_across_builds: the same options with --seed give the same bytes on both, except that
# Windows ends lines with CR LF; also with length limits and a full-width separator, which the
# Windows build gets as wide characters. gbk_converters_agree: iconv's CP936 and Windows' code page
# 936 make the same of every GBK character, both ways. console_output: on a console whose code
# page holds no Chinese, the Windows build still shows the Linux build's headlines and figures.
# killed_output: a run killed while it writes -o FILE leaves neither FILE nor its temporary file.
# pipes_and_targets: a reader that stops early, -o NUL, -o a folder, a GBK user-defined code.
set -euo pipefail

check=${1:?}
linux_bin=$(cd "${2:?}" && pwd)
windows_bin=$(cd "${3:?}" && pwd)
wine_run="$(cd "$(dirname "$0")/../e2e" && pwd)/wine-run.sh"

for f in "$linux_bin/quillora-cli" "$linux_bin/quillora_gbk_table" \
         "$windows_bin/quillora-cli.exe" "$windows_bin/quillora_gbk_table.exe"; do
  if [ ! -x "$f" ] && [ ! -f "$f" ]; then
    echo "cross_check: $f is missing (build the host and windows presets first)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

case "$check" in
  seed_across_builds)
    printf '\xef\xbb\xbf看这里\r\n一, 二\n"引号"\n\xf0\x9f\x98\x80 表情\n' >prefixes.txt
    printf '\xbd\xd2\xc3\xd8\r\n\xd5\xf0\xba\xb3\r\n' >connectors.txt   # GBK
    status=0
    n=0
    while IFS= read -r args; do
      n=$((n + 1))
      # shellcheck disable=SC2086
      "$linux_bin/quillora-cli" $args -o "linux$n.txt"
      # shellcheck disable=SC2086
      bash "$wine_run" "$windows_bin/quillora-cli.exe" $args -o "windows$n.txt" >"wine$n.log"
      if ! grep -q $'\r$' "windows$n.txt"; then
        echo "FAIL [$args]: the Windows output does not end its lines with CR LF"
        status=1
      fi
      if sed 's/\r$//' "windows$n.txt" | cmp -s - "linux$n.txt" && [ -s "linux$n.txt" ]; then
        echo "same: [$args] ($(wc -l <"linux$n.txt") lines)"
      else
        echo "FAIL [$args]: the builds differ"
        diff <(sed 's/\r$//' "windows$n.txt") "linux$n.txt" | head -5
        status=1
      fi
    done <<'CASES'
--seed 0 -n 5000
--seed 4294967295 -n 3000 --format jsonl
--seed 17 -n 2000 --unique
--seed 5 -n 1000 --encoding gbk --format csv
--seed 99 -n 500 --prefixes prefixes.txt --connectors connectors.txt
--seed 7 -n 300 --unique --prefixes prefixes.txt --event 突发事件
--seed 11 -n 3000 --max-chars 30 --separator ，
--seed 12 -n 2000 --unique --max-chars 30 --separator ，
--seed 13 -n 1000 --format jsonl --min-chars 14 --max-chars 17 --separator ， --prefixes prefixes.txt
--seed 14 -n 1000 --encoding gbk --min-chars 26 --separator ，
CASES
    exit "$status"
    ;;
  gbk_converters_agree)
    "$linux_bin/quillora_gbk_table" linux.txt
    bash "$wine_run" "$windows_bin/quillora_gbk_table.exe" windows.txt >wine.log
    # Windows gives GBK's user-defined areas (AAA1-AFFE, F8A1-FEFE, A140-A7A0 and a few more)
    # to Unicode's Private Use Area; iconv leaves them unmapped. Those rows may differ in that
    # one way; every other row must be the same.
    python3 - linux.txt windows.txt <<'PY'
import sys
linux = open(sys.argv[1]).read().splitlines()
windows = open(sys.argv[2]).read().splitlines()
if len(linux) != len(windows) or len(linux) < 80000:
    sys.exit("FAIL: tables of %d and %d rows" % (len(linux), len(windows)))
def private(cp):
    return 0xE000 <= cp <= 0xF8FF
same = user_defined = 0
bad = []
for a, b in zip(linux, windows):
    if a == b:
        same += 1
        continue
    la, wa = a.split(), b.split()
    if la[0].startswith("U+"):
        ok = la[1] == "-" and private(int(la[0][2:], 16))
    else:
        text = bytes.fromhex(wa[1]).decode("utf-8") if wa[1] != "-" else ""
        ok = la[1] == "-" and len(text) == 1 and private(ord(text)) and wa[2] == la[0]
    if ok:
        user_defined += 1
    else:
        bad.append((a, b))
both_ways = sum(1 for row in linux
                if len(row.split()[0]) == 4 and not row.startswith("U+") and row.split()[2] == row.split()[0])
print("rows: %d the same, %d user-defined GBK codes mapped to the Private Use Area on Windows only"
      % (same, user_defined))
print("double-byte GBK characters that convert both ways and back alike: %d" % both_ways)
for a, b in bad[:20]:
    print("FAIL linux [%s] windows [%s]" % (a, b))
sys.exit(1 if bad or both_ways < 21000 else 0)
PY
    ;;
  console_output)
    # Wine gives a program started from a terminal a console; under en_US.UTF-8 its code page
    # is 437, which holds no Chinese, so only text written as wide characters comes out right
    # (bytes written as they are would show as box-drawing garbage). `script` is the terminal.
    # The histogram of --stats too, drawn to fit an 80-column console (the figures above it
    # may be longer and wrap).
    status=0
    for args in "--seed 3 -n 20 --encoding utf-8" "--seed 3 -n 20 --encoding gbk" \
                "--stats --max-chars 30 --separator ， --encoding gbk"; do
      # shellcheck disable=SC2086
      "$linux_bin/quillora-cli" ${args% --encoding *} >linux.txt
      WINEPREFIX="$(dirname "$windows_bin")/wineprefix" WINEDEBUG=-all LC_ALL=en_US.UTF-8 \
        script -qec "wine '$windows_bin/quillora-cli.exe' $args" \
        console.txt </dev/null >/dev/null
      if python3 - linux.txt console.txt <<'PY'
import re, sys
want = [line for line in open(sys.argv[1], encoding="utf-8").read().splitlines() if line]
histogram = [i for i, line in enumerate(want) if line.startswith("length ")]
want = want[histogram[0]:] if histogram else want
seen = open(sys.argv[2], encoding="utf-8", errors="replace").read()
# Wine's console adds cursor escapes and blank lines between the ones written: compare the
# lines that carry text.
seen = re.sub(r"\x1b\[[?0-9;]*[A-Za-z]", "", seen).replace("\r", "").split("\n")
seen = [line for line in seen if line]
sys.exit(0 if want and any(seen[i:i + len(want)] == want for i in range(len(seen))) else 1)
PY
      then
        echo "same on the console: $args"
      else
        echo "FAIL $args: the console shows something else:"
        head -c 600 console.txt
        status=1
      fi
    done
    exit "$status"
    ;;
  killed_output)
    export WINEPREFIX="$(dirname "$windows_bin")/wineprefix" WINEDEBUG=-all
    echo "old" >kept.txt
    wine "$windows_bin/quillora-cli.exe" -n 2147483647 -o killed.txt >wine.log 2>&1 &
    # Wine runs the program in this very process (start.exe /exec), so its pid is the one to
    # kill; a kill by name could hit a copy some other test runs beside this one.
    cli_pid=$!
    temp=""
    for _ in $(seq 300); do
      temp=$(ls | grep '^killed\.txt\.tmp-' || true)
      [ -n "$temp" ] && [ "$(stat -c %s "$temp")" -gt 1000000 ] && break
      sleep 0.1
    done
    if [ -z "$temp" ]; then
      echo "FAIL: no temporary file appeared"
      exit 1
    fi
    kill -KILL "$cli_pid"
    wait || true
    # Wine removes the file when it sees the process's last handle go.
    for _ in $(seq 100); do
      [ "$(ls)" = "$(printf 'kept.txt\nwine.log')" ] && break
      sleep 0.1
    done
    if [ "$(ls)" != "$(printf 'kept.txt\nwine.log')" ]; then
      echo "FAIL: left behind after the kill:"
      ls -l
      exit 1
    fi
    echo "killed while writing $temp: nothing left"
    ;;
  pipes_and_targets)
    # A reader that stops early ends the run with exit 0 and no message, as on Linux; -o NUL
    # writes to the device; a folder is refused at once; a GBK user-defined code is refused
    # with the file and the line, as on Linux.
    status=0
    # Straight under wine: wine-run.sh collects the output in a file, which never closes.
    set +e
    WINEPREFIX="$(dirname "$windows_bin")/wineprefix" WINEDEBUG=-all \
      wine "$windows_bin/quillora-cli.exe" -n 1000000 2>stderr.txt | head -3 >head.txt
    code=${PIPESTATUS[0]}
    set -e
    if [ "$code" = 0 ] && [ ! -s stderr.txt ] && [ "$(wc -l <head.txt)" = 3 ]; then
      echo "a reader that stops after 3 lines: exit 0, silent"
    else
      echo "FAIL: a reader that stops early gave exit $code and: $(head -c 300 stderr.txt)"
      status=1
    fi
    for target in NUL nul; do
      if bash "$wine_run" "$windows_bin/quillora-cli.exe" -n 20000 -o "$target" >out.txt 2>&1; then
        echo "-o $target: exit 0"
      else
        echo "FAIL -o $target: $(head -c 300 out.txt)"
        status=1
      fi
    done
    mkdir folder
    set +e
    timeout 120 bash "$wine_run" "$windows_bin/quillora-cli.exe" -n 2147483647 -o folder >out.txt 2>&1
    code=$?
    set -e
    if [ "$code" = 1 ] && grep -q folder out.txt && [ -z "$(ls folder)" ]; then
      echo "-o folder: refused at once"
    else
      echo "FAIL -o folder: exit $code, $(head -c 300 out.txt)"
      status=1
    fi
    printf 'ok\n\xaa\xa1\n' >user-defined.txt
    for build in linux windows; do
      set +e
      if [ "$build" = linux ]; then
        "$linux_bin/quillora-cli" --prefixes user-defined.txt --input-encoding gbk >out.txt 2>&1
      else
        bash "$wine_run" "$windows_bin/quillora-cli.exe" --prefixes user-defined.txt \
          --input-encoding gbk >out.txt 2>&1
      fi
      code=$?
      set -e
      if [ "$code" = 1 ] && grep -q 'user-defined.txt, line 2: not valid GBK' out.txt; then
        echo "$build: a GBK user-defined code is refused with its line"
      else
        echo "FAIL $build: a GBK user-defined code gave exit $code: $(head -c 300 out.txt)"
        status=1
      fi
    done
    exit "$status"
    ;;
  *)
    echo "usage: cross_check.sh seed_across_builds|gbk_converters_agree|console_output|killed_output|pipes_and_targets <linux bin> <windows bin>" >&2
    exit 2
    ;;
esac
