#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (library alone, no tests; warnings are errors, so this also
# checks that the library and kelvo-host build with clang) and runs each target for the given number of
# seconds (default 25) on a fresh corpus, seeded by <target>_seed where that program exists. Prints each
# fuzzer's closing lines; a crash, hang or leak ends the script non-zero with the end of the fuzzer's log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-25}"
bash scripts/install-deps.sh
dir=build-fuzz
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DKELVO_FUZZ=ON -DKELVO_BUILD_TESTS=OFF > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"${KELVO_JOBS:-$(nproc)}"

# run_fuzzer <target> [libFuzzer options...]
run_fuzzer() {
  local name="$1"; shift
  local corpus="$dir/fuzz/$name-corpus" work="$dir/fuzz/$name-work" log="$dir/fuzz/$name.log"
  rm -rf "$corpus" "$work" && mkdir -p "$corpus" "$work"
  if [ -x "$dir/fuzz/${name}_seed" ]; then "$dir/fuzz/${name}_seed" "$corpus"; fi
  if [ -d "fuzz/seeds/$name" ]; then cp fuzz/seeds/"$name"/* "$corpus"/; fi
  echo "fuzzing $name for $seconds s"
  if ! "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$@" "$work" "$corpus" \
       > "$log" 2>&1; then
    echo "$name: crash, hang or leak; end of its log:"
    tail -n 60 "$log"
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs' "$log" | sed "s/^/$name: /"
}

# One line per fuzz target.
run_fuzzer organization_fuzz -dict=fuzz/organization.dict
run_fuzzer attendance_store_fuzz
run_fuzzer door_event_store_fuzz
run_fuzzer videowall_fuzz -dict=fuzz/videowall.dict
run_fuzzer filesetcommit_fuzz
run_fuzzer http_answer_fuzz
run_fuzzer xml_pieces_fuzz
run_fuzzer vtstack_callback_fuzz
run_fuzzer videotalk_store_fuzz
run_fuzzer videotalk_settings_fuzz -dict=fuzz/videotalk.dict
run_fuzzer sdk_handlers_fuzz
