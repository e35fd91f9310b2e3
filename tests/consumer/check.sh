#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix, then builds and runs the
# consumer once through find_package and once through pkg-config.
set -euo pipefail
build=${1:?build directory}
src=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
libdir=$(find "$tmp/prefix" -name 'libZEL_lib.so' -printf '%h\n' | head -n 1)
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ZEL_REGISTRY_DIR="$tmp/registry" ZEL_PROGRAM_DIR="$tmp/program" ZEL_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$ZEL_REGISTRY_DIR" "$ZEL_PROGRAM_DIR"

cmake -S "$src" -B "$tmp/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake" >/dev/null
"$tmp/cmake/consumer"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
g++ -o "$tmp/consumer-pc" "$src/main.cpp" $(pkg-config --cflags --libs ZEL_lib)
"$tmp/consumer-pc"
echo "consumer: find_package and pkg-config builds ran"
