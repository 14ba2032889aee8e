#!/usr/bin/env bash
# answergen.exe under wine, with wine's own cmd (del, copy, move) and
# stand-ins fpc.bat and g++.bat that put a prebuilt solution in place as
# P.exe.
# Usage: answergen_wine_test.sh CASE ANSWERGEN_EXE SOLUTION_EXE PREFIX [HELPER_EXE [PYTHON_EXE]]
#   CASE is prefix (make the wine prefix) or one of the cases below;
#   HELPER_EXE is a stand-in for cmd that logs its command lines, or, for
#   the case program, a test program to run in an empty folder; PYTHON_EXE
#   a stand-in Python interpreter that logs its command lines.
set -u
case_name=$1
tool=$2
solution=$3
export WINEPREFIX=$4
helper=${5:-}
python=${6:-}
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)

if [ "$case_name" = prefix ]; then
  rm -rf "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver -w
  [ -d "$WINEPREFIX/drive_c" ] || { echo "FAIL: no wine prefix made"; exit 1; }
  echo "ok: wine prefix at $WINEPREFIX"
  exit 0
fi

# Windows paths of Unix ones, through wine's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
cp "$here/fpc.bat" "$dir/bin/fpc.bat"
cp "$here/g++.bat" "$dir/bin/g++.bat"
export WINEPATH=$(winpath "$dir/bin")
export ANSWERGEN_SOLUTION=$(winpath "$solution")
work=$dir/work
mkdir "$work"

failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
expect_file() {  # expect_file PATH CONTENT (line ends CRLF or LF)
  if [ ! -f "$work/$1" ]; then fail "$1 is missing"
  elif [ "$(tr -d '\r' <"$work/$1")" != "$2" ]; then fail "$1 holds '$(cat "$work/$1")', not '$2'"; fi
}
expect_none() { [ ! -e "$work/$1" ] || fail "$1 should not be there"; }
expect_status() { [ "$status" = "$1" ] || fail "exit status $status, not $1; stderr: $(cat "$dir/err")"; }
expect_clean() {  # expect_clean PROBLEM [SOURCE...]: the working folder holds
  # only the task folder and the sources (PROBLEM.PAS where none is named)
  local problem=$1 left source
  shift
  [ $# -gt 0 ] || set -- "$problem.PAS"
  local kept=(-e "$problem")
  for source in "$@"; do kept+=(-e "$source"); done
  left=$(cd "$work" && ls -A | grep -v -x -F "${kept[@]}")
  [ -z "$left" ] || fail "working files left: $left"
}
# make_task PROBLEM INPUT...: tests 1.. with these inputs ("" for none).
make_task() {
  local problem=$1 n=0
  shift
  echo "program" >"$work/$problem.PAS"
  for input in "$@"; do
    n=$((n + 1))
    local t
    t=$(printf 'Test%02d' "$n")
    mkdir -p "$work/$problem/$t"
    [ -n "$input" ] && printf '%s\n' "$input" >"$work/$problem/$t/$problem.INP"
  done
}
run() {  # run ARG...: answergen.exe in the working folder
  (cd "$work" && wine "$tool" "$@" </dev/null >"$dir/out" 2>"$dir/err")
  status=$?
  tr -d '\r' <"$dir/out" >"$dir/out.lf"
}
run_logged() {  # run_logged ARG...: as run, with a COMSPEC that logs cmd's
  # command lines to $dir/commands (wine sets COMSPEC itself: a batch file
  # sets it for answergen)
  export ANSWERGEN_COMSPEC_LOG=$(winpath "$dir/commands")
  rm -f "$dir/commands"
  local line arg
  line="@$(winpath "$tool")"
  for arg in "$@"; do line+=" \"$arg\""; done
  printf '@set COMSPEC=%s\r\n%s\r\n' "$(winpath "$helper")" "$line" >"$dir/run.bat"
  (cd "$work" && wine cmd /c "$(winpath "$dir/run.bat")" </dev/null >"$dir/out" 2>"$dir/err")
  status=$?
  tr -d '\r' <"$dir/out" >"$dir/out.lf"
}
expect_commands() {  # expect_commands LINES: cmd's command lines, exactly
  [ "$(grep '^cmd /' "$dir/commands" | tr -d '\r')" = "$1" ] ||
    fail "command lines differ: $(cat "$dir/commands")"
}
snapshot() { (cd "$work" && find . -type f | sort | xargs -d '\n' md5sum); }
# task_snapshot PROBLEM: every entry of the task folder with its kind, mode,
# time and bytes, and the DOS attributes that wine keeps in user.DOSATTRIB
# (hidden, system; read-only is the mode's lack of write bits).
task_snapshot() {
  (cd "$work" && find "$1" -printf '%y %m %T@ %s %p\n' | sort &&
    find "$1" -type f -print0 | sort -z | xargs -0 md5sum &&
    python3 -c 'import os, sys
for root, folders, files in sorted(os.walk(sys.argv[1])):
  for name in sorted(folders + files):
    path = os.path.join(root, name)
    print(path, os.getxattr(path, "user.DOSATTRIB") if "user.DOSATTRIB" in os.listxattr(path) else "-")' "$1")
}
# started: the tests whose blocks the transcript holds, one a line.
started() { sed -n 's/^Thuc hien \(Test[0-9]*\):$/\1/p' "$dir/out.lf"; }
closing=$(printf '\nChuong trinh da hoan thanh. An Enter de tiep tuc...')
# wall_only SECONDS: the line of a run whose -t is the wall clock's.
wall_only() {
  printf "answergen: this system tells no processor time of the programs it runs, so -t %s limits each solution's wall-clock time" "$1"
}

transcript() {  # transcript FIRST LAST
  local n
  for n in $(seq "$1" "$2"); do
    printf '\nThuc hien Test%02d:\n - Delete file cu! \n - File Input\n - File Output\n' "$n"
  done
  printf '\nChuong trinh da hoan thanh. An Enter de tiep tuc...'
}

case $case_name in
answers)
  make_task SUM "1 2" "3 4" "5 6"
  run SUM.PAS 3 1 .OUT "-O2"
  expect_status 0
  expect_file SUM/Test01/SUM.OUT 3
  expect_file SUM/Test02/SUM.OUT 7
  expect_file SUM/Test03/SUM.OUT 11
  expect_clean SUM
  expected=$(printf 'stand-in fpc: compiled SUM.PAS\n'; transcript 1 3)
  [ "$(cat "$dir/out.lf")" = "$expected" ] || fail "transcript differs: $(cat "$dir/out.lf")"
  # A saved transcript has one kind of line end: CR LF.
  [ "$(grep -c $'\r$' "$dir/out")" = "$(wc -l <"$dir/out")" ] ||
    fail "a line of the transcript ends without CR"
  run /? 
  expect_status 0
  grep -q '^usage: answergen \[OPTION\]\.\.\. SOURCE' "$dir/out.lf" && grep -qF 'SUM\Test07\SUM.OUT' "$dir/out.lf" || fail "/? gave no help: $(cat "$dir/out.lf")"
  ;;
second-run)
  make_task SUM "1 2" "3 4"
  run SUM.PAS 2 1 .OUT ""
  expect_status 0
  printf 'left from before\n' >"$work/SUM.INP"
  printf '40 2\n' >"$work/SUM/Test02/SUM.INP"
  run SUM.PAS 2 1 .OUT ""
  expect_status 0
  expect_file SUM/Test01/SUM.OUT 3
  expect_file SUM/Test02/SUM.OUT 42
  expect_clean SUM
  ;;
failing-solution)
  make_task SUM "1 2" "-1 0" "5 6" "-2 0"
  printf 'old\n' >"$work/SUM/Test02/SUM.OUT"
  run SUM.PAS 4 1 .OUT ""
  expect_status 1
  expect_file SUM/Test01/SUM.OUT 3
  expect_none SUM/Test02/SUM.OUT
  expect_file SUM/Test03/SUM.OUT 11
  expect_none SUM/Test04/SUM.OUT
  grep -q "answergen: Test02 got no answer: SUM ended with status 3" "$dir/err" ||
    fail "no line for Test02: $(cat "$dir/err")"
  grep -q "answergen: Test04 got no answer: SUM ended with status 0xC0000005" "$dir/err" ||
    fail "no line for Test04 with its NTSTATUS: $(cat "$dir/err")"
  expect_clean SUM
  ;;
failed-compile)
  make_task SUM "1 2" "3 4"
  printf 'old\n' >"$work/SUM/Test01/SUM.OUT"
  FAKE_FPC_FAIL=1 run SUM.PAS 2 1 .OUT ""
  expect_status 1
  expect_file SUM/Test01/SUM.OUT old
  expect_none SUM/Test02/SUM.OUT
  grep -q "answergen: the compile failed" "$dir/err" || fail "no compile line: $(cat "$dir/err")"
  grep -q "Thuc hien" "$dir/out.lf" && fail "a test was processed"
  expect_clean SUM
  ;;
blank-name)
  make_task "MY SUM" "2 3"
  run "MY SUM.PAS" 1 1 ".O K" ""
  expect_status 0
  expect_file "MY SUM/Test01/MY SUM.O K" 5
  expect_clean "MY SUM"
  ;;
unicode-name)
  make_task "TỔNG" "20 22"
  run "TỔNG.PAS" 1 1 ".OUT" ""
  expect_status 0
  expect_file "TỔNG/Test01/TỔNG.OUT" 42
  expect_clean "TỔNG"
  ;;
bad-arguments)
  make_task SUM "1 2"
  run SUM.PAS ten 1 .OUT ""
  expect_status 2
  [ ! -s "$dir/out" ] || fail "standard output: $(cat "$dir/out")"
  grep -q 'answergen: COUNT "ten" does not begin with a whole number' "$dir/err" ||
    fail "no line naming COUNT: $(cat "$dir/err")"
  expect_clean SUM
  ;;
refused-names)
  # Each would reach outside its test or be read otherwise by Windows.
  make_task SUM "1 2" "3 4" "5 6"
  printf 'old\n' >"$work/SUM/Test03/SUM.OUT"
  before=$(snapshot)
  for args in 'SUM.PAS|.INP.' 'SUM.PAS|.INP ' 'SUM.PAS|\..\SUM.INP' \
      'SUM.PAS|\..\..\Test03\SUM.OUT' '..\SUM.PAS|.OUT' 'C:SUM.PAS|.OUT' \
      'SUM\Test03\SUM.INP|.OUT' 'NUL.PAS|.OUT' 'com1.PAS|.OUT' '-O2.PAS|.OUT' \
      'SUM.JAVA|.OUT' 'SUM.exe|.OUT' "$(printf 'A%.0s' $(seq 236)).PAS|.OUT"; do
    run "${args%|*}" 2 1 "${args#*|}" ""
    [ "$status" = 2 ] || fail "[$args] exit status $status, not 2"
    [ ! -s "$dir/out" ] || fail "[$args] standard output: $(cat "$dir/out")"
    [ "$(snapshot)" = "$before" ] || fail "[$args] the task changed"
  done
  expect_clean SUM
  # Names are compared as the file system compares them: here a dotless i
  # is no I, so .ınp names answers of its own beside the inputs.
  inputs=$(cd "$work" && md5sum SUM/Test0*/SUM.INP)
  run SUM.PAS 2 1 .ınp ""
  expect_status 0
  [ "$(cd "$work" && md5sum SUM/Test0*/SUM.INP)" = "$inputs" ] ||
    fail "[.ınp] an input changed"
  expect_file SUM/Test01/SUM.ınp 3
  ;;
plus-name)
  make_task "A+B" "1 2"
  run "A+B.PAS" 1 1 .OUT ""
  expect_status 0
  expect_file "A+B/Test01/A+B.OUT" 3
  expect_clean "A+B"
  ;;
stale-program)
  # A compile that ends well without linking must not run the old program.
  make_task SUM "1 2"
  cp "$solution" "$work/SUM.exe"
  FAKE_FPC_NOLINK=1 run SUM.PAS 1 1 .OUT ""
  expect_status 1
  grep -q "answergen: the compile made no SUM.exe" "$dir/err" ||
    fail "no line for the missing program: $(cat "$dir/err")"
  expect_none SUM/Test01/SUM.OUT
  expect_clean SUM
  ;;
command-lines)
  # cmd gets each text as cmd /V:OFF /S /C "text", so that a user's delayed
  # expansion cannot eat the ! in a name; del, copy and move with /D, so
  # that no AutoRun runs before them (wine has none: the line shows it).
  make_task 'BAI!' "1 2"
  run_logged BAI!.PAS 1 1 .OUT ""
  expect_status 0
  expect_file 'BAI!/Test01/BAI!.OUT' 3
  expect_commands 'cmd /V:OFF /S /C "fpc  BAI!.PAS"
cmd /D /V:OFF /S /C "del BAI!\Test01\BAI!.OUT"
cmd /D /V:OFF /S /C "copy BAI!\Test01\BAI!.INP BAI!.INP"
cmd /D /V:OFF /S /C "move BAI!.OUT BAI!\Test01\BAI!.OUT"
cmd /D /V:OFF /S /C "del BAI!.exe"
cmd /D /V:OFF /S /C "del BAI!.o"
cmd /D /V:OFF /S /C "del BAI!.INP"'
  expect_clean 'BAI!'
  ;;
alone-on-console)
  # In a terminal under wine GetConsoleProcessList fails: a usage error must
  # not wait for a key then.
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
  socket="answergen-wine-$$"
  tmux -L "$socket" -f /dev/null new-session -d -s t -x 120 -y 30 \
    "cd '$work' && wine '$tool' SUM.PAS ten 1 .OUT ''; echo \$? >'$dir/status'; sleep 600"
  for _ in $(seq 600); do [ -s "$dir/status" ] && break; sleep 0.1; done
  tmux -L "$socket" kill-server 2>/dev/null
  [ "$(cat "$dir/status" 2>/dev/null)" = 2 ] ||
    fail "a usage error in a terminal did not end at once with status 2"
  ;;
parallel)
  # Three at once with a 2 s limit; test 4 never ends. (A name of its own:
  # the check for solutions left running looks for JOBS.exe among all.)
  make_task JOBS "1 2" "3 4" "5 6" "-3 0" "7 8" "9 10"
  run -j 3 -t 2 JOBS.PAS 6 1 .OUT "" --times
  expect_status 1
  expect_file JOBS/Test01/JOBS.OUT 3
  expect_file JOBS/Test02/JOBS.OUT 7
  expect_file JOBS/Test03/JOBS.OUT 11
  expect_file JOBS/Test05/JOBS.OUT 15
  expect_file JOBS/Test06/JOBS.OUT 19
  expect_none JOBS/Test04/JOBS.OUT
  expected=$(printf 'stand-in fpc: compiled JOBS.PAS\n'; transcript 1 6)
  [ "$(cat "$dir/out.lf")" = "$expected" ] || fail "transcript differs: $(cat "$dir/out.lf")"
  # A sleeper passes the wall clock's limit: -t 2 itself where the system
  # tells no processor time (wine's job accounting reads 0), else the
  # backstop of 5 s.
  wall=5
  grep -q -F "$(wall_only 2)" "$dir/err" && wall=2
  grep -q "^answergen: Test04 got no answer: JOBS ran past its wall-clock limit of $wall s" "$dir/err" ||
    fail "the endless test is not named: $(cat "$dir/err")"
  # wine's job accounting gives zeros: only the rows' form is checked.
  [ "$(tr -d '\r' <"$dir/err" | grep -c -E '^Test0[1-6] +[0-9]+\.[0-9]{3} +[0-9]+\.[0-9]{3} +[0-9]+\.[0-9]  (ok|time)$')" = 6 ] ||
    fail "not a row of times for each test: $(cat "$dir/err")"
  tr -d '\r' <"$dir/err" | grep -q -E '^Test04 .*  time$' ||
    fail "the endless test's row does not say time: $(cat "$dir/err")"
  tr -d '\r' <"$dir/err" | grep -q -E '^slowest: Test04, [0-9.]+ s; most memory: Test0[1-6], [0-9.]+ MiB$' ||
    fail "no slowest test: $(cat "$dir/err")"
  # (An ended one may wait a moment to be reaped: only live ones count.)
  left=$(ps -eo stat=,args= | awk '$1 !~ /^Z/ && /JOBS\.exe/ && !/awk/')
  [ -z "$left" ] || fail "a solution is left running: $left"
  expect_clean JOBS
  ;;
relayed-output)
  # Under -j 2 the oldest test that has not ended puts out what its
  # solution prints as it prints it: test 1's from the start, and test 2's,
  # held while test 1 runs, once test 1 has ended. Each solution prints a
  # line, waits for "go" in its folder, prints another and waits for "end".
  make_task SUM "-6 1" "-6 2"
  (cd "$work" && exec wine "$tool" -j 2 SUM.PAS 2 1 .OUT "" </dev/null >"$dir/out" 2>"$dir/err") &
  runner=$!
  # await TEXT COUNT: until standard output holds the line COUNT times (30 s at most).
  await() {
    for _ in $(seq 300); do
      [ "$(tr -d '\r' <"$dir/out" | grep -c -x -F "$1")" -ge "$2" ] && return 0
      sleep 0.1
    done
    fail "standard output does not hold '$1' $2 times while the solution runs: $(cat "$dir/out")"
  }
  # folder_of INPUT: the private folder whose solution, of that input, has started.
  folder_of() {
    for _ in $(seq 300); do
      for started in "$work"/.answergen-SUM/*/started; do
        [ -f "$started" ] && grep -q -x -F -- "$1" "$(dirname "$started")/SUM.INP" &&
          { dirname "$started"; return; }
      done
      sleep 0.1
    done
  }
  first=$(folder_of "-6 1")
  second=$(folder_of "-6 2")
  if [ -z "$first" ] || [ -z "$second" ]; then
    fail "the two solutions did not start at once"
    kill "$runner"
    wait "$runner"
    exit 1
  fi
  await "waiting for go" 1
  expect_none SUM/Test01/SUM.OUT
  touch "$first/go" "$first/end"
  # Test 2's block turns live with what it held; what it prints next comes
  # out as it prints it.
  await "Thuc hien Test02:" 1
  touch "$second/go"
  await "got go" 2
  kill -0 "$runner" 2>/dev/null || fail "the run ended before test 2's solution did"
  expect_none SUM/Test02/SUM.OUT
  touch "$second/end"
  wait "$runner"
  status=$?
  expect_status 0
  expect_file SUM/Test01/SUM.OUT 1
  expect_file SUM/Test02/SUM.OUT 2
  expected=$(printf 'stand-in fpc: compiled SUM.PAS\n'
    for n in 1 2; do
      printf '\nThuc hien Test0%d:\n - Delete file cu! \n - File Input\nwaiting for go\ngot go\n - File Output\n' "$n"
    done
    printf '\nChuong trinh da hoan thanh. An Enter de tiep tuc...')
  [ "$(tr -d '\r' <"$dir/out")" = "$expected" ] || fail "transcript differs: $(cat "$dir/out")"
  expect_clean SUM
  ;;
same-transcript)
  # Solutions that print on both streams, at length (more than a pipe holds)
  # and without a last line end, one failing: -j 3 gives the standard output
  # and error of -j 1, byte for byte, and its answers. Each run starts from
  # the same old answers.
  make_task SUM "-7 4000" "-7 3" "-1 0" "-7 2500" "1 2" "-7 1"
  for jobs in 1 3; do
    for n in 1 2 3 4 5 6; do printf 'old\n' >"$work/SUM/Test0$n/SUM.OUT"; done
    run -j "$jobs" SUM.PAS 6 1 .OUT ""
    expect_status 1
    cp "$dir/out" "$dir/out.$jobs"
    cp "$dir/err" "$dir/err.$jobs"
    (cd "$work" && md5sum SUM/*/SUM.OUT) >"$dir/answers.$jobs"
    expect_clean SUM
  done
  grep -q -x -F $'line 4000 of 4000\r' "$dir/out.1" && grep -q -F 'no line end 1' "$dir/err.1" ||
    fail "the solutions' lines are not in the run without -j: $(head -c 300 "$dir/out.1")"
  cmp "$dir/out.1" "$dir/out.3" || fail "-j 3 gives another standard output: $(diff "$dir/out.1" "$dir/out.3" | head -5)"
  cmp "$dir/err.1" "$dir/err.3" || fail "-j 3 gives another standard error: $(diff "$dir/err.1" "$dir/err.3" | head -5)"
  cmp "$dir/answers.1" "$dir/answers.3" || fail "-j 3 gives other answers: $(cat "$dir/answers.3")"
  # Without old answers del has a line for each test, written while its
  # test may go live: none is lost.
  make_task NEW "1 2" "3 4" "5 6" "7 8" "9 10" "11 12"
  for jobs in 1 2; do
    rm -f "$work"/NEW/*/NEW.OUT
    run -j "$jobs" NEW.PAS 6 1 .OUT ""
    expect_status 0
    cp "$dir/err" "$dir/new.err.$jobs"
  done
  [ -s "$dir/new.err.1" ] || fail "del said nothing of the missing old answers"
  cmp "$dir/new.err.1" "$dir/new.err.2" || fail "-j 2 lost a line of del: $(diff "$dir/new.err.1" "$dir/new.err.2" | head -5)"
  ;;
status-ffffffff)
  # An exit status of 0xFFFFFFFF is a status, not a failure to start.
  make_task SUM "1 2"
  FAKE_FPC_FAIL=-1 run SUM.PAS 1 1 .OUT ""
  expect_status 1
  grep -q "answergen: the compile failed (status 0xFFFFFFFF)" "$dir/err" ||
    fail "no compile line with the status: $(cat "$dir/err")"
  grep -q "cannot be started" "$dir/err" && fail "taken for a failed start: $(cat "$dir/err")"
  expect_clean SUM
  ;;
limit-instant)
  # Solutions that end at once are never taken for late, four at a time
  # under a limit, while the other tests' del, copy and move run meanwhile.
  inputs=()
  for n in $(seq 40); do inputs+=("$n 1"); done
  make_task SUM "${inputs[@]}"
  run -j 4 -t 0.5 SUM.PAS 40 1 .OUT ""
  expect_status 0
  for n in $(seq 40); do expect_file "SUM/$(printf 'Test%02d' "$n")/SUM.OUT" $((n + 1)); done
  grep -q "ran past" "$dir/err" && fail "solutions taken for late: $(grep -c 'ran past' "$dir/err")"
  expect_clean SUM
  ;;
late-child)
  # A child that writes SUM.OUT 150 ms after its solution ended is ended
  # with it: never the answer, one test at a time or three at once.
  for jobs in 1 3; do
    rm -rf "${work:?}"/*
    make_task SUM "-4 1" "-4 2" "-4 3" "-4 4" "-4 5" "-4 6"
    run -j "$jobs" SUM.PAS 6 1 .OUT ""
    expect_status 0
    sleep 0.5
    for n in 1 2 3 4 5 6; do expect_file "SUM/Test0$n/SUM.OUT" "$n"; done
    expect_clean SUM
  done
  ;;
interrupt)
  # Ctrl+C in a terminal while a solution runs: the run stops with 130 and
  # the working files go, one test at a time or three at once.
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
  # Whether wine's start of a program hung in its fork: under load, wine's
  # CreateProcessW has been seen to fork a child that never gets as far as
  # its exec, waiting for ever on a lock it took over from another thread.
  # The run then waits in CreateProcessW for ever, and no Ctrl+C can reach
  # it. Such a child runs answergen.exe's image with one thread, where the
  # run itself has several.
  fork_hung() {
    local pid hung=1
    for pid in $(pgrep -f "^$tool -j"); do
      [ "$(ls "/proc/$pid/task" 2>/dev/null | wc -l)" = 1 ] || continue
      hung=0
      kill -KILL "$pid" 2>/dev/null
    done
    return $hung
  }
  jobs=1
  rounds=0
  while [ "$jobs" -le 3 ]; do
    rounds=$((rounds + 1))
    # A server of its own each round: one just killed may still be exiting.
    socket="answergen-wine-$$-$jobs-$rounds"
    rm -rf "${work:?}"/* "${work:?}"/.answergen-* "$dir/status"
    make_task SUM "1 2" "-3 0" "5 6" "7 8"
    tmux -L "$socket" -f /dev/null new-session -d -s t -x 120 -y 30 \
      "cd '$work' && wine '$tool' -j $jobs SUM.PAS 4 1 .OUT '' 2>'$dir/stop.err'; echo \$? >'$dir/status'; sleep 600"
    started=
    for _ in $(seq 600); do
      started=$(find "$work" -name started 2>/dev/null | head -1)
      [ -n "$started" ] && break
      sleep 0.1
    done
    [ -n "$started" ] || fail "[-j $jobs] the solution that never ends did not start"
    # Under load a Ctrl+C sent to the terminal has been seen, rarely and
    # with older builds too, to leave the run going as if none came, with
    # nothing of a stop on its standard error. It is pressed again after
    # 10 s, up to three times, and the test says so with what the run had
    # written: a stop that comes first is the first, and a run that does not
    # end on any of them fails, unless wine's start of a program hung.
    for press in 1 2 3; do
      tmux -L "$socket" send-keys -t t C-c
      for _ in $(seq 100); do [ -s "$dir/status" ] && break; sleep 0.1; done
      [ -s "$dir/status" ] && break
      echo "[-j $jobs] no end 10 s after Ctrl+C number $press, pressed again;" \
        "its standard error: $(tr -d '\r' <"$dir/stop.err" | tr '\n' '|')"
    done
    for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
    if [ ! -s "$dir/status" ] && [ "$rounds" -lt 3 ] && fork_hung; then
      echo "[-j $jobs] wine's start of a program hung in its fork (a process" \
        "of answergen.exe's image with one thread): the round runs again"
      tmux -L "$socket" kill-server 2>/dev/null
      continue
    fi
    tmux -L "$socket" kill-server 2>/dev/null
    [ "$(cat "$dir/status" 2>/dev/null)" = 130 ] ||
      fail "[-j $jobs] exit status $(cat "$dir/status" 2>/dev/null), not 130"
    rm -f "$work/started"
    expect_clean SUM
    # One at a time, the test before the stop has its answer.
    [ "$jobs" = 1 ] && expect_file SUM/Test01/SUM.OUT 3
    expect_none SUM/Test02/SUM.OUT
    # The command that goes on is quoted for cmd: "" for no options.
    tr -d '\r' <"$dir/stop.err" |
      grep -q -E '^answergen: to go on from Test0[12]: answergen( -j 3)? SUM\.PAS [34] [12] \.OUT ""$' ||
      fail "[-j $jobs] no command to go on: $(cat "$dir/stop.err")"
    jobs=$((jobs + 2))
    rounds=0
  done
  ;;
busy-at-limit)
  # A solution that spins, at -t 1 in a terminal (where one that waits out
  # its limit at the keyboard gets a hint). Where its job's figure shows the
  # time it spent (its row of --times), the processor time is the limit;
  # where it shows none, as wine's job accounting does, the run says in one
  # line that the wall clock is, and nothing takes the solution for one
  # that reads the keyboard.
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
  make_task SUM "-8 0"
  socket="answergen-wine-$$"
  tmux -L "$socket" -f /dev/null new-session -d -s t -x 120 -y 30 \
    "cd '$work' && wine '$tool' -t 1 --times SUM.PAS 1 1 .OUT '' >'$dir/out' 2>'$dir/err'; echo \$? >'$dir/status'; sleep 600"
  # The run waits for a key once it has said all.
  for _ in $(seq 600); do grep -q -F 'An Enter' "$dir/out" 2>/dev/null && break; sleep 0.1; done
  tmux -L "$socket" send-keys -t t Enter
  for _ in $(seq 100); do [ -s "$dir/status" ] && break; sleep 0.1; done
  tmux -L "$socket" kill-server 2>/dev/null
  status=$(cat "$dir/status" 2>/dev/null)
  expect_status 1
  tr -d '\r' <"$dir/err" >"$dir/err.lf"
  cpu=$(sed -n 's/^Test01 *[0-9.]* *\([0-9.]*\) .*  time$/\1/p' "$dir/err.lf")
  if [ -z "$cpu" ]; then
    fail "no row of times that says time: $(cat "$dir/err")"
  elif [ "$cpu" = 0.000 ]; then
    grep -q -x -F "$(wall_only 1)" "$dir/err.lf" ||
      fail "[no figure] no line that the wall clock is the limit: $(cat "$dir/err")"
    grep -q -x -F 'answergen: Test01 got no answer: SUM ran past its wall-clock limit of 1 s' "$dir/err.lf" ||
      fail "[no figure] not the wall clock's line alone: $(cat "$dir/err")"
  else
    grep -q -F 'tells no processor time' "$dir/err.lf" &&
      fail "[$cpu s] a line that the wall clock is the limit: $(cat "$dir/err")"
    grep -q -x -F 'answergen: Test01 got no answer: SUM ran past its CPU time limit of 1 s' "$dir/err.lf" ||
      fail "[$cpu s] not the processor time's line: $(cat "$dir/err")"
  fi
  grep -q -F 'reads the keyboard' "$dir/err.lf" &&
    fail "a keyboard hint for a busy solution: $(cat "$dir/err")"
  expect_none SUM/Test01/SUM.OUT
  expect_clean SUM
  ;;
folder-input)
  # A folder at a test's input is not copied: cmd's copy would join the
  # files in it, and the solution would answer what they hold together.
  make_task SUM "1 2" "" "5 6"
  mkdir "$work/SUM/Test02/SUM.INP"
  printf '3 4\n' >"$work/SUM/Test02/SUM.INP/a"
  printf '9 9\n' >"$work/SUM/Test02/SUM.INP/b"
  before=$(snapshot)
  run SUM.PAS 3 1 .OUT ""
  expect_status 1
  expect_file SUM/Test01/SUM.OUT 3
  expect_none SUM/Test02/SUM.OUT
  expect_file SUM/Test03/SUM.OUT 11
  grep -q -F 'answergen: Test02 got no answer: its input SUM\Test02\SUM.INP is a folder, not a file' "$dir/err" ||
    fail "no line for the folder: $(cat "$dir/err")"
  rm -f "$work/SUM/Test01/SUM.OUT" "$work/SUM/Test03/SUM.OUT"
  [ "$(snapshot)" = "$before" ] || fail "more than the answers changed"
  expect_clean SUM
  ;;
readonly-input)
  # wine keeps the read-only attribute as a file without write bits, and
  # cmd's copy passes it on to the working copy, which del then refuses:
  # the working copy is made writable, the user's inputs stay read-only.
  for jobs in 1 2; do
    rm -rf "${work:?}"/*
    make_task SUM "1 2" "3 4" "5 6"
    for n in 1 2 3; do
      (cd "$work" && wine cmd /c attrib +r "SUM\\Test0$n\\SUM.INP" >/dev/null)
      case $(stat -c %A "$work/SUM/Test0$n/SUM.INP") in
      *w*) fail "attrib +r left SUM/Test0$n/SUM.INP with write bits" ;;
      esac
    done
    run -j "$jobs" SUM.PAS 3 1 .OUT ""
    expect_status 0
    expect_file SUM/Test01/SUM.OUT 3
    expect_file SUM/Test02/SUM.OUT 7
    expect_file SUM/Test03/SUM.OUT 11
    # (del says so when it meets a read-only working copy.)
    grep -q 'Access denied' "$dir/err" && fail "[-j $jobs] a working copy was read-only: $(cat "$dir/err")"
    for n in 1 2 3; do
      case $(stat -c %A "$work/SUM/Test0$n/SUM.INP") in
      *w*) fail "[-j $jobs] SUM/Test0$n/SUM.INP is no longer read-only" ;;
      esac
    done
    expect_clean SUM
    run -j "$jobs" SUM.PAS 1 3 .OUT ""
    expect_status 0
    expect_clean SUM
  done
  ;;
readonly-output)
  # A failing solution that leaves a read-only SUM.OUT holds up no later
  # test.
  for jobs in 1 2; do
    rm -rf "${work:?}"/*
    make_task SUM "1 2" "-5 0" "5 6" "-5 0" "7 8"
    run -j "$jobs" SUM.PAS 5 1 .OUT ""
    expect_status 1
    expect_file SUM/Test01/SUM.OUT 3
    expect_none SUM/Test02/SUM.OUT
    expect_file SUM/Test03/SUM.OUT 11
    expect_none SUM/Test04/SUM.OUT
    expect_file SUM/Test05/SUM.OUT 15
    [ "$(tr -d '\r' <"$dir/err" | grep -c 'got no answer: SUM ended with status 3$')" = 2 ] ||
      fail "[-j $jobs] not the two failures alone: $(cat "$dir/err")"
    grep -q 'could not be' "$dir/err" && fail "[-j $jobs] a file was left: $(cat "$dir/err")"
    expect_clean SUM
  done
  ;;
long-path)
  # Under -j 2 over Test01 and Test02 the longest path of a run is its
  # folder's .answergen-SUM\Test01.err, 26 characters past the working
  # folder's own: from a working folder of 234 characters it would be 260,
  # one past what Windows takes, and the run is refused before it touches
  # anything; from one of 233 it runs.
  base=$work
  for length in 234 233; do
    work=$base/$(printf '%*s' $((length - 3 - ${#base})) '' | tr ' ' d)
    mkdir "$work"
    make_task SUM "1 2" "3 4"
    printf 'old\n' >"$work/SUM/Test01/SUM.OUT"
    before=$(snapshot)
    run -j 2 SUM.PAS 2 1 .OUT ""
    if [ "$length" = 234 ]; then
      expect_status 1
      tr -d '\r' <"$dir/err" >"$dir/err.lf"
      [ "$(wc -l <"$dir/err.lf")" = 1 ] &&
        grep -q -x -F "answergen: the path $(winpath "$work")\\.answergen-SUM\\Test01.err would be 1 character too long for Windows, which takes at most 259; run answergen in a folder with a shorter path; no test was touched" "$dir/err.lf" ||
        fail "[$length] not the one line naming the path: $(cat "$dir/err")"
      [ ! -s "$dir/out" ] || fail "[$length] standard output: $(cat "$dir/out")"
      [ "$(snapshot)" = "$before" ] || fail "[$length] the task changed"
    else
      expect_status 0
      expect_file SUM/Test01/SUM.OUT 3
      expect_file SUM/Test02/SUM.OUT 7
    fi
    expect_clean SUM
  done
  ;;
comspec-nowhere)
  # A COMSPEC that names no program is refused in one line that names it,
  # before anything is touched. (Wine sets COMSPEC itself: a batch file sets
  # it for answergen.)
  make_task SUM "1 2"
  printf 'old\n' >"$work/SUM/Test01/SUM.OUT"
  before=$(snapshot)
  printf '@set COMSPEC=Z:\\nowhere\\cmd.exe\r\n@%s SUM.PAS 1 1 .OUT ""\r\n' \
    "$(winpath "$tool")" >"$dir/run.bat"
  (cd "$work" && wine cmd /c "$(winpath "$dir/run.bat")" </dev/null >"$dir/out" 2>"$dir/err")
  status=$?
  expect_status 1
  tr -d '\r' <"$dir/err" >"$dir/err.lf"
  [ "$(wc -l <"$dir/err.lf")" = 1 ] &&
    grep -q -x 'answergen: COMSPEC is Z:\\nowhere\\cmd\.exe, which cannot be started (.*); answergen runs every command with the cmd it names; no test was touched' "$dir/err.lf" ||
    fail "not the one line naming COMSPEC: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "standard output: $(cat "$dir/out")"
  [ "$(snapshot)" = "$before" ] || fail "the task changed"
  expect_clean SUM
  ;;
no-fpc)
  # Where answergen's own PATH holds no fpc, the failed compile says so.
  make_task SUM "1 2"
  mkdir "$dir/empty"
  WINEPATH=$(winpath "$dir/empty") run SUM.PAS 1 1 .OUT ""
  expect_status 1
  tr -d '\r' <"$dir/err" | grep -q -x 'answergen: the compile failed (status [0-9]*); fpc is not on the PATH; an AutoRun may add it for cmd; no test was touched' ||
    fail "no hint in the compile's line: $(cat "$dir/err")"
  # With fpc there, a compile that fails says nothing of the PATH.
  FAKE_FPC_FAIL=1 run SUM.PAS 1 1 .OUT ""
  expect_status 1
  grep -q 'not on the PATH' "$dir/err" && fail "a hint with fpc on the PATH: $(cat "$dir/err")"
  expect_clean SUM
  ;;
cpp-compile)
  # g++ is given the program to make, the source as C++ and the options
  # after -x none; it makes no object file, and none is deleted.
  make_task SUM "1 2"
  printf 'int main() {}\n' >"$work/SUM.CPP"
  run_logged SUM.CPP 1 1 .OUT "-O2"
  expect_status 0
  expect_file SUM/Test01/SUM.OUT 3
  expect_commands 'cmd /V:OFF /S /C "g++ -o SUM.exe -x c++ SUM.CPP -x none -O2"
cmd /D /V:OFF /S /C "del SUM\Test01\SUM.OUT"
cmd /D /V:OFF /S /C "copy SUM\Test01\SUM.INP SUM.INP"
cmd /D /V:OFF /S /C "move SUM.OUT SUM\Test01\SUM.OUT"
cmd /D /V:OFF /S /C "del SUM.exe"
cmd /D /V:OFF /S /C "del SUM.INP"'
  expect_clean SUM SUM.PAS SUM.CPP
  ;;
task-name)
  # --task SUM with SUM_REF.CPP: the program SUM_REF.exe works on SUM's
  # files and fills SUM's tests, and goes at the end; the sources stay.
  make_task SUM "1 2" "3 4"
  printf 'int main() {}\n' >"$work/SUM_REF.CPP"
  export ANSWERGEN_PROBLEM=SUM
  run_logged --task SUM SUM_REF.CPP 2 1 .OUT ""
  expect_status 0
  expect_file SUM/Test01/SUM.OUT 3
  expect_file SUM/Test02/SUM.OUT 7
  expect_commands 'cmd /V:OFF /S /C "g++ -o SUM_REF.exe -x c++ SUM_REF.CPP -x none "
cmd /D /V:OFF /S /C "del SUM\Test01\SUM.OUT"
cmd /D /V:OFF /S /C "copy SUM\Test01\SUM.INP SUM.INP"
cmd /D /V:OFF /S /C "move SUM.OUT SUM\Test01\SUM.OUT"
cmd /D /V:OFF /S /C "del SUM\Test02\SUM.OUT"
cmd /D /V:OFF /S /C "copy SUM\Test02\SUM.INP SUM.INP"
cmd /D /V:OFF /S /C "move SUM.OUT SUM\Test02\SUM.OUT"
cmd /D /V:OFF /S /C "del SUM_REF.exe"
cmd /D /V:OFF /S /C "del SUM.INP"'
  expect_clean SUM SUM.PAS SUM_REF.CPP
  ;;
python-launcher)
  # A Python source is checked and run by the interpreter on the PATH,
  # started directly, never through cmd: the py launcher with -3, else
  # python; the options after it, and the script by its full path, which
  # reaches it from a solution's private folder under -j too.
  make_task SUM "1 2" "3 4"
  printf 'a, b = map(int, open("SUM.INP").read().split())\nprint(a + b, file=open("SUM.OUT", "w"))\n' >"$work/SUM.PY"
  export FAKE_PYTHON_LOG=$(winpath "$dir/python.log")
  script=$(winpath "$work/SUM.PY")
  check="-c \"import sys;sys.tracebacklimit=0;n=sys.argv[1];compile(open(n,'rb').read(),n,'exec')\""
  cp "$python" "$dir/bin/py.exe"
  interpreter="\"$(winpath "$dir/bin/py.exe")\" -3 -B -X utf8"
  for jobs in 1 2; do
    rm -f "$dir/python.log" "$work"/SUM/*/SUM.OUT
    run_logged -j "$jobs" SUM.PY 2 1 .OUT "-X utf8"
    expect_status 0
    expect_file SUM/Test01/SUM.OUT 3
    expect_file SUM/Test02/SUM.OUT 7
    [ "$(tr -d '\r' <"$dir/python.log")" = "$interpreter $check \"$script\"
$interpreter \"$script\"
$interpreter \"$script\"" ] || fail "[-j $jobs] the interpreter's command lines differ: $(cat "$dir/python.log")"
    grep -q -i -F -e 'SUM.PY' -e 'py.exe' "$dir/commands" &&
      fail "[-j $jobs] cmd was given the script: $(cat "$dir/commands")"
    # (Without -j cmd has the del, copy and move alone, and no program to
    # delete.)
    [ "$jobs" = 1 ] && expect_commands 'cmd /D /V:OFF /S /C "del SUM\Test01\SUM.OUT"
cmd /D /V:OFF /S /C "copy SUM\Test01\SUM.INP SUM.INP"
cmd /D /V:OFF /S /C "move SUM.OUT SUM\Test01\SUM.OUT"
cmd /D /V:OFF /S /C "del SUM\Test02\SUM.OUT"
cmd /D /V:OFF /S /C "copy SUM\Test02\SUM.INP SUM.INP"
cmd /D /V:OFF /S /C "move SUM.OUT SUM\Test02\SUM.OUT"
cmd /D /V:OFF /S /C "del SUM.INP"'
    expect_clean SUM SUM.PAS SUM.PY
  done
  # Without py, python, and no -3.
  rm "$dir/bin/py.exe" "$dir/python.log"
  cp "$python" "$dir/bin/python.exe"
  interpreter="\"$(winpath "$dir/bin/python.exe")\" -B"
  run SUM.PY 2 1 .OUT ""
  expect_status 0
  [ "$(tr -d '\r' <"$dir/python.log")" = "$interpreter $check \"$script\"
$interpreter \"$script\"
$interpreter \"$script\"" ] || fail "[python] the interpreter's command lines differ: $(cat "$dir/python.log")"
  expect_clean SUM SUM.PAS SUM.PY
  # With neither, or where the check fails, no test is touched.
  printf 'old\n' >"$work/SUM/Test01/SUM.OUT"
  before=$(snapshot)
  rm "$dir/bin/python.exe"
  run SUM.PY 2 1 .OUT ""
  expect_status 1
  tr -d '\r' <"$dir/err" >"$dir/err.lf"
  grep -q -x -F 'neither py nor python is on the PATH; install Python from python.org' "$dir/err.lf" &&
    grep -q -x -F 'answergen: no Python interpreter is on the PATH; no test was touched' "$dir/err.lf" ||
    fail "[neither] not the lines that say so: $(cat "$dir/err")"
  [ "$(snapshot)" = "$before" ] || fail "[neither] the task changed"
  expect_clean SUM SUM.PAS SUM.PY
  cp "$python" "$dir/bin/py.exe"
  FAKE_PYTHON_FAIL=1 run SUM.PY 2 1 .OUT ""
  expect_status 1
  tr -d '\r' <"$dir/err" >"$dir/err.lf"
  grep -q -x -F 'SyntaxError: invalid syntax' "$dir/err.lf" &&
    grep -q -x 'answergen: the syntax check of SUM\.PY failed (status 1); no test was touched' "$dir/err.lf" ||
    fail "[failed check] not the lines that say so: $(cat "$dir/err")"
  grep -q "Thuc hien" "$dir/out.lf" && fail "[failed check] a test was processed"
  [ "$(snapshot)" = "$before" ] || fail "[failed check] the task changed"
  expect_clean SUM SUM.PAS SUM.PY
  ;;
check-right)
  # Answers made with --changed (so with a hidden record), one of them
  # read-only, are checked by the same solution, by one in C++ three at a
  # time and by a Python one two at a time: each agrees on every test, and
  # the task folder is left as it was to its attributes and times.
  make_task SUM "1 2" "3 4" "5 6" "7 8"
  run --changed SUM.PAS 4 1 .OUT ""
  expect_status 0
  (cd "$work" && wine cmd /c attrib +r 'SUM\Test02\SUM.OUT' >/dev/null)
  printf 'int main() {}\n' >"$work/SUM.CPP"
  printf 'print(sum(map(int, open("SUM.INP").read().split())), file=open("SUM.OUT", "w"))\n' >"$work/SUM.PY"
  cp "$python" "$dir/bin/py.exe"
  before=$(task_snapshot SUM)
  agree=$(printf 'Test01: ok\nTest02: ok\nTest03: ok\nTest04: ok\n4 of 4 tests agree with the stored answers\n%s' "$closing")
  for source in SUM.PAS SUM.CPP SUM.PY; do
    case $source in
    SUM.PAS) jobs=1 said=$'stand-in fpc: compiled SUM.PAS\n' ;;
    SUM.CPP) jobs=3 said=$'stand-in g++: made SUM.exe\n' ;;
    SUM.PY) jobs=2 said= ;;
    esac
    run --check -j "$jobs" "$source" 4 1 .OUT ""
    expect_status 0
    [ "$(cat "$dir/out.lf")" = "$said$agree" ] || fail "[$source -j $jobs] standard output differs: $(cat "$dir/out.lf")"
    grep -q 'answergen:' "$dir/err" && fail "[$source -j $jobs] a line on standard error: $(cat "$dir/err")"
    [ "$(task_snapshot SUM)" = "$before" ] || fail "[$source -j $jobs] the task folder changed: $(diff <(echo "$before") <(task_snapshot SUM))"
    expect_clean SUM SUM.PAS SUM.CPP SUM.PY
  done
  ;;
check-wrong)
  # A solution one off where a is 5 does not agree on Test03 alone: its
  # line places the word, the run fails, the task is left as it was, and
  # three at a time give the same standard output byte for byte.
  make_task SUM "1 2" "3 4" "5 6" "7 8" "9 10"
  run SUM.PAS 5 1 .OUT ""
  expect_status 0
  before=$(task_snapshot SUM)
  expected=$(printf 'stand-in fpc: compiled SUM.PAS\nTest01: ok\nTest02: ok\n'
    printf 'Test03: wrong answer: line 1, word 1: expected 11, got 12\n'
    printf 'Test04: ok\nTest05: ok\n4 of 5 tests agree with the stored answers\n%s' "$closing")
  for jobs in 1 3; do
    FAKE_SOLUTION_OFF_AT=5 run --check -j "$jobs" SUM.PAS 5 1 .OUT ""
    expect_status 1
    cp "$dir/out" "$dir/out.$jobs"
    [ "$(cat "$dir/out.lf")" = "$expected" ] || fail "[-j $jobs] standard output differs: $(cat "$dir/out.lf")"
    [ "$(task_snapshot SUM)" = "$before" ] || fail "[-j $jobs] the task folder changed: $(diff <(echo "$before") <(task_snapshot SUM))"
    expect_clean SUM
  done
  cmp "$dir/out.1" "$dir/out.3" || fail "-j 3 gives another standard output: $(diff "$dir/out.1" "$dir/out.3" | head -5)"
  # The solution writes its lines in text mode, ending in CR LF: an answer
  # made elsewhere with LF agrees word for word, not byte for byte.
  printf '3\n' >"$work/SUM/Test01/SUM.OUT"
  run --check SUM.PAS 1 1 .OUT ""
  expect_status 0
  grep -q -x 'Test01: ok' "$dir/out.lf" || fail "[LF] no agreement by words: $(cat "$dir/out.lf")"
  run --check --exact SUM.PAS 1 1 .OUT ""
  expect_status 1
  grep -q -x -F 'Test01: wrong answer: line 1, byte 2: expected "\n", got "\r"' "$dir/out.lf" ||
    fail "[LF] --exact does not place the CR: $(cat "$dir/out.lf")"
  ;;
changed-second-run)
  # The first run with --changed answers every test and leaves a hidden
  # record; the second starts nothing but fpc -iVTPTO, one test at a time
  # or three; an edited input, or another fpc, brings back what it touches.
  # g++ and Python are told apart by their own version commands.
  make_task SUM "1 2" "3 4" "5 6"
  run_logged --changed SUM.PAS 3 1 .OUT ""
  expect_status 0
  [ "$(started | tr '\n' ' ')" = "Test01 Test02 Test03 " ] || fail "[first] not every test ran: $(cat "$dir/out.lf")"
  [ "$(grep '^cmd /' "$dir/commands" | tr -d '\r' | grep -F fpc)" = 'cmd /V:OFF /S /C "fpc -iVTPTO"
cmd /V:OFF /S /C "fpc  SUM.PAS"' ] || fail "[first] not the version, then the compile: $(cat "$dir/commands")"
  [ -f "$work/SUM/.answergen-answers" ] || fail "[first] no record"
  (cd "$work" && wine cmd /c attrib 'SUM\.answergen-answers') | tr -d '\r' >"$dir/attrib"
  grep -q -E '^[A-Z ]*H[A-Z ]* +Z:.*\\SUM\\\.answergen-answers$' "$dir/attrib" || fail "[first] attrib does not show the record hidden: $(cat "$dir/attrib")"
  # (wine shows every dot file hidden: the attribute itself is in the xattr.)
  python3 -c 'import os, sys; sys.exit(int(os.getxattr(sys.argv[1], "user.DOSATTRIB"), 16) & 2 == 0)' "$work/SUM/.answergen-answers" 2>/dev/null ||
    fail "[first] the record was not made with the hidden attribute"
  before=$(task_snapshot SUM)
  for jobs in 1 3; do
    run_logged --changed -j "$jobs" SUM.PAS 3 1 .OUT ""
    expect_status 0
    [ "$(cat "$dir/out.lf")" = "$closing" ] || fail "[-j $jobs second] something ran: $(cat "$dir/out.lf")"
    [ "$(grep '^cmd /' "$dir/commands" | tr -d '\r' | grep -E 'fpc|copy|move')" = 'cmd /V:OFF /S /C "fpc -iVTPTO"' ] ||
      fail "[-j $jobs second] more than the version command: $(cat "$dir/commands")"
    [ "$(task_snapshot SUM)" = "$before" ] || fail "[-j $jobs second] the task folder changed: $(diff <(echo "$before") <(task_snapshot SUM))"
    expect_clean SUM
  done
  printf '30 40\n' >"$work/SUM/Test02/SUM.INP"
  run_logged --changed SUM.PAS 3 1 .OUT ""
  expect_status 0
  [ "$(started)" = Test02 ] || fail "[edited input] not Test02 alone: $(cat "$dir/out.lf")"
  grep -q -F '"fpc  SUM.PAS"' "$dir/commands" || fail "[edited input] no compile: $(cat "$dir/commands")"
  expect_file SUM/Test02/SUM.OUT 70
  [ "$(task_snapshot SUM | grep -E 'Test0[13]')" = "$(echo "$before" | grep -E 'Test0[13]')" ] ||
    fail "[edited input] another test's files changed"
  run --changed SUM.PAS 3 1 .OUT ""
  [ -z "$(started)" ] || fail "[edited input, again] tests ran: $(cat "$dir/out.lf")"
  FAKE_FPC_VERSION='3.2.4 x86_64 win64' run --changed SUM.PAS 3 1 .OUT ""
  expect_status 0
  [ "$(started | tr '\n' ' ')" = "Test01 Test02 Test03 " ] || fail "[another fpc] not every test ran: $(cat "$dir/out.lf")"
  # A C++ one by the first line of g++ --version, through cmd.
  printf 'int main() {}\n' >"$work/SUM.CPP"
  for pass in first again; do
    run_logged --changed SUM.CPP 3 1 .OUT ""
    expect_status 0
    [ "$pass" = first ] && want="Test01 Test02 Test03 " || want=
    [ "$(started | tr '\n' ' ')" = "$want" ] || fail "[g++ $pass] not the tests that should run: $(cat "$dir/out.lf")"
    grep -q -x -F 'cmd /V:OFF /S /C "g++ --version"' <(tr -d '\r' <"$dir/commands") ||
      fail "[g++ $pass] no version command: $(cat "$dir/commands")"
  done
  grep -q -F 'g++ -o' "$dir/commands" && fail "[g++ again] a compile: $(cat "$dir/commands")"
  FAKE_GXX_VERSION='g++ stand-in 13.1.0' run --changed SUM.CPP 3 1 .OUT ""
  [ "$(started | tr '\n' ' ')" = "Test01 Test02 Test03 " ] || fail "[another g++] not every test ran: $(cat "$dir/out.lf")"
  # A Python solution is told by its interpreter's sys.version.
  printf 'print(sum(map(int, open("SUM.INP").read().split())), file=open("SUM.OUT", "w"))\n' >"$work/SUM.PY"
  cp "$python" "$dir/bin/py.exe"
  export FAKE_PYTHON_LOG=$(winpath "$dir/python.log")
  version_line="\"$(winpath "$dir/bin/py.exe")\" -3 -B -c \"import sys;print(sys.version)\" \"$(winpath "$work/SUM.PY")\""
  python_run() {  # python_run VERSION: --changed with SUM.PY; its log in $log
    rm -f "$dir/python.log"
    FAKE_PYTHON_VERSION=$1 run --changed SUM.PY 3 1 .OUT ""
    expect_status 0
    log=$(tr -d '\r' <"$dir/python.log")
    [ "${log%%$'\n'*}" = "$version_line" ] || fail "[python '$1'] the version command is not the first: $log"
  }
  python_run ""
  [ "$(started | tr '\n' ' ')" = "Test01 Test02 Test03 " ] || fail "[python] not every test ran: $(cat "$dir/out.lf")"
  python_run ""
  [ -z "$(started)" ] && [ "$log" = "$version_line" ] ||
    fail "[python, again] more than the version command: $log; $(cat "$dir/out.lf")"
  python_run "3.12.1 (stand-in)"
  [ "$(started | tr '\n' ' ')" = "Test01 Test02 Test03 " ] || fail "[another python] not every test ran: $(cat "$dir/out.lf")"
  expect_clean SUM SUM.PAS SUM.CPP SUM.PY
  ;;
program)
  # A test program of its own (of the processes, of cmd's side), run in an
  # empty folder.
  (cd "$work" && wine "$helper" </dev/null) || fail "$(basename "$helper") failed"
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

[ "$failures" = 0 ] || exit 1
echo "ok: $case_name"
