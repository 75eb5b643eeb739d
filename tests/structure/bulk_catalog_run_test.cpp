// Whole runs of the table list, column, index and view phases on every driver, once with each
// side's catalog read for many objects at once and once object by object: the report, the
// messages and the snapshot a snapshot run writes are the same byte for byte. The objects'
// names hold what catalog calls take for wildcards, escapes, quotes and letter case, and the
// sides differ in columns and indexes so that every section has lines.

#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/odbc_fixture.h"
#include "support/run_fixture.h"

namespace zentab::test {
namespace {

using Sql = std::vector<std::string>;
using Quote = std::string (*)(const std::string&);

std::string doubleQuoted(const std::string& name) {
    std::string text = "\"";
    for (char c : name) {
        text += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return text + "\"";
}

std::string backQuoted(const std::string& name) {
    return "`" + name + "`";
}

// The objects of Database `number`. `caseApart`: the system keeps "Mixed" and "mixed" apart.
Sql objects(int number, Quote q, bool caseApart) {
    const bool two = number == 2;
    Sql sql = {
        "CREATE TABLE plain (id INTEGER NOT NULL, name VARCHAR(20))",
        "CREATE UNIQUE INDEX plain_id ON plain (id)",
        std::string("CREATE INDEX plain_name ON plain (") + (two ? "name, id)" : "id, name)"),
        std::string("CREATE TABLE a_b (x ") + (two ? "VARCHAR(20))" : "INTEGER)"),
        "CREATE TABLE axb (y INTEGER)",
        "CREATE INDEX axb_y ON axb (y)",
        "CREATE TABLE " + q("pct%") + " (p INTEGER" + (two ? ", extra INTEGER)" : ")"),
        "CREATE TABLE " + q("Mixed") + " (m " + (two ? "DECIMAL(9,2))" : "INTEGER)"),
        "CREATE TABLE " + q("say \"hi\"") + " (" + q("a\"b") + " INTEGER)",
        "CREATE TABLE " + q("back\\slash") + " (b " + (two ? "VARCHAR(20))" : "INTEGER)"),
        "CREATE INDEX " + q("back ix") + " ON " + q("back\\slash") + " (b)",
        std::string("CREATE VIEW v_plain AS SELECT id") + (two ? "" : ", name") + " FROM plain",
        "CREATE VIEW v_same AS SELECT y FROM axb",
    };
    // Database 1 alone: MariaDB lists the two names in either order, and describes both
    // tables for either name, so their columns are alike.
    if (caseApart && !two) {
        sql.push_back("CREATE TABLE " + q("mixed") + " (m INTEGER)");
        sql.push_back("CREATE INDEX mixed_m ON " + q("mixed") + " (m)");
    }
    return sql;
}

class BulkCatalogRun : public RunFixture {
protected:
    BulkCatalogRun() {
        allPhasesOff();
        session.settings.b_DoTabStruct = true;
        session.settings.b_DoIndex = true;
        session.settings.b_DoViewStruct = true;
    }

    void TearDown() override {
        for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it) {
            try {
                (*it)();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

    struct Outcome {
        std::string report;
        std::vector<std::string> messages;
        std::string snapshot;
    };

    Outcome runWith(bool inBulk) {
        Outcome outcome;
        session.catalogInBulk = inBulk;
        const std::size_t messages = host.messages().size();
        session.settings.b_SnapshotOnly = false;
        session.clearCommonLists();
        EXPECT_TRUE(driver->startRun());
        waitForEnd();
        outcome.report = session.report.text();
        const std::vector<std::string> all = host.messages();
        outcome.messages.assign(all.begin() + static_cast<std::ptrdiff_t>(messages), all.end());

        const std::string path = dir.file(inBulk ? "bulk.zsn" : "each.zsn");
        session.settings.b_SnapshotOnly = true;
        session.settings.s_SnapshotFile = path;
        session.clearCommonLists();
        EXPECT_TRUE(driver->startRun());
        waitForEnd();
        session.settings.b_SnapshotOnly = false;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        outcome.snapshot = text.str();
        return outcome;
    }

    // The sides must already be in place. `listedInEitherOrder`: the server lists names that
    // differ in letter case alone in no fixed order (one order while the tables are new, often
    // another once they have been read), and which of them a list comparison pairs follows that
    // order. A first run then lets the tables settle, and the run in bulk is repeated until it
    // meets the order of the run object by object; a true difference shows in every repetition.
    void expectTheSameEitherWay(bool listedInEitherOrder = false) {
        if (listedInEitherOrder) {
            runWith(false);
        }
        const Outcome each = runWith(false);
        Outcome bulk = runWith(true);
        for (int again = 0; listedInEitherOrder && again < 20 &&
                            (bulk.report != each.report || bulk.snapshot != each.snapshot);
             ++again) {
            bulk = runWith(true);
        }
        EXPECT_EQ(bulk.report, each.report);
        EXPECT_EQ(bulk.messages, each.messages);
        EXPECT_EQ(bulk.snapshot, each.snapshot);
        EXPECT_FALSE(each.snapshot.empty());
        for (const char* section : {"structural differences between COMMON tables",
                                    "index differences between COMMON tables",
                                    "structural differences between COMMON views"}) {
            EXPECT_NE(each.report.find(section), std::string::npos) << section << each.report;
        }
    }

    std::unique_ptr<DatabaseSource> named(std::unique_ptr<DatabaseSource> side,
                                          const std::string& shownAs) {
        side->displayName = shownAs;
        return side;
    }

    std::vector<std::function<void()>> cleanups_;
};

TEST_F(BulkCatalogRun, Sqlite) {
    for (int number : {1, 2}) {
        const std::string connect =
            sqliteConnectString(dir.file("side" + std::to_string(number) + ".db"));
        executeSql(connect, objects(number, doubleQuoted, false));
        useSide(number, named(connectSide(connect), number == 1 ? "alpha" : "beta"));
    }
    expectTheSameEitherWay();
}

// Each side a schema of the shared database, qualified by it.
TEST_F(BulkCatalogRun, PostgresSchemas) {
    ZENTAB_REQUIRE_POSTGRES(server);
    for (int number : {1, 2}) {
        const std::string schema = testObjectName(50) + "_" + std::to_string(number);
        Sql sql = {"DROP SCHEMA IF EXISTS " + schema + " CASCADE", "CREATE SCHEMA " + schema,
                   "SET search_path TO " + schema};
        for (std::string& statement : objects(number, doubleQuoted, true)) {
            sql.push_back(std::move(statement));
        }
        executeSql(server, sql);
        cleanups_.push_back(
            [server, schema] { executeSql(server, {"DROP SCHEMA " + schema + " CASCADE"}); });
        useSide(number, named(connectSide(server, schema), number == 1 ? "alpha" : "beta"));
    }
    expectTheSameEitherWay();
}

// Each side a database of its own, with no owner: the same table names in two schemas, listed
// twice and described as the driver's unqualified calls describe them.
TEST_F(BulkCatalogRun, PostgresWithoutOwner) {
    ZENTAB_REQUIRE_POSTGRES(server);
    for (int number : {1, 2}) {
        const std::string database = testObjectName(50) + "_" + std::to_string(number);
        executeSql(server, {"DROP DATABASE IF EXISTS " + database + " WITH (FORCE)",
                            "CREATE DATABASE " + database});
        cleanups_.push_back([server, database] {
            executeSql(server, {"DROP DATABASE IF EXISTS " + database + " WITH (FORCE)"});
        });
        Sql sql = objects(number, doubleQuoted, true);
        for (const char* statement :
             {"CREATE SCHEMA other", "CREATE TABLE other.plain (other INTEGER, id INTEGER)",
              "CREATE INDEX other_id ON other.plain (id)", "CREATE TABLE other.a_b (z TEXT)",
              "CREATE TABLE other.only_here (w INTEGER)"}) {
            sql.push_back(statement);
        }
        const std::string connect = withDatabase(server, database);
        executeSql(connect, sql);
        useSide(number, named(connectSide(connect), number == 1 ? "alpha" : "beta"));
    }
    expectTheSameEitherWay();
}

// Each side a database of the server, which MariaDB takes for a catalog.
TEST_F(BulkCatalogRun, MariaDb) {
    ZENTAB_REQUIRE_MARIADB(server);
    for (int number : {1, 2}) {
        const std::string database = testObjectName(50) + "_" + std::to_string(number);
        executeSql(server, {"DROP DATABASE IF EXISTS " + database, "CREATE DATABASE " + database});
        cleanups_.push_back(
            [server, database] { executeSql(server, {"DROP DATABASE IF EXISTS " + database}); });
        const std::string connect = withDatabase(server, database);
        executeSql(connect, objects(number, backQuoted, true));
        auto side = DatabaseSource::ConnectStored(host, connect, database, "1",
                                                  session.preferences.specialCharacters);
        ASSERT_FALSE(side->notUsable);
        ASSERT_EQ(side->s_DatabaseUser, database);
        useSide(number, named(std::move(side), number == 1 ? "alpha" : "beta"));
    }
    expectTheSameEitherWay(true);
}

} // namespace
} // namespace zentab::test
