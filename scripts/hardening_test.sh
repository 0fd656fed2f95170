#!/usr/bin/env bash
# Checks that each given program is built hardened as the game builds its
# programs by default: a position-independent executable, relocations made
# read-only and bound at start-up, a stack protector, and FORTIFY's checked
# calls (only when `fortified` is given: a Debug build goes without it).
#   hardening_test.sh fortified|unfortified PROGRAM...
set -uo pipefail
fortify=$1
shift
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for program in "$@"; do
  name=$(basename "$program")
  dynamic=$(readelf -dW "$program" 2>/dev/null) || { fail "readelf cannot read $program"; continue; }
  grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$name is no position-independent executable"
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$name binds its symbols lazily (no -z now)"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations (no -z relro)"
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  if [ "$fortify" = fortified ]; then
    grep -Eq '__[a-z0-9_]+_chk(@|$| )' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
      fail "$name calls none of FORTIFY's checked functions"
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: $# programs"
