#!/usr/bin/env bash
# answergen's speed, side by side with the floor (bench/floor.c: the same work
# by the most direct system calls) and with a shell loop of rm, cp and mv.
#
# Then the same with a C++ solution (answergen and the floor), and the
# Pascal one under -m 256 against the same without a limit.
#
# Then --check of the tests against answergen making them, and its
# comparison alone (bench/compare.cc: the tool's own code, in one process)
# against cmp over the same pairs: the 1000 small ones and one of 512 MiB
# (the same bytes; and CR LF against LF, by words); and --changed with
# nothing changed against sha256sum of the inputs and answers.
#
# Then tests at once: a CPU-bound solution of about 0.25 s a test, 48 tests,
# answergen -j N (N half the cores, at most 8) against answergen -j 1 and
# against xargs -P N over a script that runs each test in a folder of its
# own; and how soon after its limit of processor time a busy solution that
# never ends is ended.
#
# Then the runner: its idle cost (solutions that sleep 5 s, -t 10: how often
# answergen wakes and its own processor time); 1000 tiny tests at -j 8
# against -j 1 and against the xargs -P 8 loop, beside the launch floor
# (bench/launch_floor.c: the same program started 1000 times, 1 and 8 at
# once, and nothing else); 200 tests of 4 MiB inputs at -j 8 against the
# xargs loop; how soon after its backstop a sleeping solution is ended while
# 6000 instant tests run around it; how late a busy solution is ended at
# -t 0.5 while another test's input of 1 GiB is copied and digested
# (--changed), 20 times; and, where wine and mingw-w64 are installed, 300
# tiny tests of the Windows build at -j 8 against -j 1, beside 48 bare
# cmd /c exit 1 and 8 at once.
#
# Usage: bench/run.sh [TESTS]     (default 1000)
#   ROUNDS=N      rounds of measurement (default 10)
#   PAR_ROUNDS=N  rounds of the tests at once (default 3)
#   WINE_ROUNDS=N rounds of the Windows build's tiny tests (default 2)
#   BENCH_DIR=D   where the tasks are made (default /dev/shm/answergen-bench:
#                 in memory, so that the disk's journal flushes, which differ
#                 from run to run by tens of percent, do not drown the tool's
#                 share; name a folder on a disk to measure there). It is
#                 removed at the end.
# Needs hyperfine, cc, g++, fpc, python3; builds in build-bench/ beside the sources.
set -euo pipefail

tests=${1:-1000}
rounds=${ROUNDS:-10}
par_rounds=${PAR_ROUNDS:-3}
wine_rounds=${WINE_ROUNDS:-2}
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

for tool in hyperfine cc g++ fpc python3 cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

echo "building answergen (Release) and the floor..."
cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/build" --target answergen >/dev/null
cc -O2 -o "$out/floor" "$root/bench/floor.c"
cc -O2 -o "$out/launch_floor" "$root/bench/launch_floor.c"
c++ -std=c++17 -O2 -I"$root/src" -o "$out/compare" "$root/bench/compare.cc" \
  "$out/build/libanswergen_platform.a" "$out/build/libanswergen_core.a"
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
cpp_solution='#include <cstdio>
int main() {
  long long a = 0, b = 0;
  std::FILE* in = std::fopen("SUM.INP", "r");
  if (std::fscanf(in, "%lld %lld", &a, &b) != 2) return 1;
  std::fclose(in);
  std::FILE* out = std::fopen("SUM.OUT", "w");
  std::fprintf(out, "%lld\n", a + b);
  return std::fclose(out) != 0;
}'
for who in cpp-answergen cpp-floor; do
  make_task "$work/$who" "$tests"
  rm "$work/$who/SUM.PAS"
  printf '%s\n' "$cpp_solution" >"$work/$who/SUM.CPP"
done
for who in mem-answergen nomem-answergen; do make_task "$work/$who" "$tests"; done
echo "measuring $tests tests in C++, and in Pascal with and without -m 256, $rounds rounds"
rounds_of lang "$rounds" \
  "env -C $work/cpp-answergen $answergen SUM.CPP $tests 1 .OUT -O2" \
  "env -C $work/cpp-floor $floor SUM 1 $tests cpp" \
  "env -C $work/mem-answergen $answergen -m 256 SUM.PAS $tests 1 .OUT '$options'" \
  "env -C $work/nomem-answergen $answergen SUM.PAS $tests 1 .OUT '$options'"
cmp -s <(cat "$work/cpp-answergen"/SUM/Test*/SUM.OUT) <(cat "$work/answergen"/SUM/Test*/SUM.OUT) ||
  { echo "bench: the C++ answers differ from the Pascal ones" >&2; exit 1; }

echo "measuring the 512 MiB test, $rounds rounds"
rounds_of big "$rounds" \
  "env -C $work/big-answergen $answergen SUM.PAS 1 1 .OUT '$options'" \
  "env -C $work/big-floor $floor SUM 1 1"

# --check and --changed: tasks answered once beforehand, outside the
# measure.
for who in check changed; do make_task "$work/$who" "$tests"; done
(cd "$work/check" && "$answergen" SUM.PAS "$tests" 1 .OUT "$options" </dev/null >/dev/null)
(cd "$work/changed" && "$answergen" --changed SUM.PAS "$tests" 1 .OUT "$options" </dev/null >/dev/null)
pairs=()
mkdir -p "$work/outputs"
for n in $(seq -f %02g 1 "$tests"); do
  cp "$work/check/SUM/Test$n/SUM.OUT" "$work/outputs/$n.OUT"
  pairs+=("$work/check/SUM/Test$n/SUM.OUT" "$work/outputs/$n.OUT")
done
printf '%s\n' "${pairs[@]}" >"$work/pairs"
cat >"$work/cmp.sh" <<'SH'
while read -r answer && read -r output; do cmp -s "$answer" "$output"; done <"$1"
SH
big_answer=$work/big-floor/SUM/Test01/SUM.INP  # 512 MiB of "1 2" lines
cp "$big_answer" "$work/big.copy"
sed 's/$/\r/' "$big_answer" >"$work/big.crlf"
echo "measuring --check and --changed over $tests tests, and the comparison alone, $rounds rounds"
rounds_of check "$rounds" \
  "env -C $work/check $answergen --check SUM.PAS $tests 1 .OUT '$options'" \
  "env -C $work/check $answergen SUM.PAS $tests 1 .OUT '$options'" \
  "$out/compare words ${pairs[*]}" \
  "sh $work/cmp.sh $work/pairs" \
  "$out/compare words $big_answer $work/big.copy" \
  "$out/compare exact $big_answer $work/big.copy" \
  "cmp $big_answer $work/big.copy" \
  "$out/compare words $work/big.crlf $big_answer" \
  "env -C $work/changed $answergen --changed SUM.PAS $tests 1 .OUT '$options'" \
  "env -C $work/changed sha256sum $(cd "$work/changed" && echo SUM/Test*/SUM.INP SUM/Test*/SUM.OUT)"
[ -z "$(cd "$work/changed" && "$answergen" --changed SUM.PAS "$tests" 1 .OUT "$options" </dev/null | grep Thuc)" ] ||
  { echo "bench: a second run with --changed ran tests" >&2; exit 1; }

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

# How soon after its limit a busy solution that never ends is ended: the
# processor time --times shows for it, less the limit.
never=$work/never
rm -rf "$never"
mkdir -p "$never/SUM/Test01"
printf '%s\n' 'begin while true do ; end.' >"$never/SUM.PAS"
echo "1 1" >"$never/SUM/Test01/SUM.INP"
late=$work/late
: >"$late"
for r in $(seq 5); do
  (cd "$never" && "$answergen" -t 0.5 --times SUM.PAS 1 1 .OUT "$options" </dev/null 2>&1 >/dev/null |
    awk '/^Test01 / {print $3 - 0.5}' >>"$late") || true  # it has no answer
done

# The idle cost: solutions that sleep 5 s under -t 10, standard error a
# file. answergen's voluntary context switches (how often it woke) and the
# processor time it took itself, read from /proc while it waits for its key.
nap='uses SysUtils;
var g: text;
begin
  Sleep(5000);
  assign(g, '"'"'SUM.OUT'"'"'); rewrite(g); writeln(g, 1); close(g);
end.'
idle=$work/idle.txt
: >"$idle"
for case in "1 2" "8 16"; do
  set -- $case
  dir=$work/idle-$1
  rm -rf "$dir"
  mkdir -p "$dir/SUM"
  printf '%s\n' "$nap" >"$dir/SUM.PAS"
  for n in $(seq -f %02g 1 "$2"); do mkdir "$dir/SUM/Test$n"; echo 1 >"$dir/SUM/Test$n/SUM.INP"; done
  rm -f "$dir/key"
  mkfifo "$dir/key"
  echo "measuring the idle cost at -j $1 over $2 tests of 5 s"
  (cd "$dir" && exec "$answergen" -j "$1" -t 10 SUM.PAS "$2" 1 .OUT "$options" <"$dir/key" >"$dir/out" 2>"$dir/err") &
  pid=$!
  exec 3>"$dir/key"
  start=$(date +%s.%N)
  until grep -q 'tiep tuc' "$dir/out" 2>/dev/null; do sleep 0.05; done
  end=$(date +%s.%N)
  echo "$1 $2 $(awk '/^voluntary_ctxt_switches:/ {print $2}' "/proc/$pid/status") $(awk '{print $1}' "/proc/$pid/schedstat") $start $end" >>"$idle"
  exec 3>&-
  wait "$pid" || true
done

# Tiny tests: the copying solution over 1000 tests at -j 8 and -j 1, the
# xargs -P 8 loop over them, and the launch floor of the same program. Then
# 200 tests whose inputs are 4 MiB at -j 8 against the xargs loop.
for who in tiny-8 tiny-1 tiny-xargs tiny-floor; do make_task "$work/$who" "$tests"; done
(cd "$work/tiny-floor" && fpc -v0 -l- -oSUM.exe SUM.PAS >/dev/null && cp SUM/Test01/SUM.INP SUM.INP)
(cd "$work/tiny-xargs" && fpc -v0 -l- -oSUM.exe SUM.PAS >/dev/null)
echo "measuring $tests tiny tests at -j 8 and -j 1, $rounds rounds"
rounds_of tiny "$rounds" \
  "env -C $work/tiny-8 $answergen -j 8 SUM.PAS $tests 1 .OUT '$options'" \
  "env -C $work/tiny-1 $answergen -j 1 SUM.PAS $tests 1 .OUT '$options'" \
  "env -C $work/tiny-xargs sh -c 'seq -f %02g 1 $tests | xargs -P 8 -n 1 sh $work/one.sh'" \
  "env -C $work/tiny-floor $out/launch_floor 8 $tests ./SUM.exe" \
  "env -C $work/tiny-floor $out/launch_floor 1 $tests ./SUM.exe"
head -c 4194304 /dev/zero | tr '\0' ' ' >"$work/filler"
for who in wide-8 wide-xargs; do
  make_task "$work/$who" 200
  for n in $(seq -f %02g 1 200); do cat "$work/filler" >>"$work/$who/SUM/Test$n/SUM.INP"; done
done
(cd "$work/wide-xargs" && fpc -v0 -l- -oSUM.exe SUM.PAS >/dev/null)
echo "measuring 200 tests of 4 MiB inputs at -j 8, $rounds rounds"
rounds_of wide "$rounds" \
  "env -C $work/wide-8 $answergen -j 8 SUM.PAS 200 1 .OUT '$options'" \
  "env -C $work/wide-xargs sh -c 'seq -f %02g 1 200 | xargs -P 8 -n 1 sh $work/one.sh'"

# The limit among thousands: test 10 sleeps 3 s under -t 0.5 while 6000
# instant tests run, 16 at once; how long after its backstop of 2 s it
# ended.
many=$work/many
rm -rf "$many"
mkdir -p "$many"
printf '%s\n' 'uses SysUtils;
var f, g: text; a, b: longint;
begin
  assign(f, '"'"'SUM.INP'"'"'); reset(f); read(f, a, b); close(f);
  if a = 0 then Sleep(3000);
  assign(g, '"'"'SUM.OUT'"'"'); rewrite(g); writeln(g, a + b); close(g);
end.' >"$many/SUM.PAS"
python3 - "$many" <<'MAKE'
import os, sys
for n in range(1, 6001):
    folder = os.path.join(sys.argv[1], "SUM", "Test%02d" % n)
    os.makedirs(folder)
    with open(os.path.join(folder, "SUM.INP"), "w") as f:
        f.write("0 0\n" if n == 10 else "%d 7\n" % n)
MAKE
late_many=$work/late-many
: >"$late_many"
echo "measuring the limit among 6000 instant tests, 5 rounds"
for r in $(seq 5); do
  (cd "$many" && "$answergen" -j 16 -t 0.5 --times SUM.PAS 6000 1 .OUT "$options" </dev/null 2>&1 >/dev/null |
    awk '/^Test10 / {print $2 - 2}' >>"$late_many") || true  # it has no answer
done

# A busy solution at -t 0.5 beside another test whose input of 1 GiB (a hole
# in memory) is copied and, with --changed and no record yet, digested: how
# far past its limit of processor time it was ended, 20 times.
beside=$work/beside
rm -rf "$beside"
mkdir -p "$beside/SUM/Test01" "$beside/SUM/Test02"
printf '%s\n' 'var f, g: text; a, b: longint;
begin
  assign(f, '"'"'SUM.INP'"'"'); reset(f); read(f, a, b); close(f);
  if a = 0 then while true do ;
  assign(g, '"'"'SUM.OUT'"'"'); rewrite(g); writeln(g, a + b); close(g);
end.' >"$beside/SUM.PAS"
echo "0 0" >"$beside/SUM/Test01/SUM.INP"
echo "1 1" >"$beside/SUM/Test02/SUM.INP"
truncate -s 1G "$beside/SUM/Test02/SUM.INP"
late_beside=$work/late-beside
: >"$late_beside"
echo "measuring a busy solution's end beside a 1 GiB input, 20 rounds"
for r in $(seq 20); do
  rm -f "$beside/SUM/.answergen-answers"
  (cd "$beside" && "$answergen" --changed -j 2 -t 0.5 --times SUM.PAS 2 1 .OUT "$options" </dev/null 2>&1 >/dev/null |
    awk '/^Test01 / {print $3 - 0.5}' >>"$late_beside") || true  # it has no answer
done

# The Windows build under wine: 300 tiny tests at -j 8 and -j 1 with the
# stand-in fpc and solution of the wine tests, and 48 bare cmd /c exit.
wine_rows=$work/wine.txt
: >"$wine_rows"
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "building the Windows build..."
  cmake -S "$root" -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
  cmake --build "$out/windows" --target answergen wine_solution >/dev/null
  export WINEPREFIX=$out/wineprefix WINEDEBUG=-all
  [ -d "$WINEPREFIX/drive_c" ] || { wineboot --init >/dev/null 2>&1; wineserver -w; }
  winpath() { printf 'Z:%s' "${1//\//\\}"; }
  wine_task=$work/wine
  rm -rf "$wine_task"
  mkdir -p "$wine_task/bin" "$wine_task/SUM"
  cp "$root/tests/wine/fpc.bat" "$wine_task/bin/"
  echo program >"$wine_task/SUM.PAS"
  for n in $(seq 1 300); do
    t=$(printf 'Test%02d' "$n")
    mkdir "$wine_task/SUM/$t"
    echo "$n 1" >"$wine_task/SUM/$t/SUM.INP"
  done
  export WINEPATH=$(winpath "$wine_task/bin")
  export ANSWERGEN_SOLUTION=$(winpath "$out/windows/tests/wine/wine_solution.exe")
  echo "measuring 300 tiny tests of the Windows build at -j 8 and -j 1, $wine_rounds rounds"
  for r in $(seq "$wine_rounds"); do
    for j in 8 1; do
      start=$(date +%s.%N)
      (cd "$wine_task" && wine "$out/windows/answergen.exe" -j "$j" SUM.PAS 300 1 .OUT "" </dev/null >/dev/null 2>"$work/wine.err") ||
        { echo "bench: a run of the Windows build at -j $j did not answer every test:" >&2; cat "$work/wine.err" >&2; }
      echo "wine-$j $(python3 -c "print($(date +%s.%N) - $start)")" >>"$wine_rows"
    done
    for j in 8 1; do
      start=$(date +%s.%N)
      seq 48 | xargs -P "$j" -n 1 sh -c 'wine cmd /c exit' >/dev/null 2>&1
      echo "cmd-$j $(python3 -c "print($(date +%s.%N) - $start)")" >>"$wine_rows"
    done
  done
fi

python3 - "$results" "$tests" "$rss_kib" "$jobs" "$late" "$idle" "$late_many" "$wine_rows" "$late_beside" <<'PY'
import glob, json, statistics, sys
results, tests, rss_kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
jobs, late = int(sys.argv[4]), [float(x) for x in open(sys.argv[5]).read().split()]
idle = [line.split() for line in open(sys.argv[6]) if line.strip()]
late_many = [float(x) for x in open(sys.argv[7]).read().split()]
late_beside = [float(x) for x in open(sys.argv[9]).read().split()]
wine = {}
for line in open(sys.argv[8]):
    name, seconds = line.split()
    wine.setdefault(name, []).append(float(seconds))
def medians(name):
    runs = {}
    for path in glob.glob(f"{results}/{name}-*.json"):
        for i, r in enumerate(json.load(open(path))["results"]):
            runs.setdefault(i, []).extend(r["times"])
    return [statistics.median(runs[i]) for i in sorted(runs)]
tool, floor, shell = medians("small")
big_tool, big_floor = medians("big")
cpp_tool, cpp_floor, mem_tool, nomem_tool = medians("lang")
par_tool, par_one, par_xargs, compile_time = medians("par")
(check_tool, make_tool, compare_small, cmp_small, compare_big, compare_exact,
 cmp_big, compare_crlf, changed_tool, sha_tool) = medians("check")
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
    ("answergen, %d tests in C++" % tests, "%.3f s" % cpp_tool),
    ("floor, %d tests in C++" % tests, "%.3f s" % cpp_floor),
    ("C++: answergen / floor", "%.3f   (target <= 1.10)" % (cpp_tool / cpp_floor)),
    ("C++: overhead per test", "%.0f us over the floor's %.0f us" % ((cpp_tool - cpp_floor) / tests * 1e6, cpp_floor / tests * 1e6)),
    ("answergen -m 256 / without, %d tests" % tests, "%.3f   (target <= 1.05; %.3f s and %.3f s)" % (mem_tool / nomem_tool, mem_tool, nomem_tool)),
    ("answergen --check, %d tests" % tests, "%.3f s (making them: %.3f s)" % (check_tool, make_tool)),
    ("comparison of the %d pairs, one process" % tests, "%.3f s" % compare_small),
    ("cmp of the %d pairs, a shell loop" % tests, "%.3f s" % cmp_small),
    ("comparison / cmp, 512 MiB alike", "%.3f by words, %.3f by bytes   (target <= 1.10; cmp, its output /dev/null, %.3f s)" % (compare_big / cmp_big, compare_exact / cmp_big, cmp_big)),
    ("comparison by words, CR LF against LF", "%.3f s for the 512 MiB" % compare_crlf),
    ("answergen --changed, nothing changed", "%.3f s" % changed_tool),
    ("sha256sum of the inputs and answers", "%.3f s" % sha_tool),
    ("--changed / sha256sum", "%.3f" % (changed_tool / sha_tool)),
    ("answergen -j %d, 48 tests of 0.25 s" % jobs, "%.3f s" % par_tool),
    ("answergen -j 1, 48 tests of 0.25 s", "%.3f s" % par_one),
    ("xargs -P %d loop, 48 tests" % jobs, "%.3f s" % par_xargs),
    ("the compile alone", "%.3f s" % compile_time),
    ("(-j %d - compile) / xargs loop" % jobs, "%.3f   (target <= 1.05)" % ((par_tool - compile_time) / par_xargs)),
    ("speed-up of -j %d over -j 1" % jobs, "%.2f" % (par_one / par_tool)),
    ("speed-up of -j %d over -j 1, tests only" % jobs, "%.2f" % ((par_one - compile_time) / (par_tool - compile_time))),
    ("busy, ended after its CPU limit", "%.3f s of CPU at most, of 5   (target <= 0.1)" % max(late)),
]
for jobs_text, count, switches, cpu_ns, start, end in idle:
    seconds = float(end) - float(start)
    rows.append(("idle, -j %s over %s tests of 5 s, -t 10" % (jobs_text, count),
                 "%s wakes in %.1f s (%.2f a second), own CPU %.1f ms" %
                 (switches, seconds, int(switches) / seconds, int(cpu_ns) / 1e6)))
tiny8, tiny1, tiny_xargs, floor8, floor1 = medians("tiny")
wide8, wide_xargs = medians("wide")
rows += [
    ("answergen -j 8, %d tiny tests" % tests, "%.3f s" % tiny8),
    ("answergen -j 1, %d tiny tests" % tests, "%.3f s" % tiny1),
    ("xargs -P 8 loop, %d tiny tests" % tests, "%.3f s" % tiny_xargs),
    ("speed-up of -j 8 over -j 1, tiny tests", "%.2f   (target >= 2)" % (tiny1 / tiny8)),
    ("-j 8 / xargs loop, tiny tests", "%.2f   (target <= 1)" % (tiny8 / tiny_xargs)),
    ("answergen -j 8, 200 tests of 4 MiB", "%.3f s" % wide8),
    ("xargs -P 8 loop, 200 tests of 4 MiB", "%.3f s" % wide_xargs),
    ("-j 8 / xargs loop, 4 MiB inputs", "%.2f   (target <= 1.5)" % (wide8 / wide_xargs)),
    ("launch floor, %d runs 8 at once" % tests, "%.3f s" % floor8),
    ("launch floor, %d runs 1 at a time" % tests, "%.3f s" % floor1),
    ("launch floor's own speed-up, 8 at once", "%.2f" % (floor1 / floor8)),
    ("ended after its backstop, 6000 tests around", "%.3f s at most, of 5   (target <= 0.1)" % max(late_many)),
    ("busy, ended after its CPU limit beside a 1 GiB input", "%.3f s median, %.3f s worst, of 20   (target <= 0.1)" % (statistics.median(late_beside), max(late_beside))),
]
if wine:
    m = {name: statistics.median(values) for name, values in wine.items()}
    rows += [
        ("wine: answergen -j 8, 300 tiny tests", "%.2f s" % m["wine-8"]),
        ("wine: answergen -j 1, 300 tiny tests", "%.2f s" % m["wine-1"]),
        ("wine: speed-up of -j 8 over -j 1", "%.2f   (target >= 2)" % (m["wine-1"] / m["wine-8"])),
        ("wine: 48 cmd /c exit, 1 at a time / 8 at once", "%.2f" % (m["cmd-1"] / m["cmd-8"])),
    ]
width = max(len(r[0]) for r in rows)
print("\nmedians of the rounds:")
for name, value in rows:
    print(f"  {name:<{width}}  {value}")
PY
