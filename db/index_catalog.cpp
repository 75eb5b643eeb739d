#include "db/index_catalog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <utility>

#include "db/database_source.h"
#include "db/diagnostics.h"
#include "db/odbc_access.h"

namespace zentab {

namespace {

// Rows read between two calls of the caller's poll.
constexpr int kRowsPerPoll = 256;
// PostgreSQL keeps 63 bytes of a name.
constexpr std::size_t kOwnerNameBuffer = 256;
constexpr int kFirstVersion = 12; // no table has OIDs, which psqlODBC treats apart

// What psqlODBC's SQLStatistics builds for one table, for every table with a column at once:
// the table's indexes, primary key first, then the indexes that are not unique, then the unique
// ones, each group by name; a row per entry of the index's key (included columns too), named by
// the table's column, by the expression as pg_get_indexdef prints it, "oid" for the OID, or
// "UNKNOWN"; NON_UNIQUE 0 for a unique index; TYPE 1 clustered, 2 hash, 3 other. A table with
// no index has one row with no index. Fixed text: names are only read, never written into it.
constexpr const char* kIndexQuery =
    "select d.relname, n.nspname, pg_catalog.current_schema(), x.index_name, x.non_unique, "
    "x.index_type, x.column_name, x.attnum "
    "from pg_catalog.pg_class d "
    "join pg_catalog.pg_namespace n on n.oid = d.relnamespace "
    "left join lateral ("
    "select c.relname as index_name, "
    "case when i.indisunique then 0 else 1 end as non_unique, "
    "case when i.indisclustered then 1 when a.amname like 'hash%' then 2 else 3 end "
    "as index_type, "
    "case when k.attnum = 0 then pg_catalog.pg_get_indexdef(c.oid, k.pos::integer, true) "
    "when k.attnum = -2 then 'oid' "
    "else coalesce((select t.attname::text from pg_catalog.pg_attribute t "
    "where t.attrelid = d.oid and t.attnum = k.attnum and t.attnum > 0 "
    "and not t.attisdropped), 'UNKNOWN') end as column_name, "
    "k.attnum, i.indisprimary, i.indisunique, k.pos "
    "from pg_catalog.pg_index i "
    "join pg_catalog.pg_class c on c.oid = i.indexrelid "
    "join pg_catalog.pg_am a on a.oid = c.relam "
    "cross join lateral pg_catalog.unnest(i.indkey::pg_catalog.int2[]) "
    "with ordinality as k(attnum, pos) "
    "where i.indrelid = d.oid) x on true "
    "where d.relkind in ('r', 'p', 'm', 'f') "
    "and n.nspname <> 'pg_catalog' and n.nspname <> 'information_schema' "
    "and exists (select 1 from pg_catalog.pg_attribute e "
    "where e.attrelid = d.oid and e.attnum > 0 and not e.attisdropped) "
    "order by n.nspname, d.relname, x.indisprimary desc, x.indisunique, x.index_name, x.pos";

std::string infoText(DatabaseSource& side, SQLUSMALLINT type) {
    std::array<SQLCHAR, 256> buffer{};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(odbc::dbc(side.connection()), type, buffer.data(),
                                    static_cast<SQLSMALLINT>(buffer.size()), &length);
    return odbcSucceeded(rc) ? odbc::bufferText(buffer) : std::string();
}

// psqlODBC on a server whose catalog the query is written for.
bool readable(DatabaseSource& side) {
    if (side.b_IsSnapshot || side.connection().get() == nullptr ||
        !side.driverName.starts_with("psqlodbc") || infoText(side, SQL_DBMS_NAME) != "PostgreSQL") {
        return false;
    }
    const std::string version = infoText(side, SQL_DBMS_VER);
    return std::atoi(version.c_str()) >= kFirstVersion;
}

// The table's rows as its own SQLStatistics call gives them; nothing when the call failed.
std::optional<std::vector<StatisticsRow>> ownRows(DatabaseSource& side, const std::string& table,
                                                  std::size_t nameBuffer) {
    CatalogQuery query(side, CatalogFunction::Statistics, nameBuffer);
    if (!query.open(table) || !query.bind()) {
        return std::nullopt;
    }
    std::vector<StatisticsRow> rows;
    for (;;) {
        const FetchResult fetched = query.fetch();
        if (fetched == FetchResult::End) {
            return rows;
        }
        if (fetched == FetchResult::Error) {
            return std::nullopt;
        }
        rows.push_back(query.statisticsRow());
    }
}

} // namespace

std::optional<IndexCatalog> IndexCatalog::read(DatabaseSource& side,
                                               const std::vector<std::string>& wanted,
                                               std::size_t nameBuffer,
                                               const std::function<void()>& poll) {
    poll();
    // An owner that names a catalog is the connection's database to psqlODBC, which then
    // looks in the current schema; leave that to the tables' own calls.
    const std::string& owner = side.s_DatabaseUser;
    const bool qualified = !owner.empty() && (side.schemasListed || side.catalogsListed);
    if ((qualified && side.b_IsCatalog) || !readable(side)) {
        return std::nullopt;
    }

    OdbcStatement statement;
    if (!statement.allocate(side.connection())) {
        return std::nullopt;
    }
    SQLHSTMT h = odbc::stmt(statement);
    if (!odbcSucceeded(SQLExecDirect(h, odbc::text(kIndexQuery), SQL_NTS))) {
        return std::nullopt;
    }
    std::vector<SQLCHAR> table(kOwnerNameBuffer);
    std::vector<SQLCHAR> schema(kOwnerNameBuffer);
    std::vector<SQLCHAR> current(kOwnerNameBuffer);
    std::vector<SQLCHAR> index(nameBuffer < 2 ? 2 : nameBuffer);
    std::vector<SQLCHAR> column(index.size());
    SQLSMALLINT nonUnique = 0;
    SQLSMALLINT type = 0;
    SQLSMALLINT attnum = 0;
    std::array<SQLLEN, 8> indicators{};
    auto text = [h, &indicators](SQLUSMALLINT number, std::vector<SQLCHAR>& buffer) {
        return odbcSucceeded(SQLBindCol(h, number, SQL_C_CHAR, buffer.data(),
                                        static_cast<SQLLEN>(buffer.size()),
                                        &indicators[number - 1]));
    };
    auto small = [h, &indicators](SQLUSMALLINT number, SQLSMALLINT& value) {
        return odbcSucceeded(
            SQLBindCol(h, number, SQL_C_SSHORT, &value, 0, &indicators[number - 1]));
    };
    if (!text(1, table) || !text(2, schema) || !text(3, current) || !text(4, index) ||
        !small(5, nonUnique) || !small(6, type) || !text(7, column) || !small(8, attnum)) {
        return std::nullopt;
    }

    IndexCatalog catalog;
    const std::unordered_set<std::string> asked(wanted.begin(), wanted.end());
    std::unordered_set<std::string> withExpression;
    for (int count = 1;; ++count) {
        for (auto* buffer : {&table, &schema, &current, &index, &column}) {
            std::fill(buffer->begin(), buffer->end(), SQLCHAR{0});
        }
        const SQLRETURN fetched = SQLFetch(h);
        if (fetched == SQL_NO_DATA) {
            break;
        }
        if (!odbcSucceeded(fetched)) {
            return std::nullopt;
        }
        if (count % kRowsPerPoll == 0) {
            poll();
        }
        const CatalogName tableName = odbc::catalogName(table, indicators[0]);
        const CatalogName schemaName = odbc::catalogName(schema, indicators[1]);
        const std::string& ownerSchema =
            qualified ? owner : odbc::catalogName(current, indicators[2]).text;
        if (tableName.null || tableName.cut || schemaName.text != ownerSchema ||
            asked.count(tableName.text) == 0) {
            continue;
        }
        std::vector<StatisticsRow>& rows = catalog.tables_[tableName.text];
        const CatalogName indexName = odbc::catalogName(index, indicators[3]);
        if (indexName.null) {
            continue; // the table has no index
        }
        StatisticsRow row;
        row.nonUnique = nonUnique;
        row.indexName = indexName;
        row.type = type;
        row.columnName = odbc::catalogName(column, indicators[6]);
        rows.push_back(std::move(row));
        if (attnum == 0) {
            withExpression.insert(tableName.text);
        }
    }
    statement.reset();

    // The tables whose own calls show most of what the driver decides: the first with a unique
    // index (whether the driver reports uniqueness at all is a setting of its own), and the
    // first with an expression.
    std::vector<std::string> probes;
    auto probe = [&](auto&& shows) {
        for (const std::string& name : wanted) {
            auto found = catalog.tables_.find(name);
            if (found != catalog.tables_.end() && shows(name, found->second)) {
                if (std::find(probes.begin(), probes.end(), name) == probes.end()) {
                    probes.push_back(name);
                }
                return;
            }
        }
    };
    probe([](const std::string&, const std::vector<StatisticsRow>& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [](const StatisticsRow& row) { return row.nonUnique == 0; });
    });
    probe([&withExpression](const std::string& name, const std::vector<StatisticsRow>&) {
        return withExpression.count(name) > 0;
    });
    if (probes.empty()) {
        probe([](const std::string&, const std::vector<StatisticsRow>& rows) {
            return !rows.empty();
        });
    }
    for (const std::string& name : probes) {
        poll();
        const std::optional<std::vector<StatisticsRow>> own = ownRows(side, name, nameBuffer);
        if (!own || *own != catalog.tables_[name]) {
            return std::nullopt;
        }
    }
    return catalog;
}

const std::vector<StatisticsRow>* IndexCatalog::rows(const std::string& table) const {
    auto found = tables_.find(table);
    return found == tables_.end() ? nullptr : &found->second;
}

} // namespace zentab
