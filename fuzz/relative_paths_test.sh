#!/usr/bin/env bash
# A fuzz target run as a player runs it, from a folder of its own with a
# relative corpus and a relative artifact prefix: it reads every seed of
# the corpus and adds what it finds there, however it moves about itself.
# Usage: relative_paths_test.sh TARGET_PROGRAM SEED_FOLDER
set -euo pipefail
target=$1
seeds=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/gearfray-fuzz-paths-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir corpus found
cp -R "$seeds/." corpus/
# libFuzzer leaves empty files out of its count.
count=$(find corpus -type f -size +0 | wc -l)
"$target" -runs=2000 -artifact_prefix=found/ corpus >log 2>&1 || { cat log; exit 1; }
if ! grep -q "seed corpus: files: $count " log; then
  echo "FAIL: the relative corpus was not read whole ($count seeds):" >&2
  grep -i "corpus" log >&2 || true
  exit 1
fi
echo "read $count seeds from a relative corpus"
