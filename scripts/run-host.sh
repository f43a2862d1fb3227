#!/usr/bin/env bash
# Builds the library and runs kelvo-host, the example host, against the simulated devices. Options go to
# the host (kelvo-host --help): without --config DIR it works in a fresh temporary directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j"${KELVO_JOBS:-$(nproc)}" --target kelvo-host
exec build/examples/host/kelvo-host "$@"
