#!/usr/bin/env bash
# Checks that scripts/fuzz.sh knows every fuzz target of the source tree:
# each *_fuzz.cpp is built by fuzz/CMakeLists.txt under its own name, and
# fuzz.sh runs every target built there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
listed=$(bash "$root/scripts/fuzz.sh" list)
failed=0
while IFS= read -r source; do
  name=$(basename "$source" _fuzz.cpp)
  if ! grep -qx "$name" <<<"$listed"; then
    echo "FAIL: ${source#"$root"/} is no target that scripts/fuzz.sh runs" >&2
    failed=1
  fi
  if ! grep -q "^gearfray_fuzz_target($name ${source#"$root"/}" "$root/fuzz/CMakeLists.txt"; then
    echo "FAIL: fuzz/CMakeLists.txt does not build ${source#"$root"/} as $name" >&2
    failed=1
  fi
done < <(find "$root" -name '*_fuzz.cpp' -not -path '*/build*' | sort)
[ "$failed" -eq 0 ] && echo "every fuzz target is run: $(echo $listed)"
exit "$failed"
