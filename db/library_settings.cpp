#include "db/library_settings.h"

#include <dlfcn.h>

#include <atomic>

namespace zentab {

namespace {

// From sqlite3.h, whose values are part of SQLite's stable interface; the header itself is not
// needed to build.
constexpr int kSqliteOk = 0;
constexpr int kSqliteConfigMultiThread = 2;
constexpr int kSqliteConfigMemstatus = 9;

std::atomic<bool> multiThread{false};

} // namespace

bool setUpSqliteLibrary() {
    // Kept loaded for the life of the program: the settings live in the library.
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    using Config = int (*)(int, ...);
    auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"));
    if (config == nullptr) {
        return false;
    }
    const bool statisticsOff = config(kSqliteConfigMemstatus, 0) == kSqliteOk;
    // A library built without any locking refuses the mode, and stays as it is.
    const bool unlocked = config(kSqliteConfigMultiThread) == kSqliteOk;
    if (unlocked) {
        multiThread = true;
    }
    return statisticsOff && unlocked;
}

bool sqliteLibraryMultiThread() {
    return multiThread;
}

} // namespace zentab
