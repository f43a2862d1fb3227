#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the organisation-store fuzzer for the given number
# of seconds (default 60) on a corpus seeded from files the store writes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install-deps.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DKELVO_FUZZ=ON -DKELVO_WERROR=OFF > build-fuzz.configure.log 2>&1 || { cat build-fuzz.configure.log; exit 1; }
cmake --build build-fuzz -j"$(nproc)" --target organization_fuzz organization_fuzz_seed
rm -rf build-fuzz/fuzz/corpus build-fuzz/fuzz/corpus-work && mkdir -p build-fuzz/fuzz/corpus-work
build-fuzz/fuzz/organization_fuzz_seed build-fuzz/fuzz/corpus
build-fuzz/fuzz/organization_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/organization.dict build-fuzz/fuzz/corpus-work build-fuzz/fuzz/corpus
echo "fuzzing: no crash, hang or leak in $seconds s"
# The door-event store on databases made elsewhere (at most 25 s).
cmake --build build-fuzz -j4 --target door_event_store_fuzz
rm -rf build-fuzz/fuzz/door-corpus && mkdir -p build-fuzz/fuzz/door-corpus
build-fuzz/fuzz/door_event_store_fuzz -max_total_time="$((seconds < 25 ? seconds : 25))" -timeout=10 \
    -rss_limit_mb=2048 build-fuzz/fuzz/door-corpus
echo "door-event store fuzzing: no crash, hang or leak"
