// The SQLite library set up before the SQLite driver is loaded: the driver then reads as before,
// through the very library whose statistics are off and whose connections take no locks.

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

TEST(LibrarySettings, SqliteSetUpBeforeTheDriverLoads) {
    EXPECT_FALSE(sqliteLibraryMultiThread());
    if (!setUpSqliteLibrary()) {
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

    // A connection opened now has no lock of its own.
    using Open = int (*)(const char*, void**, int, const char*);
    using Mutex = void* (*)(void*);
    using Close = int (*)(void*);
    auto open = reinterpret_cast<Open>(dlsym(library, "sqlite3_open_v2"));
    auto mutex = reinterpret_cast<Mutex>(dlsym(library, "sqlite3_db_mutex"));
    auto close = reinterpret_cast<Close>(dlsym(library, "sqlite3_close"));
    ASSERT_TRUE(open != nullptr && mutex != nullptr && close != nullptr);
    void* db = nullptr;
    constexpr int kReadWriteCreate = 0x2 | 0x4;
    ASSERT_EQ(open(":memory:", &db, kReadWriteCreate, nullptr), 0);
    EXPECT_EQ(mutex(db), nullptr);
    close(db);
    EXPECT_TRUE(sqliteLibraryMultiThread());

    // In use, the library refuses the settings: asking again changes nothing.
    EXPECT_FALSE(setUpSqliteLibrary());
    EXPECT_TRUE(sqliteLibraryMultiThread());
    dlclose(library);
}

} // namespace
} // namespace zentab
