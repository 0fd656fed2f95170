#!/usr/bin/env bash
# Prepares a play folder twice, with a player's own files in place, and
# checks that every sample robot is there and compiled and that nothing of
# the player's was overwritten; then prepares it again with the ladder, as
# ./play does.
#   prepare-play-folder_test.sh SCRIPT SAMPLES COMPILE [LADDER]
set -euo pipefail
script=$1
samples=$2
compile=$3
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
folder=$work/play
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$folder"
# The player's own version of a sample, in another letter case, with no
# compiled robot yet; a compiled robot of the player's under a sample's name;
# a listing and a robot of the player's own.
printf 'func main() { drive(90, 50); }\n' >"$folder/rammer.rbc"
printf 'PLAYER RAC\n' >"$folder/Sniper.RAC"
printf 'PLAYER LISTING\n' >"$folder/ERROR.TXT"
printf 'func main() { }\n' >"$folder/MINE.RBC"
cp "$folder/rammer.rbc" "$work/rammer.before"

"$script" "$folder" "$samples" "$compile"
first=$(cd "$folder" && ls -l --time-style=+%s.%N | sort)
sleep 0.05
"$script" "$folder" "$samples" "$compile"
second=$(cd "$folder" && ls -l --time-style=+%s.%N | sort)
[ "$first" = "$second" ] || fail "the second run changed the folder"

cmp -s "$folder/rammer.rbc" "$work/rammer.before" || fail "the player's rammer.rbc was overwritten"
[ ! -e "$folder/RAMMER.RBC" ] || fail "a sample was copied beside the player's rammer.rbc"
[ "$(cat "$folder/Sniper.RAC")" = "PLAYER RAC" ] || fail "the player's Sniper.RAC was overwritten"
[ ! -e "$folder/SNIPER.rac" ] || fail "SNIPER was compiled beside the player's Sniper.RAC"
[ "$(cat "$folder/ERROR.TXT")" = "PLAYER LISTING" ] || fail "ERROR.TXT was overwritten"
[ ! -e "$folder/MINE.rac" ] || fail "a robot that is no sample was compiled"

for sample in "$samples"/*.RBC "$samples"/*.RIN; do
  name=$(basename "$sample")
  [ -n "$(find "$folder" -maxdepth 1 -iname "$name")" ] || fail "$name is missing"
done
for sample in "$samples"/*.RBC; do
  robot=$(basename "$sample" .RBC)
  rac=$(find "$folder" -maxdepth 1 -iname "$robot.rac")
  [ -n "$rac" ] || fail "$robot has no compiled robot"
  [ -s "$rac" ] || fail "$rac is empty"
done
# The player's rammer was compiled from the player's source, not the sample's.
(cd "$work" && mkdir fresh && cp "$samples"/* fresh/ && cd fresh && "$compile" RAMMER >/dev/null)
! cmp -s "$folder/RAMMER.rac" "$work/fresh/RAMMER.rac" || fail "RAMMER.rac is the sample's, not the player's"
# A relative path to the compiler works as well as an absolute one.
(cd "$(dirname "$compile")" && "$script" "$work/relative" "$samples" "./$(basename "$compile")")
[ -s "$work/relative/SITTER.rac" ] || fail "a relative path to the compiler compiled nothing"
# More sample folders after the compiler: each one's robots come in too, a
# missing one is passed over, and a name that two folders hold comes from
# the first.
mkdir -p "$work/ladder"
printf 'func main() { drive(45, 30); }\n' >"$work/ladder/RUNG1.RBC"
printf 'func main() { }\n' >"$work/ladder/SITTER.RBC"
"$script" "$work/both" "$samples" "$compile" "$work/missing" "$work/ladder"
[ -s "$work/both/RUNG1.rac" ] || fail "a robot of the second folder was not copied and compiled"
cmp -s "$work/both/SITTER.RBC" "$samples/SITTER.RBC" || fail "the second folder's SITTER replaced the first's"

# The ladder's rungs come after the samples: every rung is there and
# compiled, a sample of the same name stays the sample, and the player's
# own version of a rung stays the player's.
if [ $# -ge 4 ]; then
  ladder=$4
  printf 'func main() { drive(0, 20); }\n' >"$folder/Rover.rbc"
  cp "$folder/Rover.rbc" "$work/rover.before"
  cp "$folder/SITTER.RBC" "$work/sitter.before"
  "$script" "$folder" "$ladder" "$compile"
  cmp -s "$folder/Rover.rbc" "$work/rover.before" || fail "the player's Rover.rbc was overwritten"
  [ ! -e "$folder/ROVER.RBC" ] || fail "a rung was copied beside the player's Rover.rbc"
  cmp -s "$folder/SITTER.RBC" "$work/sitter.before" || fail "the sample SITTER.RBC was replaced by the rung's"
  for rung in $(awk '!/^#/ && NF { print $1 }' "$ladder/LADDER.TXT"); do
    [ -n "$(find "$folder" -maxdepth 1 -iname "$rung.RBC")" ] || fail "the rung $rung is missing"
    [ -s "$(find "$folder" -maxdepth 1 -iname "$rung.rac")" ] || fail "the rung $rung has no compiled robot"
  done
  [ ! -e "$folder/LADDER.TXT" ] || fail "the ladder's list was copied into the play folder"
fi
echo "ok"
