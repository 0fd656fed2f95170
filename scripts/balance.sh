#!/usr/bin/env bash
# Measures the balance of the third edition's world with the game's own
# programs and prints every figure on a line of its own, "name: value",
# with the goal it is held to. Anyone can rerun it: every match comes from
# a fixed seed, so the same build gives the same figures.
#
#   scripts/balance.sh [BUILD_FOLDER]
#
# BUILD_FOLDER (default build/) holds libexec/gearfray/{compile,fast,league}.
# The robots are the samples of robots/samples/ and the test robots of
# scripts/balance/. GEARFRAY_RULES is set to 3 for every match (the figures
# are the third edition's); BALANCE_JOBS (default 4) matches run at once.
#
# The figures:
#   runner_melee_rank     the place of RUNNER (runs, never fires) in a melee
#                         league (5 a game) of the samples and it; goal: the
#                         bottom half
#   time_limit_melee      matches of 100 melees (5 samples) that reach tick
#                         10000; goal: under 1
#   time_limit_duel       the same of 100 duels (2 samples)
#   ears_beat_deaf        duels of 100 that EARS (moves off when it hears a
#                         shot) wins against DEAF (the same robot without
#                         that); goal: at least 60
#   power_P_vs_TARGET     wins of 100 duels of GUNNER_P (fires power P
#                         only) against TARGET; goal: each power best
#                         against one target
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Made absolute: the matches run in folders of their own.
build=$(cd "${1:-$root/build}" && pwd) || { echo "balance.sh: no build folder ${1:-$root/build}" >&2; exit 2; }
tools=$build/libexec/gearfray
jobs=${BALANCE_JOBS:-4}
for program in compile fast league; do
  [ -x "$tools/$program" ] || { echo "balance.sh: no $tools/$program: build the game first" >&2; exit 2; }
done
export GEARFRAY_RULES=3 GEARFRAY_SOUND=off

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cp "$root"/robots/samples/*.RBC "$root"/robots/samples/*.RIN "$root"/scripts/balance/*.RBC "$work"/
samples=()
for source in "$root"/robots/samples/*.RBC; do samples+=("$(basename "$source" .RBC)"); done
(
  cd "$work"
  for source in *.RBC; do
    "$tools/compile" "${source%.RBC}" >/dev/null || { echo "balance.sh: cannot compile $source" >&2; exit 1; }
  done
)

# One fast match in a folder of its own: "INDEX SEED ROBOT..." in, the
# index, the tick it ended at and the scores out ("INDEX TICK SCORE...").
cat >"$work/one.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
index=$1
seed=$2
shift 2
here=$(mktemp -d -p "$WORK")
trap 'rm -rf -- "$here"' EXIT
for robot in "$@"; do cp "$WORK/$robot.rac" "$here/"; done
cd "$here"
line=$(GEARFRAY_SEED=$seed "$FAST" "$@" </dev/null 2>/dev/null | tail -n 1)
tick=$(sed -n 's/.*ended at tick \([0-9]*\):.*/\1/p' <<<"$line")
read -r -a scores <score.dat
echo "$index $tick ${scores[*]}"
EOF
chmod +x "$work/one.sh"
export WORK=$work FAST=$tools/fast

# Plays "SEED ROBOT..." lines from standard input, $jobs at once; prints
# one result line each, in the order given (the matches end in any order:
# each line is numbered, and the results sorted back by that number).
play() { awk '{ print NR, $0 }' | xargs -P "$jobs" -L 1 "$work/one.sh" | sort -n -k1,1 | cut -d' ' -f2-; }

# The count of lines of standard input whose tick is 10000.
at_limit() { awk '$1 == 10000 { n++ } END { print n + 0 }'; }

# --- RUNNER in a melee league of the samples ---
(
  cd "$work"
  "$tools/league" --seed 30 --games 60 --size 5 --jobs "$jobs" "${samples[@]}" RUNNER >/dev/null 2>&1
)
rank=$(awk -F, '$2 == "RUNNER" { print $1 }' "$work/league.csv")
count=$(($(wc -l <"$work/league.csv") - 1))
echo "runner_melee_rank: $rank of $count (goal: bottom half)"

# --- time limit: melees and duels of the samples ---
fighters=(DODGER LEADER PACK RAMMER SNIPER TRACKER WALLER SITTER)
melee=$(for seed in $(seq 1 100); do
  line="$seed"
  for k in 0 1 2 3 4; do line+=" ${fighters[$(((seed * 3 + k * 5 + k * k) % 8))]}"; done
  echo "$line"
done | play | at_limit)
echo "time_limit_melee: $melee of 100 (goal: under 1)"
duel=$(for seed in $(seq 1 100); do
  echo "$seed ${fighters[$((seed % 8))]} ${fighters[$(((seed / 8 + seed + 1) % 8))]}"
done | play | at_limit)
echo "time_limit_duel: $duel of 100 (goal: under 1)"

# --- hearing: EARS against DEAF, each in both places ---
ears=$(for seed in $(seq 1 100); do
  if ((seed % 2)); then echo "$seed EARS DEAF"; else echo "$seed DEAF EARS"; fi
done | play | awk 'NR % 2 == 1 && $2 > $3 { n++ } NR % 2 == 0 && $3 > $2 { n++ } END { print n + 0 }')
echo "ears_beat_deaf: $ears of 100 (goal: at least 60)"

# --- powers: each gunner against each target ---
for target in SITTER CRAWLER CRUISER RUNNER; do
  for power in 1 2 3; do
    for seed in $(seq 1 100); do echo "$seed GUNNER$power $target"; done | play |
      awk -v name="power_${power}_vs_$target" '$2 > $3 { t += $1; n++ }
        END { printf "%s: %d of 100 won, in %s ticks on average\n", name, n, n ? int(t / n) : "-" }'
  done
done
