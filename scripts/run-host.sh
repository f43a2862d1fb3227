#!/usr/bin/env bash
# Builds the library and runs kelvo-host, the example host, against the simulated devices in a fresh
# temporary working directory (the settings directory's base on Linux is ".").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j"$(nproc)" --target kelvo-host
host="$(pwd)/build/examples/host/kelvo-host"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$host" "$@"
