#!/usr/bin/env bash
# Checks the exports of the shared library both ways:
#  1. everything it exports is its API: entities of the zel namespaces
#     (whatever their names) and the documented global names; anything else,
#     standard-library template instances included, is reported;
#  2. everything of the API the compiler made visible in the library's
#     objects (global or weak, default visibility: ZEL_API classes and
#     functions, their vtables, typeinfo, thunks and explicit template
#     instances) is exported, so no consumer can reach a symbol that the
#     version script kept local, at any optimisation level.
# Usage: check_exports.sh LIB [OBJECT...]   (objects may also be given as
# one ';'-separated list, as $<TARGET_OBJECTS:...> gives them)
set -euo pipefail
lib=${1:?path of libZEL_lib.so}
shift
objects=()
for arg in "$@"; do
    IFS=';' read -r -a part <<<"$arg"
    objects+=("${part[@]}")
done

# Reads symbol names, one a line, and prints those of the library's API.
api_only() {
    awk '
    # Documented global names, as C names and as the first (unscoped)
    # component of a mangled name.
    function global_name(id) {
        return id ~ /^(Init_ZEL_libdll|__g_DebugHelper|ns[A-Z][A-Za-z0-9_]*|GErrorBox|MOPT[A-Za-z0-9_]*|MFileDialog|CMSGInfoImpl)$/
    }
    function api(sym,    s, len) {
        if (sym !~ /^_Z/) return global_name(sym)
        s = substr(sym, 3)
        # Special names: thunks (non-virtual h, virtual v, covariant c with
        # two call offsets), vtable, VTT, typeinfo, typeinfo name, TLS
        # init/wrapper, guard variable, reference temporary; then a local
        # entity (Z) and a nested name (N) with its cv/ref qualifiers.
        call = "(hn?[0-9]+_|vn?[0-9]+_n?[0-9]+_)"
        if (!sub("^Tc" call call, "", s) && !sub("^T" call, "", s))
            sub(/^(T[VISTHW]|GV|GR)/, "", s)
        sub(/^Z/, "", s)
        sub(/^N[rVKRO]*/, "", s)
        if (s ~ /^3zel/) return 1
        if (match(s, /^[0-9]+/)) {
            len = substr(s, 1, RLENGTH) + 0
            return global_name(substr(s, RLENGTH + 1, len))
        }
        return 0
    }
    api($0) { print }'
}

status=0
exported=$(nm -D --defined-only "$lib" | awk '{ print $NF }' | sort -u)

outside=$(comm -23 <(printf '%s\n' "$exported") <(printf '%s\n' "$exported" | api_only | sort -u))
if [ -n "$outside" ]; then
    echo "symbols outside the library API leave the library:" >&2
    printf '%s\n' "$outside" | c++filt | sed 's/^/  /' >&2
    status=1
fi

if [ ${#objects[@]} -gt 0 ]; then
    # Defined, global or weak, default visibility: what the compiler meant to export.
    visible=$(for obj in "${objects[@]}"; do readelf -sW "$obj"; done |
        awk '$5 ~ /^(GLOBAL|WEAK|UNIQUE)$/ && $6 == "DEFAULT" && $7 != "UND" { print $8 }' |
        api_only | sort -u)
    missing=$(comm -23 <(printf '%s\n' "$visible") <(printf '%s\n' "$exported"))
    if [ -n "$missing" ]; then
        echo "API symbols the library keeps local (consumers cannot link them; fix cmake/ZEL_lib.map):" >&2
        paste -d ' ' <(printf '%s\n' "$missing") <(printf '%s\n' "$missing" | c++filt | sed 's/.*/(&)/') |
            sed 's/^/  /' >&2
        status=1
    fi
fi
[ $status -eq 0 ] || exit 1
echo "exports: exactly the library API (${#objects[@]} objects compared)"
