#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) and cppcheck over the portable core: text/, generator/, batch/,
# settings/ and app/layout.cpp, with the headers they include. Fails on any finding.
#
# clang-tidy reads the compile commands of the host build. Those hold -fexec-charset=GBK, which
# GCC takes and clang rejects, so the script hands clang-tidy a copy without it: the encoding
# of the literals changes nothing that the checks look at.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
sources=(text/*.cpp generator/*.cpp batch/*.cpp settings/*.cpp app/layout.cpp)

cmake --preset host >/dev/null
db_dir=build/static-checks
mkdir -p "$db_dir"
sed 's/ -fexec-charset=GBK//g' build/host/compile_commands.json >"$db_dir/compile_commands.json"

status=0

echo "== clang-tidy"
# Every finding is an error (WarningsAsErrors in .clang-tidy); the "N warnings generated"
# chatter about code outside the core is dropped.
if ! printf '%s\n' "${sources[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$db_dir" --quiet 2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2); then
  echo "clang-tidy: findings above"
  status=1
fi

echo "== cppcheck"
# Without the system headers, as cppcheck recommends: it knows the standard library itself.
if ! cppcheck --std=c++17 --language=c++ -I . \
    --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
    --template='{file}:{line}: {severity}: {message} [{id}]' "${sources[@]}"; then
  echo "cppcheck: findings above"
  status=1
fi

[ "$status" -eq 0 ] && echo "static checks: clean"
exit "$status"
