#include "db/column_catalog.h"

#include <utility>

#include "db/database_source.h"

namespace zentab {

namespace {

// Rows read between two calls of the caller's poll.
constexpr int kRowsPerPoll = 256;

// What a driver that compares names without regard to letter case or trailing blanks (as
// MariaDB's collations do) takes for the same name.
std::string looseKey(const std::string& name) {
    std::string key = name;
    while (!key.empty() && key.back() == ' ') {
        key.pop_back();
    }
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// A collation may take a letter with an accent for the letter without one, so that no name
// can be told apart from the others by bytes alone.
bool hasNonAscii(const std::string& name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Whether the object's own call, which passes its name as a search pattern, may describe other
// objects too: the driver has no escape for the wildcards, or the name holds the escape itself.
bool patternMayWander(const std::string& name, std::string_view escape) {
    if (escape.empty()) {
        return name.find_first_of("_%") != std::string::npos;
    }
    return name.find_first_of(escape) != std::string::npos;
}

std::string ownerOf(const ColumnRow& row) {
    return row.catalog.text + '\0' + std::to_string(row.catalog.null) + row.schema.text + '\0' +
           std::to_string(row.schema.null);
}

} // namespace

std::optional<ColumnCatalog> ColumnCatalog::read(DatabaseSource& side,
                                                 const std::vector<std::string>& wanted,
                                                 std::size_t nameBuffer,
                                                 std::string_view patternEscape,
                                                 const std::function<void()>& poll) {
    poll();
    CatalogQuery query(side, CatalogFunction::Columns, nameBuffer);
    // A driver that refuses the owner's call is asked object by object, which retries each
    // call for every owner as it always has.
    if (!query.openEvery(patternEscape) || query.ownerRefused() || !query.bind()) {
        return std::nullopt;
    }

    ColumnCatalog catalog;
    for (const std::string& name : wanted) {
        catalog.objects_.try_emplace(name);
    }
    std::unordered_map<std::string, std::unordered_set<std::string>> namesByKey;
    std::unordered_map<std::string, int> runs; // of the wanted objects' rows
    std::string lastName;
    std::string lastOwner;
    bool first = true;
    for (int count = 1;; ++count) {
        const FetchResult fetched = query.fetch();
        if (fetched == FetchResult::End) {
            break;
        }
        if (fetched == FetchResult::Error) {
            return std::nullopt;
        }
        if (count % kRowsPerPoll == 0) {
            poll();
        }
        ColumnRow row = query.columnRow();
        // Names that only a collation could tell apart make every object's own call its own.
        if (row.table.null || hasNonAscii(row.table.text)) {
            return std::nullopt;
        }
        // A name longer than the buffer cannot be one of the wanted names, which fit theirs.
        if (row.table.cut) {
            continue;
        }
        std::string owner = ownerOf(row);
        const bool sameObject = !first && row.table.text == lastName && owner == lastOwner;
        first = false;
        if (!sameObject) {
            namesByKey[looseKey(row.table.text)].insert(row.table.text);
            lastName = row.table.text;
            lastOwner = std::move(owner);
        }
        auto found = catalog.objects_.find(lastName);
        if (found == catalog.objects_.end()) {
            continue;
        }
        if (!sameObject && ++runs[lastName] > 1) {
            // The object's rows came under two owners or apart: its own call would not give
            // them in this order, or not all of them.
            found->second.ambiguous = true;
        }
        row.catalog = {};
        row.schema = {};
        row.table = {};
        found->second.rows.push_back(std::move(row));
    }

    for (auto it = catalog.objects_.begin(); it != catalog.objects_.end();) {
        if (runs.count(it->first) == 0) {
            it = catalog.objects_.erase(it); // not returned: its own call will tell
            continue;
        }
        if (patternMayWander(it->first, patternEscape)) {
            it->second.ambiguous = true;
        }
        ++it;
    }
    for (const auto& [key, names] : namesByKey) {
        if (names.size() > 1) {
            catalog.looseClashes_.insert(key);
        }
    }
    return catalog;
}

const std::vector<ColumnRow>* ColumnCatalog::rows(const std::string& object) const {
    auto found = objects_.find(object);
    if (found == objects_.end() || found->second.ambiguous ||
        looseClashes_.count(looseKey(object)) > 0) {
        return nullptr;
    }
    return &found->second.rows;
}

} // namespace zentab
