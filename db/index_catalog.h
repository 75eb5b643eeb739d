#pragma once
// The index rows of many tables of a side read with one statement instead of one SQLStatistics
// call per table, and handed out table by table as that table's own call would give them.
//
// SQLStatistics takes no pattern, so there is no catalog call for every table at once. Only for
// psqlODBC on PostgreSQL 12 or later is there a way: one fixed query over pg_catalog that
// produces, table by table, the rows the driver builds for that table (its indexes in the
// driver's order, a row per indexed column, expressions as the server prints them). The query
// names nothing: the owner's rows are picked out here. Before the rows are used, the tables that
// best show the driver's choices (a unique index, an expression) are asked for with their own
// SQLStatistics call, and the rows must be equal, or none is used: a driver built or configured
// otherwise is then asked table by table as before. Used by the thread that owns the side.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/catalog.h"

namespace zentab {

class DatabaseSource;

class IndexCatalog {
public:
    // Reads the index rows of every table of the side's owner, keeps those of the tables named
    // in `wanted` (names bound in `nameBuffer` bytes, as the table's own call binds them) and
    // checks them against their own calls. `poll` is called every few rows and may end the run by
    // throwing. Nothing when the side is not one this can read, or anything failed or differed.
    static std::optional<IndexCatalog> read(DatabaseSource& side,
                                            const std::vector<std::string>& wanted,
                                            std::size_t nameBuffer,
                                            const std::function<void()>& poll);

    // The table's rows in the order its own call returns them (none for a table without
    // indexes); null when that call must be made instead.
    const std::vector<StatisticsRow>* rows(const std::string& table) const;

private:
    IndexCatalog() = default;

    std::unordered_map<std::string, std::vector<StatisticsRow>> tables_;
};

} // namespace zentab
