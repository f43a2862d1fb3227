#!/usr/bin/env bash
# Builds the library alone (no tests, so no GoogleTest), installs it into a temporary prefix, and checks
# the package from outside: every installed library's SONAME and run path, the logic library's exported
# symbols, the installed header folders, then the consumer program of examples/consumer (its intercom part
# included) built twice against the installed files only (CMake package, pkg-config file) and run.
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

# Every installed library: a versioned file, its SONAME the name with the major version, the run path
# $ORIGIN. The logic library exports its own symbols only.
major="$(sed -n 's/^project(kelvo VERSION \([0-9]*\)\..*/\1/p' CMakeLists.txt)"
libs=0
for so in "$prefix"/lib/*.so; do
  name="$(basename "$so")"
  soname="$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
  runpath="$(readelf -d "$so" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')"
  echo "package: $name: SONAME $soname, run path $runpath"
  [ "$soname" = "$name.$major" ] || { echo "$so: SONAME '$soname', not $name.$major"; exit 1; }
  [ -e "$prefix/lib/$soname" ] || { echo "$so: no file $soname beside it"; exit 1; }
  [ "$runpath" = '$ORIGIN' ] || { echo "$so: run path '$runpath', not \$ORIGIN"; exit 1; }
  case "$name" in
    libkelvo*) ;;
    *) echo "$so: not under the package's own name (libkelvo*)"; exit 1 ;;
  esac
  libs=$((libs + 1))
done
[ "$libs" -ge 5 ] || { echo "only $libs libraries installed"; exit 1; }
foreign="$(nm -D --defined-only -C "$prefix/lib/libkelvologic.so" | cut -d' ' -f3- |
  grep -Ev '^(KelvoLogic::|(typeinfo|typeinfo name|vtable|VTT) for KelvoLogic::|(non-)?virtual thunk to KelvoLogic::|guard variable for KelvoLogic::|(guard variable for )?(VTStack|P2PDll)::detail::)' || true)"
if [ -n "$foreign" ]; then
  echo "libkelvologic.so exports symbols that are not its own:"
  echo "$foreign" | head -n 20
  exit 1
fi
for hdr in ozl tarsdk p2p vtstack common; do
  [ -d "$prefix/include/kelvologic/$hdr" ] || { echo "no installed headers in include/kelvologic/$hdr"; exit 1; }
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
