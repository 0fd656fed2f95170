#!/usr/bin/env bash
# The gearfray program and its companion programs as a shell user runs
# them: what each prints on standard output and standard error, its exit
# status, and that a refused command line writes no file.
#   front_door_e2e_test.sh GEARFRAY MANUAL
set -uo pipefail
gearfray=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
manual=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tools=$(cd "$(dirname "$gearfray")/../libexec/gearfray" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run WORD...: runs the words in $work/play, leaving $out, $err and $status.
run() {
  (cd "$work/play" && "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
contains() { [[ $1 == *"$2"* ]]; }

mkdir -p "$work/play"
cd "$work/play" || exit 1
printf 'func main() { drive(0, 10); }\n' >ALPHA.RBC
printf 'var count;\nfunc main() {\n  cont = 1;\n  drve(0, 10);\n}\n' >BAD.RBC
"$tools/compile" ALPHA 2>/dev/null || fail "ALPHA does not compile"
cp ALPHA.rac BETA.rac
cd / || exit 1

# ---------------------------------------------------------------- help
run "$gearfray" --help
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "--help: status $status, stderr '$err'"
for command in compile match debug edit help; do
  contains "$out" $'\n'"  $command " || fail "--help does not list $command: $out"
done
contains "$out" "Exit status: 0 when done, 1 when it failed, 2" || fail "--help gives no exit statuses"
overview=$out
run "$gearfray" help
[ "$status" -eq 0 ] && [ "$out" = "$overview" ] || fail "help is not --help"

run "$gearfray" --version
[ "$status" -eq 0 ] && [[ $out =~ ^gearfray\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: '$out'"

for command in compile match debug edit; do
  run "$gearfray" help "$command"
  [ "$status" -eq 0 ] && [ -z "$err" ] || fail "help $command: status $status, stderr '$err'"
  contains "$out" "Usage: gearfray $command [OPTIONS]" || fail "help $command: $out"
  contains "$out" "Exit status: 0 when done" || fail "help $command gives no exit statuses"
  explained=$out
  run "$gearfray" "$command" --help
  [ "$status" -eq 0 ] && [ "$out" = "$explained" ] || fail "$command --help differs from help $command"
done
run "$gearfray" help match
contains "$out" "--fast" || fail "help match does not explain --fast"

# Run on their own, the companion programs go by their commands' names.
for pair in compile:compile arena:match fast:match debug:debug edit:edit; do
  program=${pair%%:*}
  command=${pair#*:}
  run "$tools/$program" --help
  [ "$status" -eq 0 ] && contains "$out" "Usage: gearfray $command [OPTIONS]" || fail "$program --help: $out"
  run "$tools/$program" --version
  [ "$status" -eq 0 ] && [[ $out =~ ^$program\ \(gearfray\)\ [0-9] ]] || fail "$program --version: '$out'"
  # A flag takes no value.
  run "$tools/$program" --version=1
  [ "$status" -eq 2 ] && contains "$err" "gearfray $command: --version takes no value" ||
    fail "$program --version=1: status $status, '$err'"
done

# Each command's help is its own; play's comes from the front door.
run "$gearfray" replay --help
[ "$status" -eq 0 ] && contains "$out" "Usage: gearfray replay [OPTIONS] FILE" || fail "replay --help: $out"
contains "$out" "ROBOT" && fail "replay --help explains the match's ROBOT: $out"
contains "$out" "--fast" && fail "replay --help explains --fast: $out"
run "$gearfray" play --help
[ "$status" -eq 0 ] && contains "$out" "Usage: gearfray play" && contains "$out" "GEARFRAY_PLAY" ||
  fail "play --help: $out"

# ------------------------------------------------------- usage errors
# A refused command line: status 2, a message and the usage on stderr,
# nothing on stdout, and the folder exactly as it was.
printf '2 5' >"$work/play/message.dat"
printf '7 7\n' >"$work/play/score.dat"
before=$(cd "$work/play" && ls -l --time-style=+%s.%N && cat message.dat score.dat)
refused() {
  local expected=$1
  shift
  run "$@"
  [ "$status" -eq 2 ] || fail "$*: status $status, not 2"
  [ -z "$out" ] || fail "$*: printed '$out' on stdout"
  contains "$err" "$expected" || fail "$*: stderr '$err' lacks '$expected'"
  local now
  now=$(cd "$work/play" && ls -l --time-style=+%s.%N && cat message.dat score.dat)
  [ "$now" = "$before" ] || fail "$*: the folder changed"
}
hint="Run 'gearfray --help' for the commands."
refused "gearfray: 'fight' is not a gearfray command"$'\n'"$hint" "$gearfray" fight ALPHA BETA
refused "gearfray: unknown option '--fats'"$'\n'"$hint" "$gearfray" --fats
refused "gearfray: 'fight' is not a gearfray command" "$gearfray" help fight
refused "gearfray match: a match needs 2 to 5 robots, not 0"$'\n'"Usage: gearfray match [OPTIONS] [ROBOT...]" "$gearfray" match
refused "gearfray replay: too many arguments: 'ALPHA' was not expected" "$gearfray" replay x.gfr ALPHA
refused "gearfray replay: FILE is missing"$'\n'"Usage: gearfray replay [OPTIONS] FILE" "$gearfray" replay
contains "$err" "--replay" && fail "gearfray replay alone names --replay: '$err'"
refused "gearfray: --version takes no value" "$gearfray" --version=1
refused "gearfray league: --games takes a whole number from 1 to 100000, not 'abc'" "$gearfray" league --games abc
refused "gearfray league: unknown option '--gmaes'"$'\n' "$gearfray" league --gmaes 3
contains "$err" "The following argument" && fail "the library's own words came through: '$err'"
refused "gearfray match: a match needs 2 to 5 robots, not 1" "$gearfray" match ALPHA
refused "a match needs 2 to 5 robots, not 1" "$gearfray" match --fast ALPHA
refused "a match needs 2 to 5 robots, not 6" "$gearfray" match --fast ALPHA BETA ALPHA BETA ALPHA BETA
refused "Run 'gearfray match --help' for more information." "$gearfray" match --bogus ALPHA BETA
refused "Usage: gearfray compile [OPTIONS] NAME" "$gearfray" compile
refused "gearfray compile: " "$gearfray" compile --bogus ALPHA
refused "gearfray compile: " "$gearfray" compile ALPHA BETA
refused "is not the name of a robot in this folder" "$gearfray" compile ../ALPHA
refused "Usage: gearfray debug [OPTIONS] NAME" "$gearfray" debug
refused "Usage: gearfray edit [OPTIONS] FILE..." "$gearfray" edit
for program in arena fast; do
  refused "gearfray match: a match needs 2 to 5 robots, not 0"$'\n'"Usage: gearfray match [OPTIONS] [ROBOT...]" "$tools/$program"
  refused "gearfray match: a match needs 2 to 5 robots, not 1" "$tools/$program" ALPHA
  refused "not 7" "$tools/$program" ALPHA BETA ALPHA BETA ALPHA BETA ALPHA
  refused "gearfray match: unknown option '-q'" "$tools/$program" -q ALPHA BETA
done
refused "Usage: gearfray compile [OPTIONS] NAME" "$tools/compile"
refused "Usage: gearfray debug [OPTIONS] NAME" "$tools/debug"
refused "Usage: gearfray edit [OPTIONS] FILE..." "$tools/edit"

# ------------------------------------------------------------ compile
run "$gearfray" compile BAD
[ "$status" -eq 1 ] || fail "compile BAD: status $status, not 1"
expected="BAD.RBC:3:3: error: there is no variable named 'cont'"
contains "$err" "$expected" || fail "compile BAD: stderr '$err'"
contains "$err" $'\n'"   cont = 1;"$'\n'"   ^"$'\n' || fail "compile BAD: no source line and caret: '$err'"
contains "$err" "BAD.RBC:3:3: note: did you mean 'count'?" || fail "compile BAD: no suggestion: '$err'"
contains "$err" "BAD.RBC:4:3: note: did you mean 'drive'?" || fail "compile BAD: no built-in suggestion: '$err'"
listing=$(cat "$work/play/ERROR.TXT")
contains "$listing" "BAD.RBC line 3 column 3: there is no variable named 'cont'" ||
  fail "ERROR.TXT lost its listing: $listing"
contains "$listing" "did you mean" && fail "ERROR.TXT got the suggestion"
run "$gearfray" compile GHOST
[ "$status" -eq 1 ] && contains "$err" "GHOST.RBC" || fail "compile GHOST: status $status, '$err'"
run "$gearfray" compile ALPHA
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "compile ALPHA: status $status, '$err'"
# Run by the hub, the compiler leaves its messages to ERROR.TXT.
run env GEARFRAY_HUB=1 "$tools/compile" BAD
[ "$status" -eq 1 ] && [ -z "$err" ] || fail "hub's compile BAD: status $status, '$err'"

# -------------------------------------------------------------- match
run env GEARFRAY_SEED=3 "$gearfray" match --fast ALPHA NOBODY BETA
[ "$status" -eq 0 ] || fail "match with a missing robot: status $status"
contains "$err" "NOBODY" || fail "the missing robot is not named on stderr: '$err'"
contains "$out" "seed 3, " || fail "no result line: '$out'"
[[ $(cat "$work/play/score.dat") =~ ^-?[0-9]+\ 0\ -?[0-9]+$ ]] || fail "score.dat: $(cat "$work/play/score.dat")"
[ "$(cat "$work/play/message.dat")" = 0 ] || fail "message.dat: $(cat "$work/play/message.dat")"

# Robots named by their files, as tab completion gives them.
run env GEARFRAY_SEED=3 "$gearfray" match --fast ALPHA.rac beta.RAC
[ "$status" -eq 0 ] && contains "$out" ": ALPHA " && contains "$out" ", beta " ||
  fail "match ALPHA.rac beta.RAC: status $status, '$out' '$err'"
run "$gearfray" compile ALPHA.rac
[ "$status" -eq 0 ] || fail "compile ALPHA.rac: status $status, '$err'"
# A match that none of its robots can play is not played.
rm -f "$work/play/score.dat"
run "$gearfray" match --fast NOBODY GHOST
[ "$status" -eq 1 ] && contains "$err" "gearfray match: no robot could be loaded" ||
  fail "a match of no robot: status $status, '$err'"
contains "$err" "NOBODY" && contains "$err" "GHOST" || fail "the robots are not named: '$err'"
[ ! -e "$work/play/score.dat" ] || fail "a match of no robot wrote score.dat"

# Off a terminal a match plays as --fast does: its line, no escape sequence.
run env GEARFRAY_SEED=3 "$gearfray" match ALPHA BETA
[ "$status" -eq 0 ] && [[ $out == "seed 3, "* ]] && [ "$(wc -l <"$work/out")" -eq 1 ] ||
  fail "match off a terminal: status $status, '$out' '$err'"
grep -q $'\x1b' "$work/out" "$work/err" && fail "match off a terminal wrote escape sequences"

# ------------------------------------------------------------- replay
replay=$(cd "$work/play" && ls replays/*.gfr | tail -n 1)
[ -n "$replay" ] || fail "the matches left no replay"
run "$gearfray" replay "$replay"
[ "$status" -eq 2 ] && [ -z "$out" ] && contains "$err" "gearfray replay: a replay plays back on a terminal" ||
  fail "replay off a terminal: status $status, '$out' '$err'"
run "$gearfray" replay --asciicast match.cast "$replay"
[ "$status" -eq 0 ] && [ -z "$err" ] && head -n 1 "$work/play/match.cast" | grep -q '"version": *2' ||
  fail "replay --asciicast: status $status, '$err', $(head -c 200 "$work/play/match.cast" 2>&1)"
run "$gearfray" replay --speed 64 --html match.html "$replay"
[ "$status" -eq 0 ] && [ -z "$err" ] && grep -q '<canvas id="field"' "$work/play/match.html" &&
  grep -q '"speed":64' "$work/play/match.html" || fail "replay --speed 64 --html: status $status, '$err'"
run "$gearfray" replay --speed 8 "$replay"
[ "$status" -eq 2 ] && contains "$err" "gearfray replay: --speed goes with --asciicast or --html" ||
  fail "replay --speed without a file to write: status $status, '$err'"
run "$gearfray" replay --html x.html nothing.gfr
[ "$status" -eq 1 ] && contains "$err" "gearfray replay: cannot read nothing.gfr" && [ ! -e "$work/play/x.html" ] ||
  fail "replay --html of no replay: status $status, '$err'"
run "$gearfray" help replay
for option in --asciicast --html --speed; do
  contains "$out" "$option" || fail "help replay does not explain $option: $out"
done

# The hub's own command lines: names only, which may look like options.
cp "$work/play/ALPHA.rac" "$work/play/-q.rac"
cp "$work/play/ALPHA.rac" "$work/play/--help.rac"
printf '1 1' >"$work/play/message.dat"
run env GEARFRAY_HUB=1 GEARFRAY_SEED=3 "$tools/fast" -q --help GONE
[ "$status" -eq 0 ] || fail "the hub's fast -q --help GONE: status $status, '$err'"
[[ $(cat "$work/play/score.dat") =~ ^-?[0-9]+\ -?[0-9]+\ 0$ ]] || fail "hub's score.dat: $(cat "$work/play/score.dat")"
[ "$(cat "$work/play/message.dat")" = 0 ] || fail "hub's message.dat: $(cat "$work/play/message.dat")"
contains "$err" "GONE" || fail "the hub's missing robot is not named: '$err'"

run env GEARFRAY_HUB=1 VISUAL=echo "$tools/edit" -x.RBC
[ "$status" -eq 0 ] && contains "$out" "-x.RBC" || fail "the hub's edit -x.RBC: $status '$out' '$err'"
# The editor does not inherit the hub's mark.
run env GEARFRAY_HUB=1 VISUAL='printenv GEARFRAY_HUB || echo unmarked' "$tools/edit" A.RBC
[[ $out == unmarked* ]] || fail "the editor saw the hub's mark: '$out'"

# --------------------------------------------------------- manual page
[ -f "$manual" ] || fail "no manual page at $manual"
grep -q '^\.TH GEARFRAY 6 ' "$manual" || fail "the manual page has no .TH line for section 6"
for command in compile match debug edit; do
  grep -q "^\.SS gearfray $command\$" "$manual" || fail "the manual page has no section on $command"
done
grep -qF 'Usage: gearfray compile [OPTIONS] NAME' "$manual" || fail "the manual page lacks compile's usage"
grep -qF '\-\-fast' "$manual" || fail "the manual page does not explain --fast"
grep -q '^\.TH GEARFRAY 6 [0-9]' "$manual" || fail "the manual page has no date"
for name in GEARFRAY_SEED GEARFRAY_REPLAYS_KEEP GEARFRAY_TOOLS GEARFRAY_PLAY GEARFRAY_SOUND NO_COLOR \
  GEARFRAY_RULES stats.json results.jsonl replays/ league.jsonl 'arena\-speed.txt' .gearfray.lock; do
  grep -qF -- "$name" "$manual" || fail "the manual page does not name $name"
done
grep -q '^\.SS gearfray play$' "$manual" || fail "the manual page has no section on play"

# ---------------------------------------------------------- play folder
# From the build tree as from an installed game: the samples come from the
# game's own share/gearfray/.
printf '7\n' | env GEARFRAY_PLAY="$work/fresh" GEARFRAY_SOUND=off "$gearfray" play >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "gearfray play: status $status, '$(cat "$work/err")'"
grep -q "Thank you for playing Gearfray" "$work/out" || fail "gearfray play did not play"
[ -s "$work/fresh/SNIPER.rac" ] && [ -f "$work/fresh/SNIPER.RBC" ] && [ -f "$work/fresh/AIMING.RIN" ] ||
  fail "gearfray play did not prepare $work/fresh: $(ls "$work/fresh")"
printf '7\n' | env -u GEARFRAY_PLAY HOME="$work/home" GEARFRAY_SOUND=off "$gearfray" play >/dev/null 2>&1
[ -s "$work/home/gearfray-play/TRACKER.rac" ] || fail "gearfray play without GEARFRAY_PLAY did not use ~/gearfray-play"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
