// Pause, resume, skip and stop while each side's rows are read on a thread of their own: the
// requests come from the test thread at whatever row the run has reached, as a user's would.
// Repeated to shake out races; these tests also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "data/data_fixture.h"

namespace zentab {
namespace {

constexpr int kRows = 40000;

// BIG: tens of thousands of rows a side, every hundredth differing; SMALL: one difference.
// Database 1 is SQLite, Database 2 PostgreSQL (in a schema of the test's own), so that both
// sides are read ahead (two SQLite sides are read by the worker alone).
class RowsInFlight : public test::DataRun {
protected:
    void SetUp() override {
        ZENTAB_REQUIRE_POSTGRES(server);
        pg_ = server;
        schema_ = test::testObjectName(60);
        const std::string count = std::to_string(kRows);
        test::executeSql(sqlite1(),
                         {"CREATE TABLE BIG (id integer, txt varchar(20))",
                          "INSERT INTO BIG WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                          "FROM c WHERE x < " +
                              count + ") SELECT x, 'row ' || x FROM c",
                          "CREATE TABLE SMALL (id integer)", "INSERT INTO SMALL VALUES (1)"});
        test::executeSql(
            pg_, {"DROP SCHEMA IF EXISTS " + schema_ + " CASCADE", "CREATE SCHEMA " + schema_,
                  "CREATE TABLE " + schema_ + ".big (id integer, txt varchar(20))",
                  "INSERT INTO " + schema_ +
                      ".big SELECT x, CASE WHEN x % 100 = 0 THEN 'changed ' || x ELSE 'row ' || x "
                      "END FROM generate_series(1, " +
                      count + ") AS g(x)",
                  "CREATE TABLE " + schema_ + ".small (id integer)",
                  "INSERT INTO " + schema_ + ".small VALUES (2)"});
        useSide(1, connectSide(test::sqliteStreamingConnectString(dir.file("one.db"))));
        useSide(2, connectSide(test::postgresStreamingConnectString(pg_), schema_));
        host.onCall([this](const std::string& line) {
            if (line.starts_with("progress pos: ")) {
                ++positions_;
            }
        });
    }

    void TearDown() override {
        if (!schema_.empty()) {
            test::executeSql(pg_, {"DROP SCHEMA IF EXISTS " + schema_ + " CASCADE"});
        }
    }

    void start() {
        positions_ = 0;
        ASSERT_TRUE(driver->startRun());
        // Some hundreds of rows into BIG.
        ASSERT_TRUE(waitUntil([this] { return positions_ > 10; }));
    }

    // The worker made no step for a while: it sleeps in the pause loop.
    bool standsStill() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int before = positions_;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return positions_ == before;
    }

    std::string pg_;
    std::string schema_;
    std::atomic<int> positions_{0};
};

TEST_F(RowsInFlight, PauseResumeAndSkipInTheMiddleOfAnObject) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        start();
        driver->pause();
        EXPECT_TRUE(standsStill());
        driver->resume();
        const int resumedAt = positions_;
        ASSERT_TRUE(waitUntil([&] { return positions_ > resumedAt; }));
        driver->skip();
        waitForEnd();
        ASSERT_EQ(session.lastOutcome, RunOutcome::Finished);
        const std::string report = session.report.text();
        const std::size_t skipped = report.find("\r\nTable Skipped ...");
        ASSERT_NE(skipped, std::string::npos);
        // BIG's differences came in order up to the skip; SMALL was compared after it.
        EXPECT_LT(report.find("Differences found in table BIG"), skipped);
        EXPECT_NE(report.find("Differences found in table SMALL", skipped), std::string::npos)
            << report.substr(skipped);
        EXPECT_EQ(report.find("\r\n> " + std::to_string(kRows)), std::string::npos);
    }
}

TEST_F(RowsInFlight, StopInTheMiddleOfAnObjectReleasesTheStatements) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        start();
        if (round == 1) {
            // Stopped while paused: the reading threads wait on a full queue.
            driver->pause();
            EXPECT_TRUE(standsStill());
        }
        driver->stop(false);
        waitForEnd();
        ASSERT_EQ(session.lastOutcome, RunOutcome::Stopped);
        const std::string report = session.report.text();
        EXPECT_TRUE(report.ends_with("\r\n\r\nZentab Stopped ...")) << report.substr(0, 200);
        EXPECT_EQ(report.find("table SMALL"), std::string::npos);
        // A read statement left open would keep the writer out.
        EXPECT_NO_THROW(
            test::executeSql(sqlite1() + "Timeout=500;", {"DELETE FROM BIG WHERE id = 0"}));
    }
}

} // namespace
} // namespace zentab
