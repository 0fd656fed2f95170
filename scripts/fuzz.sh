#!/usr/bin/env bash
# Runs the libFuzzer targets: scripts/fuzz.sh [TARGET|all|weekly] [SECONDS]
#
# TARGET is one of the targets below (default: all, one after another),
# SECONDS how long each runs (default 60). "weekly" is the long run that is
# not part of every CI run (.ci/weekly): all targets, 1800 s each unless
# SECONDS is given. The fuzz build folder
# ($GEARFRAY_FUZZ_BUILD, default build-fuzz/) is configured with clang and
# built first when needed. Each target starts from a temporary copy of its
# seed corpus fuzz/corpus/TARGET/; the inputs it finds stay in that temporary
# folder and are removed afterwards, never added to the repository. A crash,
# hang or failed check saves the input under the build folder
# (fuzz/crashes/), prints its path and the command that replays it, and makes
# the exit status non-zero.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GEARFRAY_FUZZ_BUILD:-$root/build-fuzz}
targets=(scan arena_run exchange compiler rac_format memory_file debugger replay)
# One input running longer than this is a hang; more memory than this fails.
timeout_seconds=10
rss_limit_mb=2048

usage() {
  echo "usage: $0 [TARGET|all|weekly] [SECONDS]   TARGET: ${targets[*]}" >&2
  exit 2
}

which=${1:-all}
default_seconds=60
if [ "$which" = weekly ]; then
  which=all
  default_seconds=1800
fi
seconds=${2:-$default_seconds}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || usage
if [ "$which" = all ]; then
  chosen=("${targets[@]}")
else
  which=${which%_fuzz}
  [[ " ${targets[*]} " == *" $which "* ]] || usage
  chosen=("$which")
fi

if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^GEARFRAY_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$build is not a fuzz build folder (configure it with -DGEARFRAY_FUZZ=ON)" >&2
  exit 2
fi
CC=clang CXX=clang++ "$root/scripts/build.sh" "$build" -DGEARFRAY_FUZZ=ON >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/gearfray-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
crashes="$build/fuzz/crashes"
mkdir -p "$crashes"

failed=0
for target in "${chosen[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  log="$work/$target.log"
  status=0
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout="$timeout_seconds" \
    -rss_limit_mb="$rss_limit_mb" -print_final_stats=1 -artifact_prefix="$crashes/$target-" \
    "$corpus" >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ "$status" -eq 0 ]; then
    echo "$target: ${executions:-?} executions in $seconds s, nothing found"
  else
    failed=1
    saved=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    echo "$target: FAILED after ${executions:-?} executions (exit status $status)"
    grep -E 'FUZZ CHECK FAILED|^  [^ ]|ERROR: |SUMMARY: |runtime error' "$log" | head -20 | sed 's/^/  /'
    if [ -n "$saved" ]; then
      echo "  input saved: $saved"
      echo "  replay it:   $build/fuzz/${target}_fuzz $saved"
    else
      tail -20 "$log" | sed 's/^/  /'
    fi
  fi
done
exit "$failed"
