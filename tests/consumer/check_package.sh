#!/usr/bin/env bash
# Makes the Debian package of a built release tree (cpack -G DEB), unpacks it
# into a scratch root without installing it, checks what it holds, runs the
# packaged zel and builds the consumer against it (check.sh).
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
            'share/doc/ZEL_lib/LICENSE'; do
    # shellcheck disable=SC2086  # the pattern is expanded on purpose
    if ! compgen -G "$usr/$want" >/dev/null; then
        echo "package lacks usr/$want" >&2
        missing=1
    fi
done
[ $missing -eq 0 ]

libdir=$(dirname "$(find "$usr" -name 'libZEL_lib.so' | head -n 1)")
mkdir -p "$tmp/registry" "$tmp/program"
LD_LIBRARY_PATH="$libdir" ZEL_REGISTRY_DIR="$tmp/registry" ZEL_PROGRAM_DIR="$tmp/program" \
    ZEL_RUNTIME_DIR="$tmp/runtime" "$usr/bin/zel" info >"$tmp/info.txt"
grep -q "$(dpkg-deb -f "$deb" Version)" "$tmp/info.txt" ||
    { echo "packaged zel info does not name the package version:" >&2; cat "$tmp/info.txt" >&2; exit 1; }
echo "package: holds the library, headers, CMake and pkg-config files, zel and LICENSE; zel runs"

bash "$here/check.sh" --prefix "$usr"
