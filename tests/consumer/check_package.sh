#!/usr/bin/env bash
# Makes the Debian package of a built release tree (cpack -G DEB), unpacks it
# into a scratch root, checks what it holds, runs the packaged zel (which
# finds its library through its relative run path, no LD_LIBRARY_PATH) and
# builds the consumer against it (check.sh). The build installed into a
# scratch prefix must run the same way. When run as root on a system without
# the package, it then installs the package (dpkg -i), runs "zel demo" and
# "zel catalog get" from it, away from the source tree, and removes it again.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$(find "$tmp/pkg" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "cpack made no .deb" >&2; cat "$tmp/cpack.log" >&2; exit 1; }
echo "package: $(basename "$deb") ($(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version))"
dpkg -x "$deb" "$tmp/root"

usr=$tmp/root/usr
missing=0
for want in 'lib*/libZEL_lib.so' 'lib*/libZEL_lib.so.1' 'include/zel/zel.h' 'include/zel/version.h' \
            'lib*/cmake/ZEL_lib/ZEL_libConfig.cmake' 'lib*/pkgconfig/ZEL_lib.pc' 'bin/zel' \
            'share/doc/ZEL_lib/LICENSE' 'share/zel/samples/plate.dxf' \
            'share/zel/samples/Language/English/ZEL_us.ini' 'share/zel/samples/Language/Korean/ZEL_kr.ini'; do
    # shellcheck disable=SC2086  # the pattern is expanded on purpose
    if ! compgen -G "$usr/$want" >/dev/null; then
        echo "package lacks usr/$want" >&2
        missing=1
    fi
done
[ $missing -eq 0 ]

mkdir -p "$tmp/registry" "$tmp/program" "$tmp/runtime"
# zel as a user starts it: no LD_LIBRARY_PATH, only the test's own directories.
zel_env() {
    env -u LD_LIBRARY_PATH ZEL_REGISTRY_DIR="$tmp/registry" ZEL_PROGRAM_DIR="$tmp/program" \
        ZEL_RUNTIME_DIR="$tmp/runtime" "$@"
}
version=$(dpkg-deb -f "$deb" Version)
runs_info() {  # label, zel executable
    if ! zel_env "$2" info >"$tmp/info.txt" 2>&1 || ! grep -q "$version" "$tmp/info.txt"; then
        echo "$1: zel info fails or does not name version $version:" >&2
        cat "$tmp/info.txt" >&2
        exit 1
    fi
}
runs_info "packaged zel (unpacked)" "$usr/bin/zel"
cmake --install "$build" --prefix "$tmp/opt/zel" >/dev/null
runs_info "zel installed with --prefix" "$tmp/opt/zel/bin/zel"
echo "package: holds the library, headers, CMake and pkg-config files, zel, samples, catalogue" \
     "and LICENSE; zel runs from the package and from an install prefix without LD_LIBRARY_PATH"

bash "$here/check.sh" --prefix "$usr"

# The package installed for real, used from a folder far from the source tree.
if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null; then
    echo "package: not installed with dpkg -i (needs root)"
    exit 0
fi
name=$(dpkg-deb -f "$deb" Package)
if dpkg -s "$name" >/dev/null 2>&1; then
    echo "package: $name is installed already; not installed again"
    exit 0
fi
trap 'dpkg -r "$name" >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; exit 1; }
mkdir -p "$tmp/away"
(
    cd "$tmp/away"
    zel_env /usr/bin/zel demo --out demo >"$tmp/demo.log" 2>&1 ||
        { echo "installed zel demo failed:" >&2; cat "$tmp/demo.log" >&2; exit 1; }
    grep -q "all sections ran" "$tmp/demo.log"
    for f in plate.svg domains.svg triangulation.svg; do
        [ -s "demo/$f" ] || { echo "installed zel demo wrote no $f" >&2; exit 1; }
    done
    text=$(zel_env /usr/bin/zel catalog get ZEL_FILE_OPEN_ERROR --lang 0) ||
        { echo "installed zel catalog get failed: $text" >&2; exit 1; }
    [ -n "$text" ] || { echo "installed zel catalog get printed nothing" >&2; exit 1; }
    zel_env /usr/bin/zel catalog get ZEL_FILE_OPEN_ERROR --lang 1 >/dev/null
)
dpkg -r "$name" >/dev/null
[ ! -e /usr/bin/zel ] || { echo "dpkg -r left /usr/bin/zel" >&2; exit 1; }
trap 'rm -rf "$tmp"' EXIT
echo "package: installed with dpkg -i, zel demo and zel catalog get ran from it, removed again"
