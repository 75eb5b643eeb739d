// The catalog read for many objects at once, on the real drivers: every object it serves gets
// exactly the rows of its own catalog call, and the objects its one call cannot stand for are
// left to their own calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/catalog.h"
#include "db/column_catalog.h"
#include "db/database_source.h"
#include "db/index_catalog.h"
#include "db/search_pattern.h"
#include "support/odbc_fixture.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zentab {
namespace {

using test::RecordingHost;

constexpr std::size_t kNameBuffer = 128; // as the passes bind names

// An object of a fixture, and whether the one call for every object may stand for its own.
struct Case {
    std::string name;
    bool served;
};

std::vector<ColumnRow> ownColumns(DatabaseSource& side, const std::string& object) {
    CatalogQuery query(side, CatalogFunction::Columns, kNameBuffer);
    EXPECT_TRUE(query.open(object, searchPatternEscape(side))) << object;
    EXPECT_TRUE(query.bind()) << object;
    std::vector<ColumnRow> rows;
    while (query.fetch() == FetchResult::Row) {
        rows.push_back(query.columnRow());
    }
    return rows;
}

std::vector<StatisticsRow> ownIndexes(DatabaseSource& side, const std::string& table) {
    CatalogQuery query(side, CatalogFunction::Statistics, kNameBuffer);
    EXPECT_TRUE(query.open(table)) << table;
    EXPECT_TRUE(query.bind()) << table;
    std::vector<StatisticsRow> rows;
    while (query.fetch() == FetchResult::Row) {
        rows.push_back(query.statisticsRow());
    }
    return rows;
}

std::vector<std::string> namesOf(const std::vector<Case>& cases) {
    std::vector<std::string> names;
    for (const Case& c : cases) {
        names.push_back(c.name);
    }
    return names;
}

// Reads the columns of `cases` at once and checks each against its own call.
void expectColumnsAsTheirOwnCalls(DatabaseSource& side, const std::vector<Case>& cases) {
    const std::optional<ColumnCatalog> catalog =
        ColumnCatalog::read(side, namesOf(cases), kNameBuffer, searchPatternEscape(side), [] {});
    ASSERT_TRUE(catalog.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ColumnRow>* rows = catalog->rows(c.name);
        ASSERT_EQ(rows != nullptr, c.served);
        if (rows != nullptr) {
            EXPECT_FALSE(rows->empty());
            EXPECT_EQ(*rows, ownColumns(side, c.name));
        }
    }
}

// Names the drivers take apart from others only by the wildcards, the escape character, letter
// case or quotes, a view, and a table with a column name too long for the buffer.
const char* const kLongColumn =
    "a_column_name_that_is_longer_than_the_buffer_the_catalog_calls_bind_for_names_of_columns_"
    "so_it_comes_cut";

TEST(ColumnCatalog, SqliteObjectsGetTheRowsOfTheirOwnCalls) {
    test::TempDir dir;
    const std::string connect = test::sqliteConnectString(dir.file("bulk.db"));
    test::executeSql(connect,
                     {
                         "CREATE TABLE plain (id INTEGER NOT NULL, name VARCHAR(20))",
                         "CREATE TABLE a_b (x INTEGER)",
                         "CREATE TABLE axb (y TEXT, z DECIMAL(9,2))",
                         "CREATE TABLE \"pct%\" (p INTEGER)",
                         "CREATE TABLE \"Mixed\" (m INTEGER)",
                         "CREATE TABLE \"say \"\"hi\"\"\" (\"a\"\"b\" INTEGER)",
                         "CREATE TABLE \"back\\slash\" (b INTEGER)",
                         std::string("CREATE TABLE wide (\"") + kLongColumn + "\" INTEGER)",
                         "CREATE VIEW v_plain AS SELECT id, name FROM plain",
                     });
    RecordingHost host;
    auto side = DatabaseSource::ConnectStored(host, connect, "", "", " ");
    ASSERT_FALSE(side->notUsable);
    expectColumnsAsTheirOwnCalls(*side, {{"plain", true},
                                         {"a_b", true},
                                         {"axb", true},
                                         {"pct%", true},
                                         {"Mixed", true},
                                         {"say \"hi\"", true},
                                         {"back\\slash", false}, // the escape character
                                         {"wide", true},
                                         {"v_plain", true},
                                         {"missing", false}});
    // SQLStatistics has no call for every table on this driver.
    EXPECT_FALSE(IndexCatalog::read(*side, {"plain", "a_b"}, kNameBuffer, [] {}).has_value());
}

class PostgresBulk : public test::PostgresSchemaTest {
protected:
    std::unique_ptr<DatabaseSource> side() {
        auto source = DatabaseSource::ConnectStored(host, connectString(), schema(), "0", " ");
        EXPECT_FALSE(source->notUsable);
        EXPECT_EQ(source->s_DatabaseUser, schema());
        return source;
    }

    // Another schema of the test's own; schema() fills the 63 bytes of a name.
    std::string other() const { return schema().substr(0, 50) + "_other"; }

    RecordingHost host;
};

TEST_F(PostgresBulk, ObjectsGetTheRowsOfTheirOwnCalls) {
    execute({
        "CREATE TABLE " + qualified("plain") + " (id INTEGER NOT NULL, name VARCHAR(20))",
        "CREATE TABLE " + qualified("a_b") + " (x INTEGER)",
        "CREATE TABLE " + qualified("axb") + " (y TEXT, z NUMERIC(9,2))",
        "CREATE TABLE " + qualified("\"Mixed\"") + " (m INTEGER)",
        "CREATE TABLE " + qualified("mixed") + " (n INTEGER)",
        "CREATE TABLE " + qualified("\"say \"\"hi\"\"\"") + " (\"a\"\"b\" INTEGER)",
        "CREATE TABLE " + qualified("\"back\\slash\"") + " (b INTEGER)",
        "CREATE TABLE " + qualified("nothing") + " ()",
        "CREATE TABLE " + qualified("dropped") + " (gone INTEGER, kept INTEGER)",
        "ALTER TABLE " + qualified("dropped") + " DROP COLUMN gone",
        "CREATE VIEW " + qualified("v_plain") + " AS SELECT id, name FROM " + qualified("plain"),
        // The same name in another schema is not the owner's.
        "DROP SCHEMA IF EXISTS " + other() + " CASCADE",
        "CREATE SCHEMA " + other(),
        "CREATE TABLE " + other() + ".plain (other INTEGER)",
    });
    auto source = side();
    expectColumnsAsTheirOwnCalls(*source, {{"plain", true},
                                           {"a_b", true},
                                           {"axb", true},
                                           {"Mixed", false}, // another name differs in case only
                                           {"mixed", false},
                                           {"say \"hi\"", true},
                                           {"back\\slash", false},
                                           {"nothing", false}, // no columns: its own call tells
                                           {"dropped", true},
                                           {"v_plain", true}});
    execute({"DROP SCHEMA " + other() + " CASCADE"});
}

TEST_F(PostgresBulk, NamesOnlyACollationTellsApartAreAllLeftToTheirOwnCalls) {
    execute({"CREATE TABLE " + qualified("plain") + " (id INTEGER)",
             "CREATE TABLE " + qualified("\"Café\"") + " (c INTEGER)"});
    auto source = side();
    EXPECT_FALSE(ColumnCatalog::read(*source, {"plain", "Café"}, kNameBuffer,
                                     searchPatternEscape(*source), [] {})
                     .has_value());
}

// Every kind of index psqlODBC describes: primary key, unique and plain, several columns in
// their order, descending, an expression (one longer than the name buffer too), included
// columns, hash, partial, clustered, a mixed-case table, a table without indexes, and the
// same table name in another schema with other indexes.
TEST_F(PostgresBulk, IndexesAreTheRowsOfEachTablesOwnStatisticsCall) {
    const std::string longExpression =
        "(lower(name) || upper(name) || lower(name) || upper(name) || lower(name) || upper(name) "
        "|| lower(name) || upper(name))";
    execute({
        "CREATE TABLE " + qualified("orders") +
            " (id INTEGER PRIMARY KEY, a INTEGER, b INTEGER, name TEXT, note TEXT)",
        "CREATE UNIQUE INDEX ux_a ON " + qualified("orders") + " (a)",
        "CREATE INDEX ix_ba ON " + qualified("orders") + " (b, a DESC)",
        "CREATE INDEX ix_lower ON " + qualified("orders") + " (lower(name), b)",
        "CREATE INDEX ix_long ON " + qualified("orders") + " (" + longExpression + ")",
        "CREATE UNIQUE INDEX ux_incl ON " + qualified("orders") + " (b) INCLUDE (note)",
        "CREATE INDEX ix_hash ON " + qualified("orders") + " USING hash (name)",
        "CREATE INDEX ix_part ON " + qualified("orders") + " (note) WHERE a > 0",
        "CLUSTER " + qualified("orders") + " USING ix_ba",
        "CREATE TABLE " + qualified("\"Mixed\"") + " (\"Key\" INTEGER, v TEXT)",
        "CREATE INDEX \"Ix Key\" ON " + qualified("\"Mixed\"") + " (\"Key\")",
        "CREATE TABLE " + qualified("plain") + " (x INTEGER)",
        "DROP SCHEMA IF EXISTS " + other() + " CASCADE",
        "CREATE SCHEMA " + other(),
        "CREATE TABLE " + other() + ".plain (x INTEGER, y INTEGER)",
        "CREATE INDEX elsewhere ON " + other() + ".plain (y)",
    });
    auto source = side();
    const std::vector<std::string> tables = {"orders", "Mixed", "plain", "missing"};
    const std::optional<IndexCatalog> catalog =
        IndexCatalog::read(*source, tables, kNameBuffer, [] {});
    ASSERT_TRUE(catalog.has_value());
    for (const char* table : {"orders", "Mixed", "plain"}) {
        SCOPED_TRACE(table);
        const std::vector<StatisticsRow>* rows = catalog->rows(table);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(*rows, ownIndexes(*source, table));
    }
    const std::vector<StatisticsRow>& orders = *catalog->rows("orders");
    EXPECT_EQ(orders.size(), 11u);
    EXPECT_TRUE(std::any_of(orders.begin(), orders.end(),
                            [](const StatisticsRow& row) { return row.columnName.cut; }));
    EXPECT_TRUE(catalog->rows("plain")->empty());
    EXPECT_EQ(catalog->rows("missing"), nullptr);
    execute({"DROP SCHEMA " + other() + " CASCADE"});
}

// A stop asked for while the rows come ends the read where it is: the statement is released and
// the side answers its next call.
TEST_F(PostgresBulk, AStopDuringTheReadLeavesTheSideUsable) {
    std::vector<std::string> sql;
    for (int table = 0; table < 40; ++table) {
        std::string create = "CREATE TABLE " + qualified("t" + std::to_string(table)) + " (";
        for (int column = 0; column < 20; ++column) {
            create += (column > 0 ? ", c" : "c") + std::to_string(column) + " INTEGER";
        }
        sql.push_back(create + ")");
        sql.push_back("CREATE INDEX ON " + qualified("t" + std::to_string(table)) + " (c1, c2)");
    }
    execute(sql);
    auto source = side();
    struct Stop {};
    for (int index : {0, 1}) {
        SCOPED_TRACE(index == 1 ? "indexes" : "columns");
        int polls = 0;
        auto poll = [&polls] {
            if (++polls == 2) {
                throw Stop{};
            }
        };
        if (index == 1) {
            EXPECT_THROW(IndexCatalog::read(*source, {"t1", "t2"}, kNameBuffer, poll), Stop);
        } else {
            EXPECT_THROW(ColumnCatalog::read(*source, {"t1", "t2"}, kNameBuffer,
                                             searchPatternEscape(*source), poll),
                         Stop);
        }
        EXPECT_EQ(ownColumns(*source, "t1").size(), 20u);
    }
}

class MariaDbBulk : public test::MariaDbDatabaseTest {};

TEST_F(MariaDbBulk, ObjectsGetTheRowsOfTheirOwnCalls) {
    execute({
        "CREATE TABLE plain (id INTEGER NOT NULL, name VARCHAR(20))",
        "CREATE TABLE a_b (x INTEGER)",
        "CREATE TABLE axb (y TEXT, z DECIMAL(9,2))",
        "CREATE TABLE `Mixed` (m INTEGER)",
        "CREATE TABLE `mixed` (n INTEGER)",
        "CREATE TABLE `say \"hi\"` (`a\"b` INTEGER)",
        "CREATE TABLE `back\\slash` (b INTEGER)",
        "CREATE VIEW v_plain AS SELECT id, name FROM plain",
    });
    RecordingHost host;
    auto side = DatabaseSource::ConnectStored(host, connectString(), database(), "1", " ");
    ASSERT_FALSE(side->notUsable);
    expectColumnsAsTheirOwnCalls(*side, {{"plain", true},
                                         {"a_b", true},
                                         {"axb", true},
                                         {"Mixed", false},
                                         {"mixed", false},
                                         {"say \"hi\"", true},
                                         {"back\\slash", false},
                                         {"v_plain", true}});
    EXPECT_FALSE(IndexCatalog::read(*side, {"plain", "a_b"}, kNameBuffer, [] {}).has_value());
}

} // namespace
} // namespace zentab
