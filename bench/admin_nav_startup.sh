#!/usr/bin/env bash
# Time from start to exit of a `kelvos-admin nav` command that makes no exchange
# (connect, load the settings register, dispatch nothing), against the bare
# process start of `kelvos-admin --help`. Prints median and 95th percentile.
#   bench/admin_nav_startup.sh KELVOS-ADMIN [RUNS] -- CONNECTION OPTIONS...
# e.g. bench/admin_nav_startup.sh build/kelvos-admin 20 -- --socket var/mariadb/mysqld.sock --user root
set -euo pipefail
admin=$1; runs=${2:-20}
shift 2 || true
[ "${1:-}" = "--" ] && shift

elapsed() {  # microseconds the command takes
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

report() {  # label, then microsecond figures on standard input
    sort -n | awk -v label="$1" '{ v[NR] = $1 } END {
        p95 = int(NR * 0.95 + 0.999); if (p95 > NR) p95 = NR
        printf "%-28s median %6.1f ms   p95 %6.1f ms   (%d runs)\n", label, v[int((NR + 1) / 2)] / 1000, v[p95] / 1000, NR }'
}

"$admin" nav Semmi "$@" >/dev/null 2>&1 || true  # warm the caches once
help=() nav=() extra=()
# Interleaved, so that a change of the machine's load touches both alike.
for ((i = 0; i < runs; i++)); do
    h=$(elapsed "$admin" --help)
    n=$(elapsed "$admin" nav Semmi "$@")
    help+=("$h") nav+=("$n") extra+=($((n - h)))
done
printf '%s\n' "${help[@]}" | report "kelvos-admin --help"
printf '%s\n' "${nav[@]}" | report "kelvos-admin nav (no-op)"
printf '%s\n' "${extra[@]}" | report "difference, pairwise"
