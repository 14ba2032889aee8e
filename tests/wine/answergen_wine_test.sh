#!/usr/bin/env bash
# answergen.exe under wine, with wine's own cmd (del, copy, move) and a
# stand-in fpc.bat that puts a prebuilt solution in place as P.exe.
# Usage: answergen_wine_test.sh CASE ANSWERGEN_EXE SOLUTION_EXE PREFIX
#   CASE is prefix (make the wine prefix) or one of the cases below.
set -u
case_name=$1
tool=$2
solution=$3
export WINEPREFIX=$4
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
expect_clean() {  # the working folder holds only the source and the task
  local left
  left=$(cd "$work" && ls -A | grep -v -x -F -e "$1.PAS" -e "$1")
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
  make_task SUM "1 2" "-1 0" "5 6"
  printf 'old\n' >"$work/SUM/Test02/SUM.OUT"
  run SUM.PAS 3 1 .OUT ""
  expect_status 1
  expect_file SUM/Test01/SUM.OUT 3
  expect_none SUM/Test02/SUM.OUT
  expect_file SUM/Test03/SUM.OUT 11
  grep -q "answergen: Test02 got no answer: SUM ended with status 3" "$dir/err" ||
    fail "no line for Test02: $(cat "$dir/err")"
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
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

[ "$failures" = 0 ] || exit 1
echo "ok: $case_name"
