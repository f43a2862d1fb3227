#!/usr/bin/env bash
# Builds the library alone (no tests, so no GoogleTest), installs it into a temporary prefix, and checks
# the package from outside: the installed library's SONAME and run path, then the consumer program of
# examples/consumer built twice against the installed files only (CMake package, pkg-config file) and run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build-package
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=OFF > "$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"${KELVO_JOBS:-$(nproc)}" --target kelvologic
cmake --install "$dir" --prefix "$prefix"

lib="$prefix/lib/libkelvologic.so"
readelf -d "$lib" | grep -E 'SONAME|RUNPATH|RPATH'
readelf -d "$lib" | grep -q 'SONAME.*\[libkelvologic\.so\.1\]' || { echo "no SONAME libkelvologic.so.1"; exit 1; }
for so in "$prefix"/lib/*.so; do
  runpath="$(readelf -d "$so" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')"
  [ "$runpath" = '$ORIGIN' ] || { echo "$so: run path '$runpath', not \$ORIGIN"; exit 1; }
done

# The CMake package.
cmake -S examples/consumer -B "$dir/consumer" -DCMAKE_PREFIX_PATH="$prefix" > "$dir/consumer.configure.log" 2>&1 ||
  { cat "$dir/consumer.configure.log"; exit 1; }
cmake --build "$dir/consumer"
"$dir/consumer/kelvo-consumer"

# The pkg-config file.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
echo "pkg-config kelvologic: $(pkg-config --modversion kelvologic): $(pkg-config --cflags --libs kelvologic)"
c++ -std=c++17 -Wall -Wextra -Werror examples/consumer/main.cpp $(pkg-config --cflags --libs kelvologic) \
    -Wl,-rpath,"$(pkg-config --variable=libdir kelvologic)" -o "$dir/kelvo-consumer-pc"
"$dir/kelvo-consumer-pc"
echo "package: installed, found by CMake and pkg-config, consumer ran"
