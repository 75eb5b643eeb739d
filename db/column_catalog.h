#pragma once
// The columns of many tables and views of a side read with one SQLColumns call for every object
// of the owner instead of one call per object, and handed out object by object as that object's
// own call would give them. Where the one call cannot stand for an object's own call (a name the
// object's call would take as a pattern for other names too, a name that only letter case, a
// collation or the owner tells from another, an object the call did not return), the object is
// not served and its own call must be made. Used by the thread that owns the side.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/catalog.h"

namespace zentab {

class DatabaseSource;

class ColumnCatalog {
public:
    // Reads the columns of every object of the side's owner, qualified as the object's own call
    // would be, and keeps the rows of the objects named in `wanted`. Names are bound in buffers
    // of `nameBuffer` bytes, so that they are cut as the object's own call cuts them.
    // `patternEscape` is the driver's escape for search patterns. `poll` is called every few
    // rows and may end the run by throwing. Nothing when the driver refused the call or a row
    // could not be read: the caller then asks object by object, as before, and reports what that
    // meets.
    static std::optional<ColumnCatalog> read(DatabaseSource& side,
                                             const std::vector<std::string>& wanted,
                                             std::size_t nameBuffer, std::string_view patternEscape,
                                             const std::function<void()>& poll);

    // The rows of `object` in the order its own call returns them; null when that call must be
    // made instead.
    const std::vector<ColumnRow>* rows(const std::string& object) const;

private:
    struct Object {
        std::vector<ColumnRow> rows;
        bool ambiguous = false;
    };

    ColumnCatalog() = default;

    std::unordered_map<std::string, Object> objects_; // the wanted ones that came
    std::unordered_set<std::string> looseClashes_;    // loose keys that more than one name has
};

} // namespace zentab
