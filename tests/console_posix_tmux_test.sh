#!/usr/bin/env bash
# answergen in a real terminal: the closing message is on screen, the tool
# waits, one key that is not Enter ends the wait, and the key is not echoed.
# Usage: console_posix_tmux_test.sh ANSWERGEN
set -u
tool=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

dir=$(mktemp -d)
socket="answergen-test-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- screen:"; tmux -L "$socket" capture-pane -p -t t 2>/dev/null; exit 1; }

mkdir -p "$dir/SUM/Test01"
printf '2 3\n' >"$dir/SUM/Test01/SUM.INP"
cat >"$dir/SUM.PAS" <<'PAS'
var f, g: text; a, b: longint;
begin
  assign(f, 'SUM.INP'); reset(f); read(f, a, b); close(f);
  assign(g, 'SUM.OUT'); rewrite(g); writeln(g, a + b); close(g);
end.
PAS

tmux -L "$socket" -f /dev/null new-session -d -s t -x 120 -y 40 \
  "cd '$dir' && '$tool' SUM.PAS 1 1 .OUT '-v0 -l-'; echo \$? >'$dir/status'; sleep 600"

# Bounded polls, not timings: each gives up after about 30 seconds.
screen_has() {
  for _ in $(seq 300); do
    tmux -L "$socket" capture-pane -p -t t | grep -qF "$1" && return 0
    sleep 0.1
  done
  return 1
}

screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
  fail "the closing message did not appear"
sleep 0.5
[ -e "$dir/status" ] && fail "answergen ended without waiting for a key"

tmux -L "$socket" send-keys -t t x
for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
[ -s "$dir/status" ] || fail "one key (x) did not end the wait"
[ "$(cat "$dir/status")" = 0 ] || fail "exit status $(cat "$dir/status"), not 0"
[ "$(cat "$dir/SUM/Test01/SUM.OUT")" = 5 ] || fail "no answer stored"
tmux -L "$socket" capture-pane -p -t t | grep -q 'tiep tuc\.\.\..*x' &&
  fail "the key was echoed"
tmux -L "$socket" capture-pane -p -t t | grep -qx 'x' &&
  fail "the key was echoed"

# Ctrl+Z and fg during the wait: it waits again for one unechoed key.
# The pane's command is replaced in place: killing the only session would end
# the server, and a session started at once could reach it as it exits.
rm -f "$dir/status" "$dir/SUM/Test01/SUM.OUT"
tmux -L "$socket" respawn-pane -k -t t "bash --norc --noprofile -i"
tmux -L "$socket" send-keys -t t "cd '$dir' && '$tool' SUM.PAS 1 1 .OUT '-v0 -l-'" Enter
screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
  fail "the closing message did not appear in an interactive shell"
sleep 0.3
tmux -L "$socket" send-keys -t t C-z
screen_has "Stopped" || fail "Ctrl+Z did not stop answergen"
tmux -L "$socket" send-keys -t t "fg" Enter
running() { [ "$(tmux -L "$socket" display -p -t t '#{pane_current_command}')" = answergen ]; }
for _ in $(seq 100); do running && break; sleep 0.1; done
sleep 0.5
running || fail "answergen did not wait after fg"
tmux -L "$socket" send-keys -t t y
for _ in $(seq 300); do running || break; sleep 0.1; done
running && fail "one key (y) after Ctrl+Z and fg did not end the wait"
tmux -L "$socket" send-keys -t t "echo \$? >'$dir/status'" Enter
for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
[ "$(cat "$dir/status")" = 0 ] || fail "exit status $(cat "$dir/status"), not 0"
# The key is followed by a line break: the prompt has a line of its own,
# also where the key came from elsewhere than the terminal.
tmux -L "$socket" capture-pane -p -t t | grep -q 'tiep tuc\.\.\..' &&
  fail "the prompt follows the closing message on its line"
rm -f "$dir/status"
tmux -L "$socket" send-keys -t t "clear; '$tool' SUM.PAS 1 1 .OUT '-v0 -l-' </dev/null; echo \$? >'$dir/status'" Enter
for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
[ "$(cat "$dir/status")" = 0 ] || fail "[input /dev/null] exit status $(cat "$dir/status"), not 0"
tmux -L "$socket" capture-pane -p -t t | grep -q 'tiep tuc\.\.\..' &&
  fail "[input /dev/null] the prompt follows the closing message on its line"

# With its input a pipe, Ctrl+Z and fg during the wait stop it and go on
# with it, as with any program: it still waits for its byte.
cat >"$dir/piped.sh" <<SH
cat | sh -c 'echo \$\$ >"$dir/pid"; exec "$tool" SUM.PAS 1 1 .OUT "-v0 -l-"'
echo \$? >"$dir/status"
SH
rm -f "$dir/status" "$dir/pid"
tmux -L "$socket" send-keys -t t "clear; bash '$dir/piped.sh'" Enter
screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
  fail "[input a pipe] the closing message did not appear"
sleep 0.3
tmux -L "$socket" send-keys -t t C-z
screen_has "Stopped" || fail "[input a pipe] Ctrl+Z did not stop answergen"
tmux -L "$socket" send-keys -t t "fg" Enter
pid=$(cat "$dir/pid")
for _ in $(seq 100); do [ "$(ps -o stat= -p "$pid" | cut -c1)" = S ] && break; sleep 0.1; done
sleep 0.5
[ "$(ps -o stat= -p "$pid" | cut -c1)" = S ] ||
  fail "[input a pipe] answergen did not wait after fg"
tmux -L "$socket" send-keys -t t k Enter C-d
for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
[ "$(cat "$dir/status")" = 0 ] || fail "[input a pipe] exit status $(cat "$dir/status"), not 0"

# Started in the background (&, also with SIGTTOU ignored, where the
# terminal lets a job in the background set its mode and the shell puts its
# own back), and sent there during the wait (Ctrl+Z, bg): after fg one key,
# unechoed, ends the wait.
for how in ampersand ttou-ignored bg; do
  rm -f "$dir/status" "$dir/SUM/Test01/SUM.OUT"
  tmux -L "$socket" send-keys -t t "clear" Enter
  if [ $how != bg ]; then
    ignore=
    [ $how = ttou-ignored ] && ignore="trap '' TTOU; "
    tmux -L "$socket" send-keys -t t "($ignore exec '$tool' SUM.PAS 1 1 .OUT '-v0 -l-') &" Enter
    screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
      fail "[$how] the closing message did not appear"
  else
    tmux -L "$socket" send-keys -t t "'$tool' SUM.PAS 1 1 .OUT '-v0 -l-'" Enter
    screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
      fail "[bg] the closing message did not appear"
    sleep 0.3
    tmux -L "$socket" send-keys -t t C-z
    screen_has "Stopped" || fail "[bg] Ctrl+Z did not stop answergen"
    tmux -L "$socket" send-keys -t t "bg" Enter
  fi
  sleep 0.5
  tmux -L "$socket" send-keys -t t "fg" Enter
  for _ in $(seq 100); do running && break; sleep 0.1; done
  sleep 0.5
  running || fail "[$how] answergen did not wait after fg"
  tmux -L "$socket" send-keys -t t k
  for _ in $(seq 50); do running || break; sleep 0.1; done
  running && fail "[$how] one key (k) after fg did not end the wait"
  tmux -L "$socket" send-keys -t t "echo \$? >'$dir/status'" Enter
  for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
  [ "$(cat "$dir/status")" = 0 ] || fail "[$how] exit status $(cat "$dir/status"), not 0"
  tmux -L "$socket" capture-pane -p -t t | grep -qx 'k' && fail "[$how] the key was echoed"
done

# A solution that takes the terminal's keys raw, with Ctrl+C switched off
# (Pascal's crt unit), and never ends: the time limit ends it, and the
# terminal is in the mode it had before.
tmux -L "$socket" send-keys -t t "clear; stty -a | tr ' ' '\\n' | grep -x -e icanon -e isig -e echo | sort | tr '\\n' ' ' >'$dir/mode.before'" Enter
for _ in $(seq 300); do [ -s "$dir/mode.before" ] && break; sleep 0.1; done
cat >"$dir/RAW.PAS" <<'PAS'
uses crt;
begin
  writeln('raw');
  while true do delay(100);
end.
PAS
mkdir -p "$dir/RAW/Test01"
echo 1 >"$dir/RAW/Test01/RAW.INP"
rm -f "$dir/status"
tmux -L "$socket" send-keys -t t "'$tool' -t 1 RAW.PAS 1 1 .OUT '-v0 -l-' </dev/tty; echo \$? >'$dir/status'" Enter
screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
  fail "the run with a solution that never ends did not reach its end"
tmux -L "$socket" send-keys -t t z
for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
[ "$(cat "$dir/status")" = 1 ] || fail "exit status $(cat "$dir/status"), not 1"
tmux -L "$socket" send-keys -t t "stty -a | tr ' ' '\\n' | grep -x -e icanon -e isig -e echo | sort | tr '\\n' ' ' >'$dir/mode.after'" Enter
for _ in $(seq 300); do [ -s "$dir/mode.after" ] && break; sleep 0.1; done
[ "$(cat "$dir/mode.after")" = "$(cat "$dir/mode.before")" ] ||
  fail "the terminal's mode is '$(cat "$dir/mode.after")' after the run, not '$(cat "$dir/mode.before")'"
[ -n "$(cat "$dir/mode.before")" ] || fail "the terminal's mode was not read"
# Ctrl+Z while solutions of 1.5 s run under a limit of 3 s, 3.5 s stopped,
# then fg: the time the run was stopped counts against no limit, nor in
# --times, one test at a time (the solution stopped by the terminal with the
# tool) or two at once (in groups of their own, stopped by the tool).
cat >"$dir/NAP.PAS" <<'PAS'
uses SysUtils;
var f: text;
begin
  assign(f, 'started'); rewrite(f); close(f);
  Sleep(1500);
  assign(f, 'NAP.OUT'); rewrite(f); writeln(f, 'rested'); close(f);
end.
PAS
for n in 1 2; do mkdir -p "$dir/NAP/Test0$n"; echo 1 >"$dir/NAP/Test0$n/NAP.INP"; done
for jobs in 1 2; do
  rm -f "$dir/status" "$dir/NAP"/Test0*/NAP.OUT
  tmux -L "$socket" send-keys -t t "clear" Enter
  tmux -L "$socket" send-keys -t t "'$tool' -j $jobs -t 3 --times NAP.PAS $jobs 1 .OUT '-v0 -l-' 2>'$dir/nap.err'" Enter
  for _ in $(seq 300); do
    [ -n "$(find "$dir" -name started 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ -n "$(find "$dir" -name started 2>/dev/null)" ] || fail "[-j $jobs] the solution did not start"
  tmux -L "$socket" send-keys -t t C-z
  screen_has "Stopped" || fail "[-j $jobs] Ctrl+Z did not stop the run"
  sleep 3.5
  find "$dir" -name started -delete
  tmux -L "$socket" send-keys -t t "fg" Enter
  screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
    fail "[-j $jobs] the run did not reach its end after fg"
  tmux -L "$socket" send-keys -t t z
  for _ in $(seq 100); do running || break; sleep 0.1; done
  tmux -L "$socket" send-keys -t t "echo \$? >'$dir/status'" Enter
  for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
  [ "$(cat "$dir/status")" = 0 ] ||
    fail "[-j $jobs] exit status $(cat "$dir/status"), not 0: $(cat "$dir/nap.err")"
  [ "$(cat "$dir/NAP/Test01/NAP.OUT")" = rested ] || fail "[-j $jobs] no answer stored"
  # Each row's wall time is the solution's own, without the 3.5 s stopped.
  awk '/^Test0/ { if ($2 >= 3) bad = 1; rows++ } END { exit bad || rows == 0 }' "$dir/nap.err" ||
    fail "[-j $jobs] the time stopped was counted: $(cat "$dir/nap.err")"
done

# Tests at once show how they go on a status line while the first, slow
# one runs; it is gone at the end, and the screen then holds what the run
# of one test at a time leaves there. With standard error a file there is
# none.
cat >"$dir/SLOW.PAS" <<'PAS'
uses SysUtils;
var f, g: text; a, b: longint;
begin
  assign(f, 'SLOW.INP'); reset(f); read(f, a, b); close(f);
  if a = 1 then Sleep(3000);
  assign(g, 'SLOW.OUT'); rewrite(g); writeln(g, a + b); close(g);
end.
PAS
for n in 1 2 3 4 5 6; do mkdir -p "$dir/SLOW/Test0$n"; echo "$n 1" >"$dir/SLOW/Test0$n/SLOW.INP"; done
screens=()
for jobs in 4 1; do
  rm -f "$dir/status"
  tmux -L "$socket" send-keys -t t "clear" Enter
  sleep 0.3
  tmux -L "$socket" send-keys -t t "'$tool' -j $jobs SLOW.PAS 6 1 .OUT '-v0 -l-'; echo \$? >'$dir/status'" Enter
  if [ $jobs = 4 ]; then
    screen_has "] 1 running; waiting for Test01 (" ||
      fail "[-j 4] no status line while the first test ran"
  fi
  screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
    fail "[-j $jobs] the run did not reach its end"
  tmux -L "$socket" send-keys -t t q
  for _ in $(seq 300); do [ -s "$dir/status" ] && break; sleep 0.1; done
  [ "$(cat "$dir/status")" = 0 ] || fail "[-j $jobs] exit status $(cat "$dir/status")"
  # The screen less the command line typed and the time taken, which differ.
  screens+=("$(tmux -L "$socket" capture-pane -p -t t | sed 1d | grep -v ' tests answered in ' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')")
done
[ "${screens[0]}" = "${screens[1]}" ] ||
  fail "the screen of -j 4 is not that of -j 1: $(printf '%s\n---\n%s' "${screens[0]}" "${screens[1]}")"
echo "${screens[0]}" | grep -q 'running' && fail "the status line stayed on the screen"
tmux -L "$socket" send-keys -t t "clear; '$tool' -j 4 SLOW.PAS 6 1 .OUT '-v0 -l-' 2>'$dir/slow.err' </dev/null" Enter
screen_has "Chuong trinh da hoan thanh. An Enter de tiep tuc..." ||
  fail "[stderr a file] the run did not reach its end"
for _ in $(seq 30); do running || break; sleep 0.1; done
[ ! -s "$dir/slow.err" ] || fail "[stderr a file] it holds: $(cat -A "$dir/slow.err")"

echo "ok: answergen waited for one key, unechoed, in a terminal, also after Ctrl+Z and fg; a raw solution ended at its limit left the terminal's mode; a run stopped by Ctrl+Z did not count the pause; tests at once showed a status line that left no trace"
