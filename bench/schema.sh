#!/usr/bin/env bash
# The schema benchmark: the structure and index comparison of two schemas of TABLES tables (15
# columns and 2 indexes each, a few tables differing; bench/generate_schema.sh) in SQLite and in
# a throwaway PostgreSQL server. Builds zentab-batch in Release (build-bench) and times it as a
# whole process (connecting and the table lists included) with only b_DoTabStruct and b_DoIndex
# on; prints the median of BENCH_REPEAT runs, the fastest and the slowest. With BENCH_BATCH set
# (another zentab-batch, e.g. an older build) it times that one too, run for run in turn, and
# checks that both write the same report.
#
#   bench/schema.sh [TABLES]          default: 1000
#
# Environment: BENCH_DBMS="sqlite postgres" (either or both), BENCH_REPEAT=7, BENCH_BATCH,
# BENCH_OWNER=public (the PostgreSQL owner qualifier; empty for none).
#
# Needs, and installs nothing: cmake, ninja, a C++20 compiler, unixODBC with the SQLite3 ODBC
# driver and psqlODBC, the sqlite3 and psql command-line programs and a PostgreSQL server
# (/usr/lib/postgresql/*/bin): on Debian what scripts/setup.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tables=${1:-1000}
dbms_list=${BENCH_DBMS:-sqlite postgres}
repeat=${BENCH_REPEAT:-7}
owner=${BENCH_OWNER-public}
before=${BENCH_BATCH:-}

build=$root/build-bench
echo "== Building (Release) in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTAB_WITH_QT=OFF \
    -DZENTAB_TESTS=OFF >/dev/null
cmake --build "$build" --target zentab-batch >/dev/null
after=$build/zentab-batch

# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
make_work zentab-schema-bench

# Columns and indexes of tables only; no rows, views or procedures.
settings=(--set b_DoTabStruct=1 --set b_DoIndex=1 --set b_DoTabData=0 --set b_DoViewStruct=0
    --set b_DoViewData=0 --set b_DoProcStruct=0)

# Seconds (to the millisecond) of one run of $1 with the rest as arguments, into $work/seconds;
# the report goes to $work/<tag>.report.
run_once() {
    local tag=$1 program=$2 status=0 start end
    shift 2
    start=$(date +%s%N)
    "$program" "$@" "${settings[@]}" --report "$work/$tag.report" >/dev/null 2>"$work/err" ||
        status=$?
    end=$(date +%s%N)
    # Differences are expected: status 1.
    if [ "$status" -ne 1 ]; then
        echo "bench/schema.sh: $program exited with status $status:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    echo "$(((end - start) / 1000000))" >"$work/seconds"
}

# "median min max" in seconds of the millisecond counts on standard input.
summary() {
    sort -n | awk '{ t[NR] = $1 } END {
        m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%.3f %.3f %.3f", m / 1000, t[1] / 1000, t[NR] / 1000 }'
}

# The report without its elapsed time, which is all two runs of the same comparison may differ in.
plain_report() {
    sed 's/Elapsed Time: [0-9:]*/Elapsed Time: -/' "$1"
}

measure() {
    local dbms=$1
    shift
    : >"$work/after.times"
    : >"$work/before.times"
    for _ in $(seq "$repeat"); do
        if [ -n "$before" ]; then
            run_once before "$before" "$@"
            cat "$work/seconds" >>"$work/before.times"
        fi
        run_once after "$after" "$@"
        cat "$work/seconds" >>"$work/after.times"
    done
    if [ -n "$before" ]; then
        if ! cmp -s <(plain_report "$work/before.report") <(plain_report "$work/after.report"); then
            echo "bench/schema.sh: $dbms: the two programs wrote different reports" >&2
            exit 1
        fi
        printf "%-10s %6d %-6s %s\n" "$dbms" "$tables" before "$(summary <"$work/before.times")" |
            tee -a "$work/results" >&2
    fi
    printf "%-10s %6d %-6s %s\n" "$dbms" "$tables" after "$(summary <"$work/after.times")" |
        tee -a "$work/results" >&2
}

for dbms in $dbms_list; do
    case "$dbms" in
    sqlite)
        echo "== SQLite, $tables tables: generating" >&2
        "$root/bench/generate_schema.sh" sqlite "$work/sqlite" "$tables"
        echo "== SQLite, $tables tables: measuring" >&2
        measure SQLite --db1 "Driver=SQLite3;Database=$work/sqlite/one.db;StepAPI=1;" \
            --db2 "Driver=SQLite3;Database=$work/sqlite/two.db;StepAPI=1;"
        ;;
    postgres)
        echo "== Starting PostgreSQL in $work/pg" >&2
        connect=$("$root/scripts/pg_server.sh" start "$work/pg")
        pg_started=1
        echo "== PostgreSQL, $tables tables: generating" >&2
        "$root/bench/generate_schema.sh" postgres "$work/pg" "$tables"
        echo "== PostgreSQL, $tables tables: measuring" >&2
        owners=()
        if [ -n "$owner" ]; then
            owners=(--owner1 "$owner" --owner2 "$owner")
        fi
        measure PostgreSQL --db1 "${connect/Database=zentab;/Database=schema_one;}" \
            --db2 "${connect/Database=zentab;/Database=schema_two;}" "${owners[@]}"
        "$root/scripts/pg_server.sh" stop "$work/pg"
        pg_started=0
        ;;
    *)
        echo "bench/schema.sh: unknown database system '$dbms' (sqlite or postgres)" >&2
        exit 2
        ;;
    esac
done

printf "%-10s %6s %-6s %s\n" DBMS tables build "median s, fastest, slowest"
cat "$work/results"
