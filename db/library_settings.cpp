#include "db/library_settings.h"

#include <dlfcn.h>

namespace zentab {

namespace {

// From sqlite3.h, whose values are part of SQLite's stable interface; the header itself is not
// needed to build.
constexpr int kSqliteOk = 0;
constexpr int kSqliteConfigMemstatus = 9;

} // namespace

bool switchOffSqliteMemoryStatistics() {
    // Kept loaded for the life of the program: the setting lives in the library.
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    using Config = int (*)(int, ...);
    auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"));
    return config != nullptr && config(kSqliteConfigMemstatus, 0) == kSqliteOk;
}

} // namespace zentab
