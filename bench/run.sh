#!/usr/bin/env bash
# answergen's speed, side by side with the floor (bench/floor.c: the same work
# by the most direct system calls) and with a shell loop of rm, cp and mv.
#
# Then tests at once: a CPU-bound solution of about 0.25 s a test, 48 tests,
# answergen -j N (N half the cores, at most 8) against answergen -j 1 and
# against xargs -P N over a script that runs each test in a folder of its
# own; and how soon after its limit a solution that never ends is ended.
#
# Usage: bench/run.sh [TESTS]     (default 1000)
#   ROUNDS=N      rounds of measurement (default 10)
#   PAR_ROUNDS=N  rounds of the tests at once (default 3)
#   BENCH_DIR=D   where the tasks are made (default /dev/shm/answergen-bench:
#                 in memory, so that the disk's journal flushes, which differ
#                 from run to run by tens of percent, do not drown the tool's
#                 share; name a folder on a disk to measure there). It is
#                 removed at the end.
# Needs hyperfine, cc, fpc, python3; builds in build-bench/ beside the sources.
set -euo pipefail

tests=${1:-1000}
rounds=${ROUNDS:-10}
par_rounds=${PAR_ROUNDS:-3}
par_tests=48
cores=$(nproc)
jobs=$((cores / 2))
[ "$jobs" -gt 8 ] && jobs=8
[ "$jobs" -lt 1 ] && jobs=1
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-bench
if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=/dev/shm/answergen-bench
else
  work=$out/work
fi
options='-v0 -l-'

for tool in hyperfine cc fpc python3 cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

echo "building answergen (Release) and the floor..."
cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/build" --target answergen >/dev/null
cc -O2 -o "$out/floor" "$root/bench/floor.c"
answergen=$out/build/answergen
floor=$out/floor

solution='var f, g: text; a, b: longint;
begin
  assign(f, '"'"'SUM.INP'"'"'); reset(f); read(f, a, b); close(f);
  assign(g, '"'"'SUM.OUT'"'"'); rewrite(g); writeln(g, a + b); close(g);
end.'

# make_task DIR COUNT: a working folder with SUM.PAS and tests 1..COUNT.
make_task() {
  rm -rf "$1"
  mkdir -p "$1/SUM"
  printf '%s\n' "$solution" >"$1/SUM.PAS"
  for n in $(seq -f %02g 1 "$2"); do
    mkdir "$1/SUM/Test$n"
    printf '%d %d\n' "$((10#$n))" 7 >"$1/SUM/Test$n/SUM.INP"
  done
}

# The loop a user would write instead.
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cat >"$work/loop.sh" <<'SH'
fpc -v0 -l- -oSUM.exe SUM.PAS >/dev/null
for n in $(seq -f %02g 1 "$1"); do
  rm -f "SUM/Test$n/SUM.OUT"
  cp "SUM/Test$n/SUM.INP" SUM.INP
  ./SUM.exe
  mv SUM.OUT "SUM/Test$n/SUM.OUT"
done
rm -f SUM.exe SUM.o SUM.INP
SH

echo "making a task of $tests tests, three copies..."
for who in answergen floor shell; do make_task "$work/$who" "$tests"; done
echo "making a task of one 512 MiB test, two copies..."
for who in big-answergen big-floor; do
  make_task "$work/$who" 1
  head -c 536870912 < <(yes '1 2') >"$work/$who/SUM/Test01/SUM.INP"
done

# rounds NAME COUNT CMD...: COUNT rounds, each running every command once, in
# turn, so that a change in the machine's load falls on all of them alike.
results=$work/results
rm -rf "$results"
mkdir -p "$results"
rounds_of() {
  local name=$1 count=$2
  shift 2
  for r in $(seq 0 "$count"); do  # round 0 warms up and is not counted
    hyperfine -N --runs 1 --style none --export-json "$results/$name-$r.json" "$@" >/dev/null
    [ "$r" = 0 ] && rm "$results/$name-$r.json"
    printf '.'
  done
  echo
}

echo "measuring $tests tests, $rounds rounds"
rounds_of small "$rounds" \
  "env -C $work/answergen $answergen SUM.PAS $tests 1 .OUT '$options'" \
  "env -C $work/floor $floor SUM 1 $tests" \
  "env -C $work/shell sh $work/loop.sh $tests"
echo "measuring the 512 MiB test, $rounds rounds"
rounds_of big "$rounds" \
  "env -C $work/big-answergen $answergen SUM.PAS 1 1 .OUT '$options'" \
  "env -C $work/big-floor $floor SUM 1 1"

# answergen's own peak resident memory: read while it waits for its key.
echo "measuring answergen's own peak memory"
fifo=$work/key
rm -f "$fifo"
mkfifo "$fifo"
(cd "$work/answergen" && exec "$answergen" SUM.PAS "$tests" 1 .OUT "$options" <"$fifo" >"$work/rss.out" 2>&1) &
pid=$!
exec 3>"$fifo"
until grep -q 'tiep tuc' "$work/rss.out" 2>/dev/null; do sleep 0.05; done
rss_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
exec 3>&-
wait "$pid" || true
rm -f "$fifo"

# Tests at once. The solution spins for the count of its input's second
# number, calibrated to about 0.25 s.
busy='var f, g: text; a, b, i: longint; x: qword;
begin
  assign(f, '"'"'SUM.INP'"'"'); reset(f); read(f, a, b); close(f);
  x := a;
  for i := 1 to b do x := x * 6364136223846793005 + 1442695040888963407;
  assign(g, '"'"'SUM.OUT'"'"'); rewrite(g); writeln(g, x mod 1000); close(g);
end.'
calibrate=$work/calibrate
rm -rf "$calibrate"
mkdir -p "$calibrate"
printf '%s\n' "$busy" >"$calibrate/SUM.PAS"
(cd "$calibrate" && fpc -O2 -v0 -l- -oSUM.exe SUM.PAS >/dev/null)
echo "1 200000000" >"$calibrate/SUM.INP"
start=$(date +%s.%N)
(cd "$calibrate" && ./SUM.exe)
spins=$(python3 -c "import sys; print(int(200000000 * 0.25 / ($(date +%s.%N) - $start)))")
# make_busy_task DIR: the busy solution over 48 tests.
make_busy_task() {
  rm -rf "$1"
  mkdir -p "$1/SUM"
  printf '%s\n' "$busy" >"$1/SUM.PAS"
  for n in $(seq -f %02g 1 "$par_tests"); do
    mkdir "$1/SUM/Test$n"
    printf '%d %d\n' "$((10#$n))" "$spins" >"$1/SUM/Test$n/SUM.INP"
  done
}
for who in par-answergen par-one par-xargs; do make_busy_task "$work/$who"; done
(cd "$work/par-xargs" && fpc -O2 -v0 -l- -oSUM.exe SUM.PAS >/dev/null)
cat >"$work/one.sh" <<'SH'
# One test in a folder of its own: what one would write for xargs -P.
mkdir -p "run/$1"
cp "SUM/Test$1/SUM.INP" "run/$1/SUM.INP"
(cd "run/$1" && ../../SUM.exe)
mv "run/$1/SUM.OUT" "SUM/Test$1/SUM.OUT"
SH
echo "measuring $par_tests tests of about 0.25 s at -j $jobs, $par_rounds rounds"
rounds_of par "$par_rounds" \
  "env -C $work/par-answergen $answergen -j $jobs SUM.PAS $par_tests 1 .OUT '-O2 $options'" \
  "env -C $work/par-one $answergen -j 1 SUM.PAS $par_tests 1 .OUT '-O2 $options'" \
  "env -C $work/par-xargs sh -c 'seq -f %02g 1 $par_tests | xargs -P $jobs -n 1 sh $work/one.sh'" \
  "env -C $work/par-answergen fpc -O2 -v0 -l- -oSUM.exe SUM.PAS"
for cmp in answergen one; do
  cmp -s <(cat "$work/par-$cmp"/SUM/Test*/SUM.OUT) <(cat "$work/par-xargs"/SUM/Test*/SUM.OUT) ||
    { echo "bench: the answers of -j differ from the loop's" >&2; exit 1; }
done

# How soon after its limit a solution that never ends is ended: the wall
# time --times shows for it, less the limit.
never=$work/never
rm -rf "$never"
mkdir -p "$never/SUM/Test01"
printf '%s\n' 'begin while true do ; end.' >"$never/SUM.PAS"
echo "1 1" >"$never/SUM/Test01/SUM.INP"
late=$work/late
: >"$late"
for r in $(seq 5); do
  (cd "$never" && "$answergen" -t 0.5 --times SUM.PAS 1 1 .OUT "$options" </dev/null 2>&1 >/dev/null |
    awk '/^Test01 / {print $2 - 0.5}' >>"$late") || true  # it has no answer
done

python3 - "$results" "$tests" "$rss_kib" "$jobs" "$late" <<'PY'
import glob, json, statistics, sys
results, tests, rss_kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
jobs, late = int(sys.argv[4]), [float(x) for x in open(sys.argv[5]).read().split()]
def medians(name):
    runs = {}
    for path in glob.glob(f"{results}/{name}-*.json"):
        for i, r in enumerate(json.load(open(path))["results"]):
            runs.setdefault(i, []).extend(r["times"])
    return [statistics.median(runs[i]) for i in sorted(runs)]
tool, floor, shell = medians("small")
big_tool, big_floor = medians("big")
par_tool, par_one, par_xargs, compile_time = medians("par")
rows = [
    ("answergen, %d tests" % tests, "%.3f s" % tool),
    ("floor, %d tests" % tests, "%.3f s" % floor),
    ("shell loop, %d tests" % tests, "%.3f s" % shell),
    ("answergen, 512 MiB input", "%.3f s" % big_tool),
    ("floor, 512 MiB input", "%.3f s" % big_floor),
    ("answergen / floor", "%.3f   (target <= 1.10)" % (tool / floor)),
    ("shell loop / answergen", "%.2f   (target >= 3)" % (shell / tool)),
    ("512 MiB: answergen / floor", "%.3f   (target <= 1.10)" % (big_tool / big_floor)),
    ("overhead per test", "%.0f us over the floor's %.0f us" % ((tool - floor) / tests * 1e6, floor / tests * 1e6)),
    ("answergen's peak RSS", "%.2f MiB   (target <= 4)" % (rss_kib / 1024)),
    ("answergen -j %d, 48 tests of 0.25 s" % jobs, "%.3f s" % par_tool),
    ("answergen -j 1, 48 tests of 0.25 s", "%.3f s" % par_one),
    ("xargs -P %d loop, 48 tests" % jobs, "%.3f s" % par_xargs),
    ("the compile alone", "%.3f s" % compile_time),
    ("(-j %d - compile) / xargs loop" % jobs, "%.3f   (target <= 1.05)" % ((par_tool - compile_time) / par_xargs)),
    ("speed-up of -j %d over -j 1" % jobs, "%.2f" % (par_one / par_tool)),
    ("speed-up of -j %d over -j 1, tests only" % jobs, "%.2f" % ((par_one - compile_time) / (par_tool - compile_time))),
    ("ended after its limit", "%.3f s at most, of 5   (target <= 0.1)" % max(late)),
]
width = max(len(r[0]) for r in rows)
print("\nmedians of the rounds:")
for name, value in rows:
    print(f"  {name:<{width}}  {value}")
PY
