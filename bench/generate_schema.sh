#!/usr/bin/env bash
# Generates the two databases of the schema benchmark: TABLES tables (default 1000) of fifteen
# columns of mixed types and two indexes each (a unique one on two columns, a plain one on a
# third). The second database differs in a few tables, so that the report is not empty:
#   table 0007: a column of another type and length     table 0250: a column more
#   table 0500: a column less                            table 0750: an index on other columns
#   table 0999: an index less, another one not unique    table 0123: on the first side only
#
#   bench/generate_schema.sh sqlite DIR [TABLES]      writes DIR/one.db and DIR/two.db (sqlite3)
#   bench/generate_schema.sh postgres PGDIR [TABLES]  creates the databases schema_one and
#                                                     schema_two on the server that
#                                                     scripts/pg_server.sh started in PGDIR (psql)
#
# Existing files or databases of those names are replaced. The tables are empty: only the
# catalog is compared.
set -euo pipefail

kind=${1:?sqlite or postgres}
where=${2:?folder}
tables=${3:-1000}
case "$tables" in
'' | *[!0-9]*)
    echo "generate_schema.sh: TABLES must be a number" >&2
    exit 2
    ;;
esac

# The statements of side $1 (1 or 2); $2 names the double type ("double" or "double precision").
schema_sql() {
    local side=$1 double=$2
    awk -v side="$side" -v tables="$tables" -v double="$double" 'BEGIN {
        for (t = 1; t <= tables; t++) {
            name = sprintf("bench_t%04d", t)
            if (side == 2 && t == 123) continue
            c7 = (side == 2 && t == 7) ? "varchar(80)" : "integer"
            printf "CREATE TABLE %s (id integer NOT NULL, code varchar(12) NOT NULL, ", name
            printf "qty integer, price numeric(12, 2), created timestamp, note varchar(60), "
            printf "c7 %s, ratio %s, flag smallint, label varchar(30), ", c7, double
            printf "amount numeric(10, 3), born date, total bigint, descr varchar(200)"
            if (!(side == 2 && t == 500)) printf ", body text"
            if (side == 2 && t == 250) printf ", extra integer"
            printf ");\n"
            unique = (side == 2 && t == 999) ? "" : "UNIQUE "
            printf "CREATE %sINDEX %s_key ON %s (id, code);\n", unique, name, name
            if (!(side == 2 && t == 999)) {
                column = (side == 2 && t == 750) ? "label" : "created"
                printf "CREATE INDEX %s_when ON %s (%s);\n", name, name, column
            }
        }
    }'
}

case "$kind" in
sqlite)
    mkdir -p "$where"
    for side in 1 2; do
        file=$where/$([ "$side" -eq 1 ] && echo one || echo two).db
        rm -f "$file"
        { echo "PRAGMA journal_mode = OFF; BEGIN;"; schema_sql "$side" double; echo "COMMIT;"; } |
            sqlite3 "$file" >/dev/null
    done
    ;;
postgres)
    port=$(cat "$where/port")
    psql=(env PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 -h "$where" -p "$port" -U zentab)
    for side in 1 2; do
        database=schema_$([ "$side" -eq 1 ] && echo one || echo two)
        "${psql[@]}" -d zentab -c "DROP DATABASE IF EXISTS $database" -c "CREATE DATABASE $database"
        { echo "BEGIN;"; schema_sql "$side" "double precision"; echo "COMMIT; ANALYZE;"; } |
            "${psql[@]}" -d "$database"
    done
    ;;
*)
    echo "usage: $0 sqlite|postgres DIR [TABLES]" >&2
    exit 2
    ;;
esac
