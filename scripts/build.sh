#!/usr/bin/env bash
# Configures and builds in build/, or in the folder given.
#
#   build.sh [DIR [CMAKE-OPTION...]]   everything (tests included unless the
#                                      options turn them off); configures
#                                      again whenever options are given
#   build.sh --game [DIR]              only the game: the hub, its companion
#                                      programs and the manual page. A new
#                                      folder is configured without the tests;
#                                      one that ./test configured is used as it
#                                      stands, and only the game's targets are
#                                      built in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=false
if [ "${1:-}" = --game ]; then
  game=true
  shift
fi
build=${1:-$root/build}
shift || true

if $game; then
  "$root/scripts/deps.sh" game
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DGEARFRAY_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" --target game
  exit 0
fi

"$root/scripts/deps.sh"
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
fi
cmake --build "$build"
