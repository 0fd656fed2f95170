#!/usr/bin/env bash
# The bash completion of gearfray, run as bash runs it on Tab: what it offers
# for the commands, their options, the robots of the folder and the replays.
#   gearfray.bash-completion_test.sh COMPLETION GEARFRAY
set -uo pipefail
completion=$1
gearfray_folder=$(cd "$(dirname "$2")" && pwd)
export PATH=$gearfray_folder:$PATH
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# shellcheck source=/dev/null
source "$completion"

# complete WORD...: the offers for the last word, one a line, sorted.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMPREPLY=()
  _gearfray
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
# expect "WORDS" "OFFER..."
expect() {
  local line=$1
  shift
  local got wanted
  got=$(read -ra words <<<"$line"; [[ $line == *" " ]] && words+=(""); complete_line "${words[@]}")
  wanted=$(printf '%s\n' "$@" | sort)
  [ "$got" = "$wanted" ] || fail "'$line': got [$(echo $got)], wanted [$(echo $wanted)]"
}
# offers "WORDS" "OFFER..." : each offer is among what is offered
offers() {
  local line=$1
  shift
  local got
  got=$(read -ra words <<<"$line"; [[ $line == *" " ]] && words+=(""); complete_line "${words[@]}")
  for offer in "$@"; do
    grep -qx -- "$offer" <<<"$got" || fail "'$line' does not offer $offer: [$(echo $got)]"
  done
}

cd "$work" || exit 1
touch SNIPER.rac SNIPER.RBC rammer.RAC TANK.RBC AIM.RIN notes.txt
mkdir -p replays/old
touch replays/00000001-20261216-180405.gfr replays/00000002-20261216-180410.gfr replays/list.txt
touch replays/old/00000003-20261216-190000.gfr

offers "gearfray " compile match replay debug edit league play challenge help
expect "gearfray ma" match
expect "gearfray --v" --version
expect "gearfray help re" replay
# robots by name, once each, from their compiled files (any letter case)
expect "gearfray match " SNIPER rammer
expect "gearfray match SNIPER r" rammer
expect "gearfray league --games 5 " SNIPER rammer
expect "gearfray debug " SNIPER rammer
expect "gearfray debug SNIPER --against s" still square
expect "gearfray challenge " SNIPER rammer
expect "gearfray challenge --games " 
expect "gearfray league --html r" replays
# and the compiler's from their sources
expect "gearfray compile " SNIPER TANK
# options come from each command's help
offers "gearfray match --" --fast --help --version
offers "gearfray league --" --seed --games --size --jobs --resume --results --ratings --plan --rate
expect "gearfray league --seed " 
expect "gearfray match -- --" 
# the replays, and the folders on the way to others
expect "gearfray replay " replays/00000001-20261216-180405.gfr replays/00000002-20261216-180410.gfr
expect "gearfray replay replays/o" replays/old/
expect "gearfray replay replays/old/" replays/old/00000003-20261216-190000.gfr
offers "gearfray edit A" AIM.RIN

[ "$failures" -eq 0 ] || exit 1
echo "ok"
