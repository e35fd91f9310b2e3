#!/usr/bin/env bash
# Checks that the shared library exports only its API: entities of the zel
# namespaces (whatever their names) and the documented global names.
# Anything else, standard-library template instances included, is reported.
set -euo pipefail
lib=${1:?path of libZEL_lib.so}

nm -D --defined-only "$lib" | awk '
    # Documented global names, as C names and as the first (unscoped)
    # component of a mangled name.
    function global_name(id) {
        return id ~ /^(Init_ZEL_libdll|__g_DebugHelper|ns[A-Z][A-Za-z0-9_]*|GErrorBox|MOPT[A-Za-z0-9_]*|MFileDialog|CMSGInfoImpl)$/
    }
    {
        sym = $NF
        if (sym !~ /^_Z/) {
            if (global_name(sym)) next
            bad[++n] = sym; next
        }
        s = substr(sym, 3)
        # Special names: vtable, typeinfo, typeinfo name, VTT, guard variable,
        # TLS init/wrapper, thunks; then a local entity (Z), a nested name (N)
        # and its cv/ref qualifiers.
        sub(/^(T[VISTHW]|GV|GR[0-9A-Z_]*|Th n?[0-9]+_|Tv n?[0-9]+_n?[0-9]+_|Tc)/, "", s)
        gsub(/ /, "", s)
        sub(/^Thn?[0-9]+_/, "", s)
        sub(/^Tvn?[0-9]+_n?[0-9]+_/, "", s)
        sub(/^Z/, "", s)
        sub(/^N[rVKRO]*/, "", s)
        if (s ~ /^3zel/) next
        if (match(s, /^[0-9]+/)) {
            len = substr(s, 1, RLENGTH) + 0
            if (global_name(substr(s, RLENGTH + 1, len))) next
        }
        bad[++n] = sym
    }
    END {
        if (n) {
            print "symbols outside the library API:" > "/dev/stderr"
            for (i = 1; i <= n; ++i) print "  " bad[i] > "/dev/stderr"
            exit 1
        }
    }'
echo "exports: only the library API"
