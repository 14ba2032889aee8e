#!/usr/bin/env bash
# Builds answergen and runs every test: the Linux build's; the same again
# built with ASan and UBSan, with a one-minute fuzz run; and the Windows
# build's, under wine. Each suite runs whatever the one before did; the end
# says, a line each, how many of each suite's tests passed, then whether all
# did. The status is 0 only when every suite built and passed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
verdicts=()
failed=()

# suite NAME CONFIGURE... -- BUILD... -- TEST...: one suite's three steps.
suite() {
  local name=$1
  shift
  local configure=() build=() test=()
  while [ "$1" != -- ]; do configure+=("$1"); shift; done
  shift
  while [ "$1" != -- ]; do build+=("$1"); shift; done
  shift
  test=("$@")
  if ! "${configure[@]}" || ! "${build[@]}"; then
    verdicts+=("$name: did not build")
    failed+=("$name")
    return
  fi
  "${test[@]}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$summary" ]; then
    local failures total
    failures=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
    verdicts+=("$name: $((total - failures)) of $total tests passed")
  else
    verdicts+=("$name: no tests ran")
  fi
  [ "$status" = 0 ] && [ -n "$summary" ] || failed+=("$name")
}

suite linux cmake -S . -B build -DBUILD_TESTING=ON -- \
  cmake --build build -j "$jobs" -- \
  ctest --test-dir build --output-on-failure -j 4
suite sanitize cmake --preset sanitize -- \
  cmake --build --preset sanitize -j "$jobs" -- \
  ctest --preset sanitize -j 4
suite windows cmake --preset windows -- \
  cmake --build --preset windows -j "$jobs" -- \
  ctest --preset windows -j 4

echo
for verdict in "${verdicts[@]}"; do echo "$verdict"; done
if [ ${#failed[@]} -eq 0 ]; then
  echo "all suites passed"
else
  echo "failed: ${failed[*]}"
  exit 1
fi
