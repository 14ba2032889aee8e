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
echo "ok: answergen waited for one key, unechoed, in a terminal"
