#!/usr/bin/env bash
# answergen's speed, side by side with the floor (bench/floor.c: the same work
# by the most direct system calls) and with a shell loop of rm, cp and mv.
#
# Usage: bench/run.sh [TESTS]     (default 1000)
#   ROUNDS=N      rounds of measurement (default 10)
#   BENCH_DIR=D   where the tasks are made (default /dev/shm/answergen-bench:
#                 in memory, so that the disk's journal flushes, which differ
#                 from run to run by tens of percent, do not drown the tool's
#                 share; name a folder on a disk to measure there). It is
#                 removed at the end.
# Needs hyperfine, cc, fpc, python3; builds in build-bench/ beside the sources.
set -euo pipefail

tests=${1:-1000}
rounds=${ROUNDS:-10}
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

python3 - "$results" "$tests" "$rss_kib" <<'PY'
import glob, json, statistics, sys
results, tests, rss_kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def medians(name):
    runs = {}
    for path in glob.glob(f"{results}/{name}-*.json"):
        for i, r in enumerate(json.load(open(path))["results"]):
            runs.setdefault(i, []).extend(r["times"])
    return [statistics.median(runs[i]) for i in sorted(runs)]
tool, floor, shell = medians("small")
big_tool, big_floor = medians("big")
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
]
width = max(len(r[0]) for r in rows)
print("\nmedians of the rounds:")
for name, value in rows:
    print(f"  {name:<{width}}  {value}")
PY
