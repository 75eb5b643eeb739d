/*
 * Runs one ODBC catalog function on a side's connection and turns its rows into typed structs.
 * open or openEvery goes through openFor, which first calls the function qualified by the side's
 * owner and, if the driver refuses, keeps the refusal and calls again unqualified. bind ties the
 * Buffers columns that function returns, and fetch resets the buffers, fetches one row and copies
 * it into objectRow_, columnRow_ or statisticsRow_. The calls must come in the order open (or
 * openEvery), bind, then fetch until End or Error; readError reads the driver's message from the
 * same statement.
 */
#include "db/catalog.h"

#include <algorithm>
#include <vector>

#include "db/diagnostics.h"
#include "db/odbc_access.h"
#include "db/search_pattern.h"

namespace zentab {

// Checked at compile time so that the plain ints the header offers its callers cannot drift from
// the values ODBC returns.
static_assert(kNullableUnknown == SQL_NULLABLE_UNKNOWN);
static_assert(kParameterInput == SQL_PARAM_INPUT);
static_assert(kParameterInputOutput == SQL_PARAM_INPUT_OUTPUT);
static_assert(kResultColumn == SQL_RESULT_COL);
static_assert(kParameterOutput == SQL_PARAM_OUTPUT);
static_assert(kReturnValue == SQL_RETURN_VALUE);
static_assert(kTableStatistics == SQL_TABLE_STAT);

namespace {

// Type names are bound in 32 bytes and owner names in 256; a longer value comes back cut, and
// catalogName marks it so.
constexpr std::size_t kTypeNameBuffer = 32;
constexpr std::size_t kOwnerBuffer = 256;
// The object a row of every object's columns belongs to: longer than any name a database
// allows, so that rows are never grouped under a cut name.
constexpr std::size_t kObjectNameBuffer = 1024;

// The functions that take one object's name as an argument; Tables, Views and Procedures list
// objects and are given no name.
bool describesOneObject(CatalogFunction function) {
    return function == CatalogFunction::Columns || function == CatalogFunction::ProcedureColumns ||
           function == CatalogFunction::Statistics;
}

} // namespace

// Text is read up to the first NUL but never past size-1 bytes, so an unterminated buffer is not
// overrun. The indicator counts bytes without the terminator: with a 128-byte buffer, 127 fits and
// is not cut, while 128 leaves 127 bytes kept and cut set. SQL_NO_TOTAL is taken as cut, since the
// full length is unknown.
CatalogName odbc::catalogName(const std::vector<SQLCHAR>& buffer, SQLLEN indicator) {
    CatalogName name;
    name.null = indicator == SQL_NULL_DATA;
    if (!name.null) {
        const char* chars = reinterpret_cast<const char*>(buffer.data());
        name.text.assign(chars, strnlen(chars, buffer.size() - 1));
    }
    name.cut = indicator == SQL_NO_TOTAL ||
               (!name.null && indicator >= static_cast<SQLLEN>(buffer.size()));
    return name;
}

// The bound buffers of one result set. A NULL leaves a bound buffer as the previous row left it,
// so each fetch starts them clean.
struct CatalogQuery::Buffers {
    // The table buffer stays empty here; bind gives it kObjectNameBuffer bytes only for openEvery,
    // so clearing it in fetch otherwise does nothing.
    explicit Buffers(std::size_t nameBuffer)
        : name(nameBuffer, 0), secondName(nameBuffer, 0), typeName(kTypeNameBuffer, 0),
          catalog(kOwnerBuffer, 0), schema(kOwnerBuffer, 0) {}

    std::vector<SQLCHAR> name;
    std::vector<SQLCHAR> secondName; // COLUMN_NAME of a statistics row
    std::vector<SQLCHAR> typeName;
    std::vector<SQLCHAR> catalog; // the owner columns of an object row
    std::vector<SQLCHAR> schema;
    std::vector<SQLCHAR> table; // the object of a column row, for every object's columns
    SQLSMALLINT parameterKind = 0;
    SQLSMALLINT dataType = 0;
    SQLINTEGER columnSize = 0;
    SQLINTEGER bufferLength = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    SQLSMALLINT nonUnique = -1;
    SQLSMALLINT type = -1;
    SQLLEN nameIndicator = 0;
    SQLLEN secondNameIndicator = 0;
    SQLLEN typeNameIndicator = 0;
    // The owner indicators start as NULL, so an owner column that was never bound reads as NULL,
    // not as an empty name.
    SQLLEN catalogIndicator = SQL_NULL_DATA;
    SQLLEN schemaIndicator = SQL_NULL_DATA;
    SQLLEN tableIndicator = SQL_NULL_DATA;
    SQLLEN kindIndicator = 0;
    SQLLEN dataTypeIndicator = 0;
    SQLLEN sizeIndicator = 0;
    SQLLEN lengthIndicator = 0;
    SQLLEN nullableIndicator = 0;
    SQLLEN nonUniqueIndicator = 0;
    SQLLEN typeIndicator = 0;
};

namespace {

void clear(std::vector<SQLCHAR>& buffer) {
    std::fill(buffer.begin(), buffer.end(), SQLCHAR{0});
}

// NON_UNIQUE and TYPE are read through this so that a NULL can be told from a real 0.
std::optional<int> numberOf(SQLSMALLINT value, SQLLEN indicator) {
    return indicator == SQL_NULL_DATA ? std::nullopt : std::optional<int>(value);
}

} // namespace

// A name buffer is raised to at least 2 bytes, one character and its terminator, so catalogName
// always has size-1 bytes to read. buffers_ is built from nameBuffer_, which works because
// nameBuffer_ is declared before buffers_.
CatalogQuery::CatalogQuery(DatabaseSource& side, CatalogFunction function, std::size_t nameBuffer)
    : side_(side), function_(function), nameBuffer_(nameBuffer < 2 ? 2 : nameBuffer),
      buffers_(std::make_unique<Buffers>(nameBuffer_)) {}

CatalogQuery::~CatalogQuery() = default;

// A null catalog or schema is passed as a null pointer of length 0, which ODBC takes as no
// qualifier. Column and parameter names are passed as null, so every column or parameter of the
// object comes back; Tables and Views pass no table name and one quoted table type.
bool CatalogQuery::call(const std::string* catalog, const std::string* schema,
                        const std::string& object) {
    SQLHSTMT h = odbc::stmt(statement_);
    SQLCHAR* catalogText = catalog != nullptr ? odbc::text(*catalog) : nullptr;
    SQLCHAR* schemaText = schema != nullptr ? odbc::text(*schema) : nullptr;
    const SQLSMALLINT catalogLength = catalog != nullptr ? SQL_NTS : 0;
    const SQLSMALLINT schemaLength = schema != nullptr ? SQL_NTS : 0;
    SQLRETURN rc = SQL_ERROR;
    switch (function_) {
    case CatalogFunction::Tables:
    case CatalogFunction::Views:
        rc = SQLTables(h, catalogText, catalogLength, schemaText, schemaLength, nullptr, 0,
                       odbc::text(function_ == CatalogFunction::Tables ? "'TABLE'" : "'VIEW'"),
                       SQL_NTS);
        break;
    case CatalogFunction::Procedures:
        rc = SQLProcedures(h, catalogText, catalogLength, schemaText, schemaLength, nullptr, 0);
        break;
    case CatalogFunction::Columns:
        rc = SQLColumns(h, catalogText, catalogLength, schemaText, schemaLength, odbc::text(object),
                        SQL_NTS, nullptr, 0);
        break;
    case CatalogFunction::ProcedureColumns:
        rc = SQLProcedureColumns(h, catalogText, catalogLength, schemaText, schemaLength,
                                 odbc::text(object), SQL_NTS, nullptr, 0);
        break;
    case CatalogFunction::Statistics:
        rc = SQLStatistics(h, catalogText, catalogLength, schemaText, schemaLength,
                           odbc::text(object), SQL_NTS, SQL_INDEX_ALL, SQL_ENSURE);
        break;
    }
    return odbcSucceeded(rc);
}

// every_ is reset so that a query reused after openEvery binds no owner columns. The object is
// escaped only for Columns and ProcedureColumns; for the listing functions call does not use it.
bool CatalogQuery::open(const std::string& object, std::string_view patternEscape) {
    every_ = false;
    // SQLStatistics takes ordinary arguments; the others take the schema (and the object) as
    // search patterns, in which '_' and '%' of a name must not match other names.
    const bool patterns = function_ != CatalogFunction::Statistics;
    return openFor(patterns && describesOneObject(function_)
                       ? escapeSearchPattern(object, patternEscape)
                       : object,
                   patternEscape);
}

bool CatalogQuery::openEvery(std::string_view patternEscape) {
    // Only Columns supports this; any other function returns false without allocating a statement.
    // "%" is the pattern for every name.
    every_ = function_ == CatalogFunction::Columns;
    return every_ && openFor("%", patternEscape);
}

// The owner qualifier is tried only when there is an owner and the side listed its schemas or
// catalogs. The catalog argument is an ordinary argument in these functions, so it is passed
// unescaped; only the schema is escaped when it is a pattern.
bool CatalogQuery::openFor(const std::string& target, std::string_view patternEscape) {
    ownerRefused_ = false;
    refusal_.clear();
    if (!statement_.allocate(side_.connection())) {
        return false;
    }
    const bool patterns = function_ != CatalogFunction::Statistics;
    const std::string& owner = side_.s_DatabaseUser;
    if (!owner.empty() && (side_.schemasListed || side_.catalogsListed)) {
        const std::string schema = patterns ? escapeSearchPattern(owner, patternEscape) : owner;
        if (side_.b_IsCatalog ? call(&owner, nullptr, target) : call(nullptr, &schema, target)) {
            return true;
        }
        // A driver that refuses the qualifier still answers for every owner; the caller says
        // that the rows are not the owner's alone.
        side_.GetErrorText(&statement_, false);
        refusal_ = side_.lastError;
        ownerRefused_ = true;
    }
    return call(nullptr, nullptr, target);
}

bool CatalogQuery::bind() {
    SQLHSTMT h = odbc::stmt(statement_);
    Buffers& b = *buffers_;
    // Character columns are bound with their full size, so the driver cuts and terminates long
    // names itself; the numbers are fixed-size C types, so their length argument is 0.
    auto text = [h](SQLUSMALLINT column, std::vector<SQLCHAR>& buffer, SQLLEN& indicator) {
        return odbcSucceeded(SQLBindCol(h, column, SQL_C_CHAR, buffer.data(),
                                        static_cast<SQLLEN>(buffer.size()), &indicator));
    };
    auto number = [h](SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value, SQLLEN& indicator) {
        return odbcSucceeded(SQLBindCol(h, column, type, value, 0, &indicator));
    };
    switch (function_) {
    case CatalogFunction::Tables:
    case CatalogFunction::Views:
    case CatalogFunction::Procedures:
        // The owners only tell the user what the list spans: a driver that will not bind them
        // still lists the objects, whose owners then read as NULL.
        if (!text(1, b.catalog, b.catalogIndicator)) {
            b.catalogIndicator = SQL_NULL_DATA;
        }
        if (!text(2, b.schema, b.schemaIndicator)) {
            b.schemaIndicator = SQL_NULL_DATA;
        }
        return text(3, b.name, b.nameIndicator);
    case CatalogFunction::Columns:
    case CatalogFunction::ProcedureColumns: {
        // SQLProcedureColumns puts the parameter's kind fifth, and the rest one place further.
        const bool parameters = function_ == CatalogFunction::ProcedureColumns;
        const SQLUSMALLINT shift = parameters ? 1 : 0;
        // Here the owner and object columns are required: if one cannot be bound, bind fails,
        // because rows could not be grouped by object without them.
        if (every_) {
            b.table.assign(kObjectNameBuffer, 0);
            if (!text(1, b.catalog, b.catalogIndicator) || !text(2, b.schema, b.schemaIndicator) ||
                !text(3, b.table, b.tableIndicator)) {
                return false;
            }
        }
        // For SQLColumns this binds DATA_TYPE 5, TYPE_NAME 6, COLUMN_SIZE 7, BUFFER_LENGTH 8 and
        // NULLABLE 11; for SQLProcedureColumns the shift makes them 6, 7, 8, 9 and 12.
        return text(4, b.name, b.nameIndicator) &&
               (!parameters || number(5, SQL_C_SSHORT, &b.parameterKind, b.kindIndicator)) &&
               number(5 + shift, SQL_C_SSHORT, &b.dataType, b.dataTypeIndicator) &&
               text(6 + shift, b.typeName, b.typeNameIndicator) &&
               number(7 + shift, SQL_C_SLONG, &b.columnSize, b.sizeIndicator) &&
               number(8 + shift, SQL_C_SLONG, &b.bufferLength, b.lengthIndicator) &&
               number(11 + shift, SQL_C_SSHORT, &b.nullable, b.nullableIndicator);
    }
    case CatalogFunction::Statistics:
        // NON_UNIQUE 4, INDEX_NAME 6, TYPE 7 and COLUMN_NAME 9; INDEX_QUALIFIER and
        // ORDINAL_POSITION are not bound.
        return number(4, SQL_C_SSHORT, &b.nonUnique, b.nonUniqueIndicator) &&
               text(6, b.name, b.nameIndicator) &&
               number(7, SQL_C_SSHORT, &b.type, b.typeIndicator) &&
               text(9, b.secondName, b.secondNameIndicator);
    }
    // Reached only for a value outside the listed functions, which then binds nothing.
    return false;
}

FetchResult CatalogQuery::fetch() {
    Buffers& b = *buffers_;
    clear(b.name);
    clear(b.secondName);
    clear(b.typeName);
    clear(b.catalog);
    clear(b.schema);
    clear(b.table);
    b.parameterKind = 0;
    b.dataType = 0;
    b.columnSize = 0;
    b.bufferLength = 0;
    // Numbers go back to the defaults that ColumnRow and StatisticsRow state, so a NULL number
    // shows as that default, not as the previous row's value.
    b.nullable = SQL_NULLABLE_UNKNOWN;
    b.nonUnique = -1;
    b.type = -1;
    b.nameIndicator = 0;
    b.secondNameIndicator = 0;
    b.typeNameIndicator = 0;
    b.kindIndicator = b.dataTypeIndicator = b.sizeIndicator = b.lengthIndicator = 0;
    b.nullableIndicator = b.nonUniqueIndicator = b.typeIndicator = 0;

    const SQLRETURN rc = SQLFetch(odbc::stmt(statement_));
    // The end of the rows is told apart from a failed fetch, which the caller must not take for
    // the end.
    if (rc == SQL_NO_DATA) {
        return FetchResult::End;
    }
    if (!odbcSucceeded(rc)) {
        return FetchResult::Error;
    }
    switch (function_) {
    case CatalogFunction::Tables:
    case CatalogFunction::Views:
    case CatalogFunction::Procedures:
        // Only the row of this query's function is rewritten; the other two keep what they held.
        objectRow_.name = odbc::catalogName(b.name, b.nameIndicator);
        objectRow_.catalog = odbc::catalogName(b.catalog, b.catalogIndicator);
        objectRow_.schema = odbc::catalogName(b.schema, b.schemaIndicator);
        break;
    case CatalogFunction::Columns:
    case CatalogFunction::ProcedureColumns:
        columnRow_.name = odbc::catalogName(b.name, b.nameIndicator);
        // For SQLColumns column 5 is bound to dataType, not to parameterKind, so parameterKind
        // stays 0.
        columnRow_.parameterKind = b.parameterKind;
        columnRow_.dataType = b.dataType;
        columnRow_.typeName = odbc::catalogName(b.typeName, b.typeNameIndicator);
        columnRow_.columnSize = b.columnSize;
        columnRow_.bufferLength = b.bufferLength;
        columnRow_.nullable = b.nullable;
        // Without every_, the owner and table fields of columnRow_ are never written and keep
        // their defaults.
        if (every_) {
            columnRow_.catalog = odbc::catalogName(b.catalog, b.catalogIndicator);
            columnRow_.schema = odbc::catalogName(b.schema, b.schemaIndicator);
            columnRow_.table = odbc::catalogName(b.table, b.tableIndicator);
        }
        break;
    case CatalogFunction::Statistics:
        statisticsRow_.nonUnique = numberOf(b.nonUnique, b.nonUniqueIndicator);
        statisticsRow_.indexName = odbc::catalogName(b.name, b.nameIndicator);
        statisticsRow_.type = numberOf(b.type, b.typeIndicator);
        statisticsRow_.columnName = odbc::catalogName(b.secondName, b.secondNameIndicator);
        break;
    }
    return FetchResult::Row;
}

bool CatalogQuery::readError(bool show) {
    // With no statement allocated, only the environment's and connection's diagnostics are read,
    // as after a failed allocate in openFor.
    return side_.GetErrorText(statement_ ? &statement_ : nullptr, show);
}

} // namespace zentab
