// Two SQLite sides read each on a thread of its own, at the same time, once the SQLite library
// runs without its locks: every row without an equal is reported, in order, as when the worker
// reads both sides itself.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/data_fixture.h"
#include "db/library_settings.h"

namespace zentab {
namespace {

using test::DataRun;

constexpr int kRows = 20000;

// The lines of the sides' rows under the table's header, blanks squeezed and the trailing one
// cut.
std::vector<std::string> rowLines(const std::string& report) {
    std::vector<std::string> lines;
    const std::size_t header = report.find("Differences found in table T");
    if (header == std::string::npos) {
        return lines;
    }
    std::istringstream in(report.substr(header));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("< ") || line.starts_with("> ")) {
            line = test::squeezed(line);
            if (line.back() == ' ') {
                line.pop_back();
            }
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_F(DataRun, TwoSqliteSidesAreReadAtOnceWithoutTheLibrarysLocks) {
    // Before the driver is loaded; CTest runs each test in a process of its own.
    if (!setUpSqliteLibrary()) {
        GTEST_SKIP() << "the SQLite library is already in use in this process";
    }
    const std::string rows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < " +
                             std::to_string(kRows) + ")";
    // Database 2: every thousandth row changed, row 7777 missing, one row more at the end.
    sqliteSides({"CREATE TABLE T (id integer, name varchar(20))",
                 "INSERT INTO T " + rows + " SELECT x, 'r' || x FROM c"},
                {"CREATE TABLE T (id integer, name varchar(20))",
                 "INSERT INTO T " + rows +
                     " SELECT x, CASE WHEN x % 1000 = 0 THEN 'changed' ELSE 'r' || x END FROM c "
                     "WHERE x <> 7777",
                 "INSERT INTO T VALUES (" + std::to_string(kRows + 1) + ", 'extra')"},
                true);
    ASSERT_TRUE(session.side1->readsAheadBeside(session.side2.get()));
    run();

    std::vector<std::string> expected;
    for (int id = 1000; id <= kRows; id += 1000) {
        const std::string key = std::to_string(id);
        // 'changed' sorts before 'r...'.
        expected.push_back("> " + key + " changed");
        expected.push_back("< " + key + " r" + key);
        if (id == 7000) {
            expected.push_back("< 7777 r7777");
        }
    }
    expected.push_back("> " + std::to_string(kRows + 1) + " extra");
    EXPECT_EQ(rowLines(session.report.text()), expected);
    EXPECT_TRUE(session.differencesFound);
}

} // namespace
} // namespace zentab
