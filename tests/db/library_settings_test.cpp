// The SQLite library's memory statistics, switched off before the SQLite driver is loaded: the
// driver then reads as before, through the very library whose statistics are off.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "db/database_source.h"
#include "db/library_settings.h"
#include "support/odbc_fixture.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zentab {
namespace {

TEST(LibrarySettings, SqliteStatisticsOffBeforeTheDriverLoads) {
    if (!switchOffSqliteMemoryStatistics()) {
        // CTest runs each test in a process of its own, where no driver has been loaded yet.
        GTEST_SKIP() << "the SQLite library is already in use in this process";
    }
    test::TempDir dir;
    const std::string connect = test::sqliteConnectString(dir.file("s.db"));
    test::executeSql(connect,
                     {"CREATE TABLE t (a varchar(10), b integer)",
                      "INSERT INTO t VALUES ('one', 1)", "INSERT INTO t VALUES (NULL, 2)"});
    test::RecordingHost host;
    auto side = DatabaseSource::ConnectStored(host, connect, "", "", " ");
    ASSERT_FALSE(side->notUsable);
    OdbcStatement statement;
    std::string error;
    ASSERT_TRUE(side->ExecuteStatement("SELECT a, b FROM t ORDER BY b", statement, error));
    std::string row;
    ASSERT_EQ(side->FetchRowText(statement, row), FetchResult::Row);
    EXPECT_EQ(row, "one \t 1");
    ASSERT_EQ(side->FetchRowText(statement, row), FetchResult::Row);
    EXPECT_EQ(row, " \t 2");

    // The driver's library is the one whose statistics are off: it counts nothing.
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using MemoryUsed = long long (*)();
    auto used = reinterpret_cast<MemoryUsed>(dlsym(library, "sqlite3_memory_used"));
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used(), 0);
    // In use, the library refuses the setting: asking again changes nothing.
    EXPECT_FALSE(switchOffSqliteMemoryStatistics());
    dlclose(library);
}

} // namespace
} // namespace zentab
