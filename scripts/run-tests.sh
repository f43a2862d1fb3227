#!/usr/bin/env bash
# Builds the tree and runs the test suite, each mode in a folder of its own, so that neither this script
# nor scripts/run-host.sh (build/) ever rebuilds the other's tree.
#   scripts/run-tests.sh          plain build, whole suite           (build-tests/)
#   scripts/run-tests.sh asan     ASan + UBSan build, whole suite     (build-asan/)
#   scripts/run-tests.sh tsan     TSan build, tests labelled concurrency (build-tsan/)
#   scripts/run-tests.sh clang    plain build by clang, whole suite   (build-clang/)
# Warnings are errors in every mode, so each compiler's warnings fail its build.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-plain}"
jobs="${KELVO_JOBS:-$(nproc)}"
bash scripts/install-deps.sh
case "$mode" in
  plain) dir=build-tests; flags=(-DKELVO_THREAD_CHECKS=ON); filter=() ;;
  asan)  dir=build-asan; flags=(-DKELVO_SANITIZE=address,undefined); filter=() ;;
  tsan)  dir=build-tsan; flags=(-DKELVO_SANITIZE=thread); filter=(-L concurrency) ;;
  clang) dir=build-clang; filter=()
         flags=(-DKELVO_THREAD_CHECKS=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
rc=0
ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 600 "${filter[@]}" || rc=$?
if [ "$rc" -ne 0 ]; then
  # The failed tests' own output again at the end, where a reader of the log's tail finds it.
  failed="$dir/Testing/Temporary/LastTestsFailed.log"
  log="$dir/Testing/Temporary/LastTest.log"
  if [ -f "$failed" ] && [ -f "$log" ]; then
    cut -d: -f2- "$failed" | while read -r name; do
      echo "== output of $name:"
      awk -v t="Testing: $name" 'index($0, t) { on = 1 } on { print } on && /^Test (Passed|Failed)/ { exit }' "$log" |
        grep -v '^\[ \+\(RUN\|OK\) \+\]' | tail -n 60 || true
    done
  fi
  exit "$rc"
fi
