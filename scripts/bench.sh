#!/usr/bin/env bash
# Builds the game and its benchmark programs in a Release folder
# (build-release/, or the folder given) and prints every performance figure
# on a line of its own, "name: value unit (ratio)", each ratio against a
# baseline measured in the same run, so that two versions can be compared
# line by line. Takes some minutes; nothing here is part of ./test.
#
#   scripts/bench.sh [BUILD_FOLDER] [SECTION...]
#
# SECTION is any of tournament, screen, machine, recorder, league, sound,
# memory;
# without one, every section runs. (A build folder is named by a path with
# a slash in it, so "scripts/bench.sh ./build-release league" or
# "scripts/bench.sh league".)
#
# GEARFRAY_BENCH_OLD_COMPILE=PATH names another version's compile program:
# its peak memory on the same 1 MB robots is printed beside this one's
# (peak_rss_compile_1mb_*_old), measured in the same run.
#
# In-process figures come from the Google Benchmark programs
# (tournament_bench, machine_bench, arena_bench, audio_bench); whole
# processes are measured with strace (write calls) and /usr/bin/time (peak
# resident memory). Without strace the screen figures are left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
if [ $# -gt 0 ] && [[ $1 == */* ]]; then
  build=$1
  shift
  # The script changes folder as it goes: a relative build folder is taken
  # from where it was started.
  [[ $build == /* ]] || build=$PWD/$build
fi
sections=("$@")
jobs=2
# True when section $1 was asked for, or when none was.
want() {
  local section
  [ ${#sections[@]} -eq 0 ] && return 0
  for section in "${sections[@]}"; do [ "$section" = "$1" ] && return 0; done
  return 1
}
for section in "${sections[@]}"; do
  case $section in
    tournament | screen | machine | recorder | league | sound | memory) ;;
    *) echo "bench.sh: no section named $section (tournament screen machine recorder league sound memory)" >&2; exit 2 ;;
  esac
done

"$root/scripts/deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEARFRAY_TESTS=OFF >/dev/null
fi
ninja -C "$build" -j"$jobs" gearfray arena fast compile league tournament_standin \
  tournament_bench machine_bench arena_bench audio_bench machine_kernel >/dev/null

bin=$build/bin
tools=$build/libexec/gearfray
scratch=$(mktemp -d /tmp/gearfray-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# --- helpers ---------------------------------------------------------------

# One benchmark of a program as CSV: a header line and one line of figures.
bench_csv() {
  "$1" --benchmark_format=csv --benchmark_filter="^$2\$" 2>/dev/null
}

# A column of such CSV by its header name, times in seconds.
column() {
  awk -F, -v want="$2" '
    NR == 1 { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); if (h == want) c = i; if (h == "time_unit") u = i } }
    NR == 2 {
      v = $c
      if (want == "real_time" || want == "cpu_time") {
        scale = ($u == "ns") ? 1e-9 : ($u == "us") ? 1e-6 : ($u == "ms") ? 1e-3 : 1
        v = v * scale
      }
      printf "%.10g\n", v
    }' <<<"$1"
}

# "name: value unit (ratio)"; value and ratio are awk expressions.
figure() {
  awk -v name="$1" -v unit="$3" -v note="$5" "BEGIN {
    printf \"%s: %.4g %s (%.4g %s)\n\", name, $2, unit, $4, note }"
}

# Five compiled sample robots, for the arena programs.
mkdir -p "$scratch/arena"
"$root/scripts/prepare-play-folder.sh" "$scratch/arena" "$root/robots/samples" "$tools/compile" >/dev/null 2>&1
robots=(RAMMER SITTER SNIPER TRACKER WALLER)

# --- tournament overhead per game ----------------------------------------
if want tournament; then

# The tournament, the bare runs and the shell starts take turns game by
# game; the hub alone is the tournament with the stand-in in-process.
t=$(bench_csv "$bin/tournament_bench" 'BM_TournamentStandIn/.*')
h=$(bench_csv "$bin/tournament_bench" 'BM_TournamentInProcess/.*')
setup=$(bench_csv "$bin/tournament_bench" BM_CommandSetup)
gw=$(column "$t" game_wall); bw=$(column "$t" bare_wall); sw=$(column "$t" shell_wall)
gc=$(column "$t" game_cpu); bc=$(column "$t" bare_cpu)
sc="($(column "$t" shell_cpu) + $(column "$t" shell_child_cpu))"
hw=$(column "$h" game_wall); hc=$(column "$h" game_cpu)
figure shell_start_wall "$sw * 1e3" ms 1 "baseline"
figure shell_start_cpu "$sc * 1e3" ms 1 "baseline: the shell's CPU time and its starter's"
figure tournament_game_wall "$gw * 1e3" ms "$gw / $bw" "of a bare stand-in run"
figure tournament_hub_share_wall "($gw - $bw) * 1e3" ms "($gw - $bw) / $sw" "of a shell start"
figure tournament_hub_share_cpu "($gc - $bc) * 1e6" us "($gc - $bc) / $sc" "of a shell start's CPU time"
figure tournament_hub_alone_wall "$hw * 1e6" us "$hw / $sw" "of a shell start"
figure tournament_hub_alone_cpu "$hc * 1e6" us "$hc / $sc" "of a shell start's CPU time"
search=$(bench_csv "$bin/tournament_bench" 'BM_DirectorySearch/200')
names=$(bench_csv "$bin/tournament_bench" 'BM_DirectoryNames/200')
figure directory_search_200_cpu "$(column "$search" cpu_time) * 1e6" us \
  "$(column "$search" cpu_time) / $(column "$names" cpu_time)" "of reading the folder's names"
figure command_setup_cpu "$(column "$setup" cpu_time) * 1e6" us "$(column "$setup" cpu_time) / $sc" \
  "of a shell start's CPU time"

fi

# --- screen output ---------------------------------------------------------
if want screen; then

# Bytes and write calls to standard output of the hub whose keyboard
# types the printf format `before`, then `repeated` `count` times, then
# `after`.
hub_writes() {
  local before=$1 repeated=$2 count=$3 after=$4 log=$scratch/writes.log i
  # shellcheck disable=SC2059
  {
    printf "$before"
    for ((i = 0; i < count; i++)); do printf "$repeated"; done
    printf "$after"
  } >"$scratch/input"
  (cd "$scratch/menu" && GEARFRAY_SOUND=off strace -qq -e trace=write -o "$log" \
     "$bin/gearfray" <"$scratch/input" >/dev/null)
  awk -F'= ' '/^write\(1,/ { bytes += $NF; calls++ } END { print bytes + 0, calls + 0 }' "$log"
}

# Per redraw: the difference between `count` more redraws and none.
per_redraw() {
  local name=$1 before=$2 repeated=$3 after=$4 text=$5 count=40
  local wb wc ob oc
  read -r wb wc <<<"$(hub_writes "$before" "$repeated" "$count" "$after")"
  read -r ob oc <<<"$(hub_writes "$before" "$repeated" 0 "$after")"
  figure "${name}_bytes" "($wb - $ob) / $count" bytes "($wb - $ob) / $count / $text" "of its text alone"
  figure "${name}_writes" "($wc - $oc) / $count" writes "($wc - $oc) / $count" "of one write"
}

if command -v strace >/dev/null; then
  mkdir -p "$scratch/menu"
  # The printable text of each screen, without cursor moves or clearing.
  menu_text=$(printf '%s' "      GearFray Main Menu" "1) Create a new robot" \
    "2) Edit a robot's source code" "3) Compile a robot's source code" "4) Run a set of matches" \
    "5) Run a tournament" "6) Edit a robot include file" "7) Exit" "Option: " | wc -c)
  set_text=$(printf '%s' "Current robots selected:" "0: " "1: " "2: " "3: " "4: " "1 matches." \
    "'d' for done" "'a' to add a robot" "'r #' to remove a robot" "'n #' to set number of matches" \
    "'f' to toggle fast mode" "'x' to abort matches" "Option: " | wc -c)
  # An option that names nothing beeps and redraws the menu; "n 1" redraws
  # the match-set sub-menu.
  per_redraw menu_redraw "" '8\n' '7\n' "$menu_text"
  per_redraw match_set_redraw '4\n' 'n 1\n' 'x\n7\n' "$set_text"

  # The match on the screen, five sample robots, for some seconds.
  seconds=8
  start=$(date +%s.%N)
  (cd "$scratch/arena" && printf '1 1' >message.dat &&
     GEARFRAY_SEED=1 strace -qq -f -e trace=write -o "$scratch/arena.log" \
       timeout "$seconds" "$tools/arena" "${robots[@]}" </dev/null >/dev/null || true)
  end=$(date +%s.%N)
  # The first write enters the alternate screen; the second is the first
  # frame, which paints the whole screen.
  read -r first bytes calls <<<"$(awk -F'= ' '/write\(1,/ { n++; if (n == 2) f = $NF; b += $NF }
    END { print f + 0, b + 0, n + 0 }' "$scratch/arena.log")"
  elapsed=$(awk "BEGIN { print $end - $start }")
  # Baseline: a whole-screen paint at every one of the 25 frames a second.
  figure arena_animation_bytes "$bytes / $elapsed" bytes/s "$bytes / $elapsed / ($first * 25)" \
    "of a whole-screen paint every frame"
  figure arena_animation_writes "$calls / $elapsed" writes/s "$calls / $elapsed / 25" "of one a frame"
else
  echo "screen figures: n/a (strace is not installed)"
fi

fi

# --- the robot machine, the compiler, fast matches ---------------------------
if want machine; then

# The machine (threaded dispatch), its switch dispatch, the baseline machine
# (the machine before its threaded dispatch) and the loop in C++, in one
# run of the benchmark program, taking turns in random order, 5 times
# each; the medians count. "instructions" counts what a robot's budget
# counts (a scan as 50), "dispatched" each instruction once.
machines=$("$bin/machine_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_filter='^BM_(Machine|MachineSwitch|Baseline)(TypicalLoop|BusyRobot|CountingRobot)$|^BM_NativeTypicalLoop$' \
  2>/dev/null)
load=$(cut -d' ' -f1 /proc/loadavg)
# The header and the median line of one benchmark of that run.
median() { awk -v want="\"$1_median\"" -F, 'NR == 1 || $1 == want' <<<"$machines"; }
machine=$(median BM_MachineTypicalLoop)
switch=$(median BM_MachineSwitchTypicalLoop)
baseline=$(median BM_BaselineTypicalLoop)
native=$(median BM_NativeTypicalLoop)
busy=$(median BM_MachineBusyRobot)
busy_switch=$(median BM_MachineSwitchBusyRobot)
busy_baseline=$(median BM_BaselineBusyRobot)
counting=$(median BM_MachineCountingRobot)
counting_switch=$(median BM_MachineSwitchCountingRobot)
counting_baseline=$(median BM_BaselineCountingRobot)
echo "(the robot machine's figures: medians of 5 runs each, side by side; load average $load on $(nproc) cores)"
figure machine_instructions "$(column "$machine" instructions/s) / 1e6" M/s \
  "$(column "$machine" loops/s) / $(column "$native" loops/s)" "of the loop's speed in C++"
figure machine_baseline_instructions "$(column "$baseline" instructions/s) / 1e6" M/s \
  "$(column "$baseline" loops/s) / $(column "$native" loops/s)" "of the loop's speed in C++"
figure machine_dispatched "$(column "$machine" dispatched/s) / 1e6" M/s \
  "$(column "$machine" dispatched/s) / $(column "$baseline" dispatched/s)" "times the baseline machine's"
figure machine_switch_dispatched "$(column "$switch" dispatched/s) / 1e6" M/s \
  "$(column "$switch" dispatched/s) / $(column "$baseline" dispatched/s)" "times the baseline machine's"
figure machine_ns_per_instruction "1e9 / $(column "$machine" dispatched/s)" ns \
  "$(column "$baseline" dispatched/s) / $(column "$machine" dispatched/s)" "of the baseline machine's"
figure machine_busy_instructions "$(column "$busy" instructions/s) / 1e6" M/s \
  "$(column "$busy" instructions/s) / $(column "$busy_baseline" instructions/s)" "times the baseline machine's"
figure machine_switch_busy_instructions "$(column "$busy_switch" instructions/s) / 1e6" M/s \
  "$(column "$busy_switch" instructions/s) / $(column "$busy_baseline" instructions/s)" \
  "times the baseline machine's"
figure machine_counting_instructions "$(column "$counting" instructions/s) / 1e6" M/s \
  "$(column "$counting" instructions/s) / $(column "$counting_baseline" instructions/s)" \
  "times the baseline machine's"
figure machine_switch_counting_instructions "$(column "$counting_switch" instructions/s) / 1e6" M/s \
  "$(column "$counting_switch" instructions/s) / $(column "$counting_baseline" instructions/s)" \
  "times the baseline machine's"
# Cycles an instruction, where perf can count them: the cycles of a run of
# one benchmark over the instructions it dispatched.
cycles_per_instruction() {
  local out cycles
  out=$(perf stat -x, -e cycles -o "$scratch/perf" "$bin/machine_bench" --benchmark_format=csv \
    --benchmark_filter="^$1\$" 2>/dev/null)
  cycles=$(awk -F, '$3 == "cycles" { print $1; exit }' "$scratch/perf")
  awk -v c="$cycles" -v r="$(column "$out" dispatched/s)" -v i="$(column "$out" iterations)" \
    -v s="$(column "$out" cpu_time)" 'BEGIN { print c / (r * i * s) }'
}
if command -v perf >/dev/null && perf stat -x, -e cycles -o "$scratch/perf" true 2>/dev/null &&
   awk -F, '$3 == "cycles" && $1 ~ /^[0-9]+$/ { found = 1 } END { exit !found }' "$scratch/perf"; then
  new_cpi=$(cycles_per_instruction BM_MachineTypicalLoop)
  old_cpi=$(cycles_per_instruction BM_BaselineTypicalLoop)
  figure machine_cycles_per_instruction "$new_cpi" cycles "$new_cpi / $old_cpi" "of the baseline machine's"
else
  echo "machine_cycles_per_instruction: n/a (perf stat cannot count cycles here: $(command -v perf >/dev/null && echo 'no hardware counters' || echo 'perf is not installed'))"
fi
# Two kernels, the same work with the same checksum in the robot language
# (on the machine, through machine_kernel), in Lua 5.4, in LuaJIT's
# interpreter (-joff) and with its compiler, and in C++ at -O2
# (scripts/machine/): a sieve below 4,000 with the array handed to a
# function, and a targeting loop with a random generator, squared distances
# and a call. Each prints its checksum and the CPU seconds of its work; the
# fastest of three runs counts, and every time is a ratio of the same run's
# peers.
kernels=$root/scripts/machine
g++ -O2 -o "$scratch/kernels" "$kernels/kernels.cpp"
# "checksum seconds" of the fastest of three runs of the command.
best_kernel() {
  local i out sum seconds best_sum="" best=1e9
  for i in 1 2 3; do
    out=$("$@") || return 1
    read -r sum seconds _ <<<"$out"
    best_sum=$sum
    best=$(awk "BEGIN { print ($seconds < $best) ? $seconds : $best }")
  done
  echo "$best_sum $best"
}
peers=(robot cpp)
labels=("the robot machine" "C++ at -O2")
command -v lua5.4 >/dev/null && peers+=(lua54) && labels+=("Lua 5.4")
command -v luajit >/dev/null && peers+=(luajit_interpreter luajit) &&
  labels+=("LuaJIT's interpreter" "LuaJIT with its compiler")
for kernel in sieve target; do
  source_file=$kernels/${kernel^^}.RBC
  reps=$(awk '/^const REPS = / { gsub(/;/, "", $4); print $4 }' "$source_file")
  declare -A time=() sum=()
  for peer in "${peers[@]}"; do
    case $peer in
      robot) command=("$bin/machine_kernel" "$source_file") ;;
      cpp) command=("$scratch/kernels" "$kernel" "$reps") ;;
      lua54) command=(lua5.4 "$kernels/$kernel.lua") ;;
      luajit_interpreter) command=(luajit -joff "$kernels/$kernel.lua") ;;
      luajit) command=(luajit "$kernels/$kernel.lua") ;;
    esac
    read -r "sum[$peer]" "time[$peer]" <<<"$(best_kernel "${command[@]}")"
    [ "${sum[$peer]}" = "${sum[robot]}" ] ||
      echo "(kernel $kernel: $peer's checksum ${sum[$peer]} is not the robot's ${sum[robot]})"
  done
  # The robot machine's time against LuaJIT's interpreter's (or C++'s,
  # without LuaJIT); every peer's time with the robot machine's as a
  # ratio of it.
  base=cpp
  [ -n "${time[luajit_interpreter]:-}" ] && base=luajit_interpreter
  figure "kernel_${kernel}_robot" "${time[robot]} * 1e3" ms "${time[robot]} / ${time[$base]}" \
    "of $([ $base = cpp ] && echo "C++'s" || echo "LuaJIT's interpreter's") time"
  for i in "${!peers[@]}"; do
    peer=${peers[$i]}
    [ "$peer" = robot ] && continue
    figure "kernel_${kernel}_$peer" "${time[$peer]} * 1e3" ms "${time[robot]} / ${time[$peer]}" \
      "the robot machine's time over ${labels[$i]}'s"
  done
  unset time sum
done
[ ${#peers[@]} -eq 5 ] || echo "(kernels: lua5.4 or luajit is not installed; scripts/deps.sh installs them)"

compile=$(bench_csv "$bin/machine_bench" BM_CompileThousandLines)
tokens=$(bench_csv "$bin/machine_bench" BM_TokenizeThousandLines)
figure compile_1000_lines "$(column "$compile" cpu_time) * 1e3" ms \
  "$(column "$compile" cpu_time) / $(column "$tokens" cpu_time)" "of tokenizing it"
samples=$(bench_csv "$bin/arena_bench" FiveSampleRobots)
busy=$(bench_csv "$bin/arena_bench" FiveBusyRobots)
empty=$(bench_csv "$bin/arena_bench" FiveEmptyRobots)
figure fast_sample_matches "$(column "$samples" matches_per_s)" matches/s \
  "$(column "$samples" ticks_per_s) / $(column "$empty" ticks_per_s)" "of the ticks/s with idle robots"
figure fast_sample_ticks "$(column "$samples" ticks_per_s)" ticks/s \
  "$(column "$samples" ticks_per_s) / $(column "$empty" ticks_per_s)" "of idle robots'"
figure fast_busy_match "$(column "$busy" cpu_time) * 1e3" ms \
  "$(column "$busy" cpu_time) / $(column "$empty" cpu_time)" "of idle robots' 10,000 ticks"

fi

# --- the replay recorder and printing -------------------------------------------
if want recorder; then

# Five robots that print the time every tick and wait, against the same
# robots reading it into a variable; recorded as `fast` records a kept
# replay, and unrecorded as the league plays. The pairs take turns in
# random order, 9 times each; the medians count.
recorder=$("$bin/arena_bench" --benchmark_format=csv --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_filter='^(Five(Waiting|Printing)Robots(Unrecorded)?|Idle(Recorded|Unrecorded|EveryTickCopied))$' 2>/dev/null)
median_of() { awk -F, -v want="\"$1_median\"" 'NR == 1 || $1 == want' <<<"$recorder"; }
for kind in "" Unrecorded; do
  printing=$(median_of "FivePrintingRobots$kind")
  waiting=$(median_of "FiveWaitingRobots$kind")
  figure "print_every_tick${kind:+_${kind,,}}_cpu" "$(column "$printing" cpu_time) * 1e3" ms \
    "$(column "$printing" cpu_time) / $(column "$waiting" cpu_time)" "of robots that do not print"
done
recorded=$(median_of IdleRecorded)
unrecorded=$(median_of IdleUnrecorded)
copied=$(median_of IdleEveryTickCopied)
figure recorder_idle_cpu "$(column "$recorded" cpu_time) * 1e3" ms \
  "$(column "$recorded" cpu_time) / $(column "$copied" cpu_time)" "of the recorder that copied every tick"
figure recorder_off_idle_cpu "$(column "$unrecorded" cpu_time) * 1e3" ms \
  "$(column "$unrecorded" cpu_time) / $(column "$copied" cpu_time)" "of the recorder that copied every tick"

fi

# --- the league ----------------------------------------------------------------
if want league; then

# The same games of the five sample robots (seed 1, 100 games each of 5):
# played bare by `fast` one after another in one folder by a shell loop, the
# baseline; bare again by one such loop a core at once, each in a folder of
# its own with every core's share of the games (what this machine gives
# independent processes on all its cores: the most a runner can reach here);
# by the league on one core; by the league on every core; and by the league
# on every core with a process a game (--processes, the runner that the
# games on threads replaced). Each is run three times and the fastest run
# counts, wall time and CPU time (the process's and its children's) apart.
cores=$(nproc)
mkdir -p "$scratch/league" "$scratch/bare"
cp "$scratch/arena/"*.rac "$scratch/league/"
cp "$scratch/arena/"*.rac "$scratch/bare/"
(cd "$scratch/bare" && "$tools/league" --plan --seed 1 --games 100 --size 5 >plan.txt 2>/dev/null)
games=$(wc -l <"$scratch/bare/plan.txt")
cat >"$scratch/bare/bare.sh" <<BARE
while read -r number seed names; do
  printf '1 1\n' >message.dat
  GEARFRAY_SEED=\$seed GEARFRAY_REPLAYS_KEEP=0 '$tools/fast' \$names >/dev/null
done <\${1:-plan.txt}
BARE
# Neither records replays, as the league's games do not (their scratch
# folders go when they end).
# Core c's share: every cores-th game from the c-th, in folder bare-c.
for ((c = 1; c <= cores; c++)); do
  mkdir -p "$scratch/bare-$c"
  cp "$scratch/arena/"*.rac "$scratch/bare-$c/"
  awk -v c="$c" -v n="$cores" '(NR - c) % n == 0' "$scratch/bare/plan.txt" >"$scratch/bare-$c/plan.txt"
done
cat >"$scratch/bare/split.sh" <<SPLIT
for ((c = 1; c <= $cores; c++)); do
  (cd "$scratch/bare-\$c" && bash "$scratch/bare/bare.sh") &
done
wait
SPLIT
# "wall cpu" in seconds, the best of three runs each, in folder $1.
best_of_three() {
  local folder=$1 i wall cpu best_wall=1e9 best_cpu=1e9
  shift
  for i in 1 2 3; do
    rm -f "$folder"/league.*
    read -r wall cpu <<<"$(cd "$folder" && /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$@" >/dev/null 2>&1
      awk '{ print $1, $2 + $3 }' "$scratch/time")"
    best_wall=$(awk "BEGIN { print ($wall < $best_wall) ? $wall : $best_wall }")
    best_cpu=$(awk "BEGIN { print ($cpu < $best_cpu) ? $cpu : $best_cpu }")
  done
  echo "$best_wall $best_cpu"
}
read -r bare_wall bare_cpu <<<"$(best_of_three "$scratch/bare" bash bare.sh)"
read -r split_wall split_cpu <<<"$(best_of_three "$scratch/bare" bash split.sh)"
read -r one_wall one_cpu <<<"$(best_of_three "$scratch/league" "$tools/league" --seed 1 --games 100 --size 5 --jobs 1)"
cp "$scratch/league/league.json" "$scratch/one.json"
read -r all_wall all_cpu <<<"$(best_of_three "$scratch/league" "$tools/league" --seed 1 --games 100 --size 5 --jobs "$cores")"
cmp -s "$scratch/one.json" "$scratch/league/league.json" ||
  echo "(the league on $cores cores rated differently from one core)"
read -r processes_wall processes_cpu <<<"$(best_of_three "$scratch/league" "$tools/league" --seed 1 --games 100 \
  --size 5 --jobs "$cores" --processes)"
cmp -s "$scratch/one.json" "$scratch/league/league.json" ||
  echo "(the league with a process a game rated differently from the league on threads)"
figure bare_fast_game_cpu "$bare_cpu / $games * 1e3" "ms a game" 1 "baseline: fast run by a shell loop"
figure league_game_cpu "$one_cpu / $games * 1e3" "ms a game" "$one_cpu / $bare_cpu" "of a bare fast run's CPU time"
figure league_games_1_core "$games / $one_wall" games/s "$bare_wall / $one_wall" "of bare fast runs one after another"
figure bare_fast_games_all_cores "$games / $split_wall" games/s "($bare_wall / $split_wall) / $cores" \
  "parallel efficiency of independent fast loops on $cores cores: this machine's own"
figure league_games_all_cores "$games / $all_wall" games/s "($one_wall / $all_wall) / $cores" \
  "parallel efficiency on $cores cores"
figure league_processes_games_all_cores "$games / $processes_wall" games/s "$processes_wall / $all_wall" \
  "the league's games a second on threads over those with a process a game, on $cores cores"
figure league_processes_game_cpu "$processes_cpu / $games * 1e3" "ms a game" "$all_cpu / $processes_cpu" \
  "the league's CPU time on threads over that with a process a game"
figure league_parallel_share "(($one_wall / $all_wall) / $cores) / (($bare_wall / $split_wall) / $cores)" "" \
  "(($one_wall / $all_wall) / $cores) / (($bare_wall / $split_wall) / $cores)" \
  "of the machine's own parallel efficiency"

fi

# --- sound -------------------------------------------------------------------
if want sound; then

for name in Renderer Speaker Emulator_CNemuopl Emulator_CEmuopl Emulator_CTemuopl \
  Emulator_CKemuopl Emulator_CWemuopl; do
  row=$(bench_csv "$bin/audio_bench" "BM_$name")
  figure "sound_${name,,}" "$(column "$row" cpu_time) * 1e3" "ms a second" \
    "$(column "$row" cpu_time)" "of real time"
done

fi

# --- peak resident memory ------------------------------------------------------
if want memory; then

peak_kb() { /usr/bin/time -f %M -o "$scratch/peak" "$@" >/dev/null 2>&1 || true; cat "$scratch/peak"; }

shell_kb=$(peak_kb /bin/sh -c true)
figure peak_rss_shell "$shell_kb" KiB 1 "baseline"

# The tournament's games are played by the benchmark's stand-in arena,
# which only writes the exchange files.
mkdir -p "$scratch/big/tools"
ln -s "$bin/tournament_standin" "$scratch/big/tools/fast"
for i in $(seq -w 1 200); do : >"$scratch/big/ROBOT$i.rac"; done
idle_kb=$(cd "$scratch/big" && GEARFRAY_SOUND=off peak_kb "$bin/gearfray" <<<$'7')
figure peak_rss_hub_idle "$idle_kb" KiB "$idle_kb / $shell_kb" "of /bin/sh"
# Option 5, fast, 5 robots a game, 1 round, a key, then exit: 40 games.
hub_kb=$(cd "$scratch/big" && GEARFRAY_SOUND=off GEARFRAY_TOOLS="$scratch/big/tools" \
  peak_kb "$bin/gearfray" <<<$'5\ny\n5\n1\n\n7')
grep -q 'Total score after round 1' "$scratch/big/report.dat" || echo "(the 200-robot tournament did not play)"
figure peak_rss_hub_tournament_200 "$hub_kb" KiB "$hub_kb / $shell_kb" "of /bin/sh"
# The compiler on robots of 1 MB: its peak beyond compiling a one-line robot,
# as a multiple of the source's size. DENSE is the shortest tokens there
# are ("x+x+x..."); SPREAD is code as people write it, many functions of
# loops and tests.
old_compile=${GEARFRAY_BENCH_OLD_COMPILE:-}
mkdir -p "$scratch/compile"
(
  cd "$scratch/compile"
  echo 'func main() { }' >TINY.RBC
  awk 'BEGIN {
    print "var x;"; print "func main() {"
    line = "x = x"; for (i = 0; i < 36; i++) line = line "+x"; line = line ";"
    for (n = 0; n < 1000000 / (length(line) + 1); n++) print line
    print "}" }' >DENSE.RBC
  awk 'BEGIN {
    print "var table[64];"; print "var total;"
    for (f = 0; f < 3300; f++) {
      print "// helper " f ": works on the table"
      print "func helper" f "(a, b) {"
      print "    var k;"
      print "    for k = 0 to 7 {"
      print "        if a > b and table[k] < 700 { total += a * k - b; }"
      print "        else { table[k % 64] = (a + b) % 360; }"
      print "    }"
      print "    while total > 1000 { total = total / 2 - scan(a % 360, 5); }"
      print "    return total + " f ";"
      print "}"
    }
    print "func main() { total = helper0(1, 2); }" }' >SPREAD.RBC
)
# compile_peaks NAME_SUFFIX PROGRAM: both robots' figures for one compile program.
compile_peaks() {
  local suffix=$1 program=$2 tiny_kb kb bytes robot
  tiny_kb=$(cd "$scratch/compile" && peak_kb "$program" TINY)
  for robot in DENSE SPREAD; do
    kb=$(cd "$scratch/compile" && peak_kb "$program" "$robot")
    grep -q 'compiled without errors' "$scratch/compile/ERROR.TXT" || echo "($robot.RBC did not compile)"
    bytes=$(wc -c <"$scratch/compile/$robot.RBC")
    figure "peak_rss_compile_1mb_${robot,,}$suffix" "$kb" KiB "($kb - $tiny_kb) * 1024 / $bytes" \
      "times the source's size, beyond a one-line robot's peak"
  done
}
compile_peaks "" "$tools/compile"
if [ -n "$old_compile" ]; then compile_peaks _old "$old_compile"; fi
fast_kb=$(cd "$scratch/arena" && printf '1 1' >message.dat &&
  GEARFRAY_SEED=1 peak_kb "$tools/fast" "${robots[@]}")
figure peak_rss_fast_match "$fast_kb" KiB "$fast_kb / $shell_kb" "of /bin/sh"
fi
