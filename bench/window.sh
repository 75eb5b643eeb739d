#!/usr/bin/env bash
# The window benchmark. Builds in Release (build-bench-window), generates at each size a SQLite
# table of ROWS rows (bench/generate.sh) and an empty table of the same columns, and compares the
# two, every phase on, so that each row is reported on a line of its own:
#   (a) zentab-batch, the report written to a file;
#   (w) zentab-bench-window (bench/window_run.cpp): the same comparison in the real main window
#       on the offscreen platform, timed from the start of the run to the finish message, which
#       comes once the view shows the whole report.
# Prints one line per size: the mean times of BENCH_REPEAT runs of each, the ratio w/a, the
# largest gap of the window's event loop over all runs (a timer ticking every 5 ms), and the
# peak resident memory of each. At the largest size, from 500,000 rows on, one more window run
# clicks Pause after 1 s, Resume a second later and Stop at 3 s, and prints how late the clicks
# came and how long the worker took to stop writing and the view to show the stop line.
#
#   bench/window.sh [ROWS ...]          default: 100000 1000000
#
# Environment: BENCH_REPEAT=3. Needs, and installs nothing: cmake, ninja, a C++20 compiler, Qt 6,
# unixODBC with the SQLite3 ODBC driver, the sqlite3 program and GNU time as /usr/bin/time (on
# Debian: what scripts/setup.sh installs, plus the package "time").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
repeat=${BENCH_REPEAT:-3}

missing=()
for tool in cmake ninja sqlite3; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (package time)")
if [ ${#missing[@]} -gt 0 ]; then
    echo "bench/window.sh: missing: ${missing[*]}" >&2
    exit 2
fi

build=$root/build-bench-window
echo "== Building (Release) in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTAB_TESTS=OFF >/dev/null
cmake --build "$build" --target zentab-batch zentab-bench-window >/dev/null

# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
make_work zentab-window-bench
# The window reads and writes no preferences of the user's.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config

# The value of key $1 in the window program's line of output.
value() {
    tr ' ' '\n' <"$work/out" | sed -n "s/^$1=//p"
}

printf "%9s %8s %8s %6s %11s %10s %10s\n" rows "(a) s" "(w) s" "w/a" "max gap ms" \
    "RSS(a) MiB" "RSS(w) MiB" >"$work/results"
for rows in "${sizes[@]}"; do
    echo "== $rows rows: generating" >&2
    "$root/bench/generate.sh" sqlite "$rows" "$work/db"
    rm -f "$work/db/two.db" "$work/db/empty.db"
    sqlite3 "$work/db/one.db" .schema | sqlite3 "$work/db/empty.db"
    db1="Driver=SQLite3;Database=$work/db/one.db;StepAPI=1;"
    db2="Driver=SQLite3;Database=$work/db/empty.db;StepAPI=1;"

    echo "== $rows rows: measuring" >&2
    total_a=0 total_w=0 rss_a=0 rss_w=0 gap=0
    for _ in $(seq "$repeat"); do
        timed "$build/zentab-batch" --db1 "$db1" --db2 "$db2" --report "$work/report.txt"
        read -r seconds kib <"$work/measured"
        total_a=$(awk -v a="$seconds" -v b="$total_a" 'BEGIN { print a + b }')
        [ "$kib" -gt "$rss_a" ] && rss_a=$kib

        timed "$build/bench/zentab-bench-window" --db1 "$db1" --db2 "$db2"
        read -r seconds kib <"$work/measured"
        if [ "$(value view_ok)" != 1 ]; then
            echo "bench/window.sh: the view does not show the whole report: $(cat "$work/out")" >&2
            exit 1
        fi
        total_w=$(awk -v a="$(value shown_s)" -v b="$total_w" 'BEGIN { print a + b }')
        [ "$kib" -gt "$rss_w" ] && rss_w=$kib
        [ "$(value max_gap_ms)" -gt "$gap" ] && gap=$(value max_gap_ms)
    done
    awk -v r="$rows" -v a="$total_a" -v w="$total_w" -v n="$repeat" -v g="$gap" \
        -v ra="$rss_a" -v rw="$rss_w" 'BEGIN { a /= n; w /= n
            printf "%9d %8.3f %8.3f %6.2f %11d %10.1f %10.1f\n", r, a, w, w / a, g, ra / 1024, rw / 1024 }' |
        tee -a "$work/results" >&2
    last=$rows
done

cat "$work/results"
# Pause, Resume and Stop during a run of the largest size (its databases are still there), when
# that run lasts long enough.
if [ "$last" -ge 500000 ]; then
    echo "== $last rows: Pause at 1 s, Resume at 2 s, Stop at 3 s" >&2
    timed "$build/bench/zentab-bench-window" --db1 "$db1" --db2 "$db2" --pause-at 1000 \
        --stop-at 3000
    echo "clicks at $last rows: late by at most $(value click_late_ms) ms; the worker stopped" \
        "writing $(value pause_ms) ms after Pause and $(value stop_ms) ms after Stop; the stop" \
        "line was shown $(value stop_shown_ms) ms after Stop; largest gap $(value max_gap_ms) ms"
fi
