// The fast ways of reading rows (bound columns, arrays of rows) against the value-per-call way
// that defines the row texts: the same statements read both ways must give the same texts, byte
// for byte, for every type the column comparison knows, NULL and empty values, values around and
// far past the 9,999 bytes the report shows, UTF-8 cut in the middle of a character, fractions of
// seconds, rows spread over many fetches, and a driver error in the middle of the rows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/database_source.h"
#include "db/row_reader.h"
#include "support/odbc_fixture.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zentab {
namespace {

using test::RecordingHost;

struct ReadResult {
    std::vector<std::string> rows;
    FetchResult last = FetchResult::End;
    std::string error;
};

// Every row of `sql`, read value by value (`way` PerValue) or through a RowReader that must
// read the way asked for.
ReadResult readAll(DatabaseSource& side, const std::string& sql, RowReading way) {
    ReadResult result;
    OdbcStatement statement;
    std::string error;
    if (!side.ExecuteStatement(sql, statement, error)) {
        ADD_FAILURE() << sql << ": " << error;
        return result;
    }
    side.lastError.clear();
    std::string row;
    if (way == RowReading::PerValue) {
        while ((result.last = side.FetchRowText(statement, row)) == FetchResult::Row) {
            result.rows.push_back(row);
        }
    } else {
        side.rowReading = way;
        RowReader reader(side, statement);
        while ((result.last = reader.next(row)) == FetchResult::Row) {
            result.rows.push_back(row);
        }
        EXPECT_EQ(reader.way(), way) << sql;
        side.rowReading = RowReading::PerValue;
    }
    result.error = side.lastError;
    return result;
}

// The rows must be read the same way by each of `ways` as value by value.
void expectSameRows(DatabaseSource& side, const std::string& sql,
                    const std::vector<RowReading>& ways, std::size_t expectedRows,
                    FetchResult expectedLast = FetchResult::End) {
    const ReadResult reference = readAll(side, sql, RowReading::PerValue);
    ASSERT_EQ(reference.rows.size(), expectedRows) << sql;
    ASSERT_EQ(reference.last, expectedLast) << sql << ": " << reference.error;
    for (RowReading way : ways) {
        SCOPED_TRACE(static_cast<int>(way));
        const ReadResult read = readAll(side, sql, way);
        EXPECT_EQ(read.last, reference.last);
        ASSERT_EQ(read.rows.size(), reference.rows.size());
        for (std::size_t i = 0; i < read.rows.size(); ++i) {
            // Compared row by row: a failure names the row instead of printing every one.
            ASSERT_EQ(read.rows[i], reference.rows[i]) << "row " << i;
        }
        if (expectedLast == FetchResult::Error) {
            EXPECT_FALSE(read.error.empty());
        }
    }
}

// How a database system writes the values below.
struct Sql {
    std::function<std::string(int)> text;    // n times 'a'
    std::function<std::string(int)> accents; // n times a two-byte character
    std::function<std::string(bool)> bit;
};

// Values for the columns of the type tables below, one row each.
std::vector<std::string> valueRows(const Sql& sql) {
    return {
        // Everything NULL but the key.
        "1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL",
        // Empty texts, zeros.
        "2, 0, 0, 0, " + sql.bit(false) +
            ", 0, 0, 0, 0, 0, '', '', '', '2000-01-01', '00:00:00', '2000-01-01 00:00:00', NULL",
        // Extremes, signs, fractions of seconds, UTF-8.
        "3, -2147483648, -32768, 9223372036854775807, " + sql.bit(true) +
            ", -1.5e30, 0.1, 3.141592653589793, -123456789.123, 99999999.99, 'Grüß', "
            "'naïve €uro 東京', 'ω', '1999-12-31', '23:59:59', '2020-02-29 12:34:56.789', NULL",
        // Around the length the report shows, far past it, and around the bound buffers.
        "4, 1, 1, 1, " + sql.bit(true) + ", 1, 1, 1, 1, 1, 'x', " + sql.text(9999) + ", " +
            sql.text(10000) + ", '2001-02-03', '04:05:06', '2001-02-03 04:05:06.5', NULL",
        "5, 2, 2, 2, " + sql.bit(false) + ", 2, 2, 2, 2, 2, 'y', " + sql.text(20000) + ", " +
            sql.accents(6000) + ", '2001-02-04', '04:05:07', '2001-02-04 04:05:07.000001', NULL",
        "6, 3, 3, 3, " + sql.bit(true) + ", 3, 3, 3, 3, 3, 'z', " + sql.accents(4999) + ", " +
            sql.text(1023) + ", NULL, NULL, NULL, NULL",
        "7, 4, 4, 4, " + sql.bit(false) + ", 4, 4, 4, 4, 4, 'w', " + sql.text(1024) + ", " +
            sql.text(63) + ", NULL, NULL, NULL, NULL",
    };
}

const std::vector<RowReading> kSqliteWays = {RowReading::BoundColumns};
const std::vector<RowReading> kPostgresWays = {RowReading::BoundColumns, RowReading::RowArrays};

std::string sqliteText(int n) {
    return "replace(hex(zeroblob(" + std::to_string(n) + ")), '00', 'a')";
}
const Sql kSqlite{sqliteText, [](int n) { return "replace(" + sqliteText(n) + ", 'a', 'é')"; },
                  [](bool bit) { return std::string(bit ? "1" : "0"); }};
const Sql kPostgres{[](int n) { return "repeat('a', " + std::to_string(n) + ")"; },
                    [](int n) { return "repeat('é', " + std::to_string(n) + ")"; },
                    [](bool bit) { return std::string(bit ? "true" : "false"); }};

// The many-rows statement: 2,500 rows, a long value every 97th, so that every array of rows
// holds values to read again.
const char* const kManySqlite =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2500) "
    "SELECT x, 'row ' || x, CASE WHEN x % 97 = 0 THEN substr(replace(hex(zeroblob(12000)), "
    "'00', 'b'), 1, 11000 + x) WHEN x % 5 = 0 THEN NULL ELSE x * 1.5 END FROM c";

TEST(RowReaderSqlite, EveryTypeAndLengthReadsAsValueByValue) {
    test::TempDir dir;
    const std::string connectString = test::sqliteConnectString(dir.file("types.db"));
    std::vector<std::string> setup = {
        "CREATE TABLE types (id integer, i integer, si smallint, bi bigint, ti tinyint, "
        "r real, f float, d double, n numeric(12,3), de decimal(10,2), c char(5), "
        "vc varchar(20), t text, dt date, tm time, ts timestamp, b blob)"};
    for (const std::string& values : valueRows(kSqlite)) {
        setup.push_back("INSERT INTO types VALUES (" + values + ")");
    }
    setup.push_back("UPDATE types SET b = x'00ff10' WHERE id = 3");
    setup.push_back("UPDATE types SET b = zeroblob(6000) WHERE id = 4");
    test::executeSql(connectString, setup);

    for (const std::string& connect :
         {connectString, test::sqliteStreamingConnectString(dir.file("types.db"))}) {
        SCOPED_TRACE(connect);
        RecordingHost host;
        auto side = DatabaseSource::ConnectStored(host, connect, "", "", " ");
        ASSERT_FALSE(side->notUsable);
        EXPECT_EQ(side->rowReading, RowReading::BoundColumns);
        expectSameRows(*side, "SELECT * FROM types ORDER BY id", kSqliteWays, 7);
        expectSameRows(*side, kManySqlite, kSqliteWays, 2500);
    }
    // Streaming, the driver meets an error after some rows: the rows before it come, then the
    // error, never the end.
    RecordingHost host;
    auto side = DatabaseSource::ConnectStored(
        host, test::sqliteStreamingConnectString(dir.file("types.db")), "", "", " ");
    ASSERT_FALSE(side->notUsable);
    expectSameRows(*side,
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                   "3000) SELECT x, CASE WHEN x = 1500 THEN abs(-9223372036854775807 - 1) "
                   "ELSE x END FROM c",
                   kSqliteWays, 1499, FetchResult::Error);
}

class RowReaderPostgres : public test::PostgresSchemaTest {};

TEST_F(RowReaderPostgres, EveryTypeAndLengthReadsAsValueByValue) {
    std::vector<std::string> setup = {
        "CREATE TABLE " + qualified("types") +
        " (id integer, i integer, si smallint, bi bigint, bo boolean, r real, f float(20), "
        "d double precision, n numeric(12,3), de decimal(10,2), c char(5), vc varchar(20000), "
        "t text, dt date, tm time, ts timestamp, b bytea)"};
    for (const std::string& values : valueRows(kPostgres)) {
        setup.push_back("INSERT INTO " + qualified("types") + " VALUES (" + values + ")");
    }
    setup.push_back("UPDATE " + qualified("types") +
                    " SET b = '\\x00ff10'::bytea, tm = '23:59:59.123456' WHERE id = 3");
    setup.push_back("UPDATE " + qualified("types") +
                    " SET b = decode(repeat('ab', 6000), 'hex') WHERE id = 4");
    execute(setup);

    const std::string many = "SELECT x, 'row ' || x, CASE WHEN x % 97 = 0 THEN repeat('b', 11000 "
                             "+ x) WHEN x % 5 = 0 THEN NULL ELSE (x * 1.5)::text END FROM "
                             "generate_series(1, 2500) AS g(x)";
    for (const std::string& connect :
         {connectString(), test::postgresStreamingConnectString(connectString())}) {
        SCOPED_TRACE(connect);
        RecordingHost host;
        auto side = DatabaseSource::ConnectStored(host, connect, "", "", " ");
        ASSERT_FALSE(side->notUsable);
        EXPECT_EQ(side->rowReading, RowReading::RowArrays);
        expectSameRows(*side, "SELECT * FROM " + qualified("types") + " ORDER BY id", kPostgresWays,
                       7);
        expectSameRows(*side, many, kPostgresWays, 2500);
        expectSameRows(*side,
                       "SELECT '2020-01-02 03:04:05.678'::timestamp(3), 'x'::varchar(3), 1.5::real",
                       kPostgresWays, 1);
    }
    // Through a cursor the server fails in the middle of the rows: those before it come first.
    RecordingHost host;
    auto side = DatabaseSource::ConnectStored(
        host, test::postgresStreamingConnectString(connectString()), "", "", " ");
    ASSERT_FALSE(side->notUsable);
    expectSameRows(*side, "SELECT x, 100 / (x - 1501) FROM generate_series(1, 3000) AS g(x)",
                   kPostgresWays, 1000, FetchResult::Error);
}

} // namespace
} // namespace zentab
