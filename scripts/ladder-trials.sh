#!/usr/bin/env bash
# How strong the ladder's top rung is: robots written from the guide alone
# (scripts/ladder-trials/: the guide's own examples, two samples and a
# player's robot) each challenge the ladder, and the script prints, for
# each, its wins against the top rung and the highest rung it beats.
#
#   ladder-trials.sh [BUILD]     BUILD defaults to ./build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tools=$build/libexec/gearfray
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cp "$root"/scripts/ladder-trials/* "$work/"
cd "$work"
top=$("$tools/challenge" --list | tail -n 1)
printf '%-9s  %-22s  %s\n' robot "wins against $top" "highest rung beaten"
for source in *.RBC; do
  robot=${source%.RBC}
  "$tools/compile" "$robot" >/dev/null
  table=$("$tools/challenge" "$robot")
  row=$(printf '%s\n' "$table" | awk -v top="$top" '$2 == top { print $4 " of " $3 }')
  highest=$(printf '%s\n' "$table" | awk '/^The highest rung/ { print $6 " " $9 } /beats no rung/ { print "none" }')
  printf '%-9s  %-22s  %s\n' "$robot" "$row" "$highest"
done
