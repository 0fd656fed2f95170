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

for program in compile arena fast debug edit; do
  run "$tools/$program" --help
  [ "$status" -eq 0 ] && contains "$out" "Usage: $program [OPTIONS]" || fail "$program --help: $out"
  run "$tools/$program" --version
  [ "$status" -eq 0 ] && [[ $out =~ ^$program\ \(gearfray\)\ [0-9] ]] || fail "$program --version: '$out'"
done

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
refused "gearfray replay: a replay plays alone, without ROBOT" "$gearfray" replay x.gfr ALPHA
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
  refused "$program: a match needs 2 to 5 robots, not 0"$'\n'"Usage: $program [OPTIONS] [ROBOT...]" "$tools/$program"
  refused "$program: a match needs 2 to 5 robots, not 1" "$tools/$program" ALPHA
  refused "not 7" "$tools/$program" ALPHA BETA ALPHA BETA ALPHA BETA ALPHA
  refused "$program: " "$tools/$program" -q ALPHA BETA
done
refused "Usage: compile [OPTIONS] NAME" "$tools/compile"
refused "Usage: debug [OPTIONS] NAME" "$tools/debug"
refused "Usage: edit [OPTIONS] FILE..." "$tools/edit"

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

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
