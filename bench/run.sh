#!/usr/bin/env bash
# The data-comparison benchmark. Builds in Release (build-bench), generates the benchmark
# databases at each size in SQLite and in a throwaway PostgreSQL server, and times
#   (a) the table data comparison through zentab-batch,
#   (b) zentab-bench-fetch: the same run with the same statements fetched and nothing compared,
#       each value read by its own SQLGetData call, one side after the other on one thread (how
#       the comparison read its rows before the row reader), and
#   (c) zentab-bench-fetch --fast: the same, with the rows read as (a) reads them (the row
#       reader, and a reading thread per side where the comparison uses one), still comparing
#       nothing,
# each as a whole process (connecting, object lists and columns included, the same in all).
# The three run side by side, in turn, so that a busy moment of the machine hits all of them.
# Prints one line per database system and size: the median of BENCH_REPEAT runs of each program,
# the rows per second of (a) (rows of one side over (a)'s time), the ratios a/b and a/c and the
# peak resident memory of (a).
#
#   bench/run.sh [ROWS ...]          default: 100000 1000000
#
# Environment: BENCH_DBMS="sqlite postgres" (either or both), BENCH_REPEAT=5, BENCH_FETCH=1000
# (psqlODBC rows per cursor fetch), BENCH_BATCH (another zentab-batch to time as (a), e.g. an
# older build).
#
# Needs, and installs nothing: cmake, ninja, a C++20 compiler, unixODBC with the SQLite3 ODBC
# driver and psqlODBC, the sqlite3 and psql command-line programs, a PostgreSQL server
# (/usr/lib/postgresql/*/bin) and GNU time as /usr/bin/time. On Debian: the packages that
# scripts/setup.sh installs, plus the package "time".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
dbms_list=${BENCH_DBMS:-sqlite postgres}
repeat=${BENCH_REPEAT:-5}
fetch=${BENCH_FETCH:-1000}

missing=()
for tool in cmake ninja sqlite3 psql; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (package time)")
case " $dbms_list " in
*" postgres "*)
    ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1 || missing+=("PostgreSQL server (package postgresql)")
    ;;
esac
if [ ${#missing[@]} -gt 0 ]; then
    echo "bench/run.sh: missing: ${missing[*]}" >&2
    exit 2
fi

build=$root/build-bench
echo "== Building (Release) in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTAB_WITH_QT=OFF \
    -DZENTAB_TESTS=OFF >/dev/null
cmake --build "$build" --target zentab-batch zentab-bench-fetch >/dev/null
batch=${BENCH_BATCH:-$build/zentab-batch}

# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
make_work zentab-bench

# Only the table rows are compared: every other phase is off, in both programs.
settings=(--set b_DoTabStruct=0 --set b_DoIndex=0 --set b_DoViewStruct=0 --set b_DoViewData=0
    --set b_DoProcStruct=0)

# The report of (a) goes straight to a file (b_OnlyToFile), as unattended runs write it.
to_file=(--set b_OnlyToFile=1 --set "s_AutoSaveFile=$work/report.txt")

# The median of the numbers given.
median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
        END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Median times of (a), (b) and (c), highest peak memory of (a): one line added to
# $work/results. The three programs run in turn within each repetition, so that a busy moment of
# a shared machine slows all three rather than one, and the median leaves such moments out; the
# order turns from one repetition to the next, so that none always runs after the same one (a
# machine that slows down under a long load of both cores would otherwise favour one of them).
measure() {
    local dbms=$1 rows=$2 db1=$3 db2=$4
    local times_a=() times_b=() times_c=() rss_a=0 lines seconds kib round=0 program
    local orders=("b c a" "c a b" "a b c")
    for _ in $(seq "$repeat"); do
        for program in ${orders[$((round % 3))]}; do
            case $program in
            a)
                timed "$batch" --db1 "$db1" --db2 "$db2" "${settings[@]}" "${to_file[@]}"
                read -r seconds kib <"$work/measured"
                times_a+=("$seconds")
                [ "$kib" -gt "$rss_a" ] && rss_a=$kib
                ;;
            b)
                timed "$build/bench/zentab-bench-fetch" --db1 "$db1" --db2 "$db2" "${settings[@]}"
                read -r seconds kib <"$work/measured"
                times_b+=("$seconds")
                ;;
            c)
                timed "$build/bench/zentab-bench-fetch" --fast --db1 "$db1" --db2 "$db2" \
                    "${settings[@]}"
                read -r seconds kib <"$work/measured"
                times_c+=("$seconds")
                ;;
            esac
        done
        round=$((round + 1))
    done
    # Rows written to the report: two per changed row, one per deleted or inserted row.
    lines=$(grep -a -E $'^[<>] ' "$work/report.txt" | grep -c -v -E '^. DATABASE [12]:  ' || true)
    awk -v d="$dbms" -v r="$rows" -v a="$(median "${times_a[@]}")" -v b="$(median "${times_b[@]}")" \
        -v c="$(median "${times_c[@]}")" -v m="$rss_a" -v l="$lines" 'BEGIN {
            printf "%-10s %9d %8.3f %8.3f %8.3f %10.0f %6.3f %6.3f %8.1f %9d\n", d, r, a, b, c, r / a, a / b, a / c, m / 1024, l }' |
        tee -a "$work/results" >&2
}

header() {
    printf "%-10s %9s %8s %8s %8s %10s %6s %6s %8s %9s\n" DBMS rows "(a) s" "(b) s" "(c) s" \
        "rows/s(a)" "a/b" "a/c" "RSS MiB" "reported"
}

for dbms in $dbms_list; do
    case "$dbms" in
    sqlite)
        for rows in "${sizes[@]}"; do
            echo "== SQLite, $rows rows: generating" >&2
            "$root/bench/generate.sh" sqlite "$rows" "$work/sqlite"
            echo "== SQLite, $rows rows: measuring" >&2
            measure SQLite "$rows" \
                "Driver=SQLite3;Database=$work/sqlite/one.db;StepAPI=1;" \
                "Driver=SQLite3;Database=$work/sqlite/two.db;StepAPI=1;"
            rm -rf "$work/sqlite"
        done
        ;;
    postgres)
        echo "== Starting PostgreSQL in $work/pg" >&2
        connect=$("$root/scripts/pg_server.sh" start "$work/pg")
        pg_started=1
        # psqlODBC reads the whole result set into memory unless it fetches through a cursor.
        stream="UseDeclareFetch=1;Fetch=$fetch;"
        for rows in "${sizes[@]}"; do
            echo "== PostgreSQL, $rows rows: generating" >&2
            "$root/bench/generate.sh" postgres "$rows" "$work/pg"
            echo "== PostgreSQL, $rows rows: measuring" >&2
            measure PostgreSQL "$rows" \
                "${connect/Database=zentab;/Database=bench_one;}$stream" \
                "${connect/Database=zentab;/Database=bench_two;}$stream"
        done
        "$root/scripts/pg_server.sh" stop "$work/pg"
        pg_started=0
        ;;
    *)
        echo "bench/run.sh: unknown database system '$dbms' (sqlite or postgres)" >&2
        exit 2
        ;;
    esac
done

header
cat "$work/results"
