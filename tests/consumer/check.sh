#!/usr/bin/env bash
# Builds and runs the consumer (main.cpp) against an installed library, the
# way its users do: through find_package and through pkg-config, each with
# g++ at -O0 and -O2 and with clang++ at -O2.
#   check.sh BUILD_DIR           installs that build into a scratch prefix first
#   check.sh --prefix PREFIX     uses a prefix the library is installed in
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ "${1:-}" = "--prefix" ]; then
    prefix=$(cd "${2:?installed prefix}" && pwd)
else
    prefix=$tmp/prefix
    cmake --install "${1:?build directory or --prefix PREFIX}" --prefix "$prefix" >/dev/null
fi
libdir=$(find "$prefix" -name 'libZEL_lib.so' -printf '%h\n' | head -n 1)
[ -n "$libdir" ] || { echo "no libZEL_lib.so below $prefix" >&2; exit 1; }
# The consumers find the library as the README tells users outside the
# system prefix: CMake puts the imported library's folder in the build's run
# path; with pkg-config the run path is given (-Wl,-rpath and its libdir).
unset LD_LIBRARY_PATH
export PKG_CONFIG_PATH="$libdir/pkgconfig"
export ZEL_REGISTRY_DIR="$tmp/registry" ZEL_PROGRAM_DIR="$tmp/program" ZEL_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$ZEL_REGISTRY_DIR" "$ZEL_PROGRAM_DIR"

quiet() {  # a command whose output matters only when it fails
    "$@" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
}
run() {  # label, executable
    if ! out=$("$2" 2>&1); then
        echo "consumer ($1) failed:" >&2
        echo "$out" >&2
        exit 1
    fi
    echo "  $1: ${out##*, }"
}

echo "consumer against $prefix:"
for build in "g++ -O0" "g++ -O2" "clang++ -O2"; do
    read -r cxx opt <<<"$build"
    name=${cxx//+/x}$opt
    quiet cmake -S "$src" -B "$tmp/cmake$name" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$opt"
    quiet cmake --build "$tmp/cmake$name"
    run "find_package, $build" "$tmp/cmake$name/consumer"
    # shellcheck disable=SC2046  # pkg-config answers several words
    quiet "$cxx" $opt -o "$tmp/pc$name" "$src/main.cpp" $(pkg-config --cflags --libs ZEL_lib) \
        -Wl,-rpath,"$(pkg-config --variable=libdir ZEL_lib)"
    run "pkg-config,   $build" "$tmp/pc$name"
done
echo "consumer: find_package and pkg-config builds with g++ -O0/-O2 and clang++ -O2 ran"
