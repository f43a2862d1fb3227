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

# The registry socket's HTTP answer reader (incremental framing), a short run.
http_seconds=$(( seconds < 25 ? seconds : 25 ))
cmake --build build-fuzz -j"$(nproc)" --target http_answer_fuzz
mkdir -p build-fuzz/fuzz/http-corpus
build-fuzz/fuzz/http_answer_fuzz -max_total_time="$http_seconds" -timeout=10 -rss_limit_mb=2048 \
    build-fuzz/fuzz/http-corpus fuzz/http_answer_seeds
echo "http answer fuzzing: no crash, hang or mismatch in $http_seconds s"
