# What the benchmark scripts share; sourced by them after setting $root.

# Makes the folder $work for the databases, a server and the reports, removed at the end with
# the PostgreSQL server in $work/pg while pg_started=1. The server (running as user postgres
# when we are root) must be able to enter it. $1: the folder's name before its random part.
make_work() {
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    chmod 755 "$work"
    pg_started=0
    trap remove_work EXIT
}

remove_work() {
    if [ "$pg_started" -eq 1 ]; then
        "$root/scripts/pg_server.sh" stop "$work/pg" || true
    fi
    rm -rf "$work"
}

# Runs a command under GNU time; leaves "seconds peak-KiB" in $work/measured, its output in
# $work/out. The wall time is taken here, to the millisecond (GNU time gives hundredths).
timed() {
    local status=0 start end
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || status=$?
    end=$(date +%s%N)
    # zentab-batch exits with 1 when it found differences, which it must here.
    if [ "$status" -gt 1 ]; then
        echo "$(basename "$0"): $1 failed with status $status:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    local ns=$((end - start))
    echo "$((ns / 1000000000)).$(printf %03d $((ns / 1000000 % 1000)))" \
        "$(tail -n 1 "$work/time")" >"$work/measured"
}
