#include "db/row_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/odbc_access.h"
#include "db/value_text.h"

namespace zentab {

using odbc::stmt;

namespace {

// Bytes bound for a value, its terminator included: enough for the text of any number or date,
// and at most what most values of a long text column need; a longer value is read again with
// SQLGetData.
constexpr std::size_t kMinBoundWidth = 64;
constexpr std::size_t kMaxBoundWidth = 1024;
// A row array's buffers stay within this, whatever the width of a row.
constexpr std::size_t kArrayBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxArrayRows = 1000;

std::size_t boundWidth(SQLLEN displaySize) {
    if (displaySize <= 0 || static_cast<std::size_t>(displaySize) >= kMaxBoundWidth) {
        return kMaxBoundWidth;
    }
    return std::max(kMinBoundWidth, static_cast<std::size_t>(displaySize) + 1);
}

} // namespace

struct RowReader::Buffers {
    int columns = 0;
    std::size_t rows = 1; // rows per fetch
    std::vector<std::size_t> width;
    std::vector<std::size_t> offset; // where each column's array starts in `data`
    std::vector<char> data;
    std::vector<SQLLEN> indicators; // column by column, a row array each
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;
    std::size_t next = 0;              // the row of the array to hand out next
    std::size_t positioned = SIZE_MAX; // the row SQLSetPos last made current
    std::vector<char> value;           // for a value longer than its bound buffer
};

RowReader::RowReader(DatabaseSource& side, OdbcStatement& statement)
    : side_(side), statement_(statement), way_(side.rowReading) {}

RowReader::~RowReader() {
    // The driver must not keep pointers into buffers that are going away.
    if (buffers_ && statement_) {
        SQLHSTMT handle = stmt(statement_);
        SQLFreeStmt(handle, SQL_UNBIND);
        if (buffers_->rows > 1) {
            SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
            SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        }
    }
}

RowReading RowReader::prepare() {
    if (way_ == RowReading::PerValue) {
        return way_;
    }
    SQLHSTMT handle = stmt(statement_);
    SQLSMALLINT count = 0;
    if (!DatabaseSource::CheckReturn(SQLNumResultCols(handle, &count), "SQLNumResultCols") ||
        count <= 0) {
        // FetchRowText asks again and reports what the driver says.
        return RowReading::PerValue;
    }
    auto buffers = std::make_unique<Buffers>();
    buffers->columns = count;
    std::size_t rowBytes = 0;
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLLEN displaySize = 0;
        if (!DatabaseSource::CheckReturn(SQLColAttribute(handle, column, SQL_DESC_DISPLAY_SIZE,
                                                         nullptr, 0, nullptr, &displaySize),
                                         "SQLColAttribute")) {
            displaySize = 0;
        }
        buffers->width.push_back(boundWidth(displaySize));
        rowBytes += buffers->width.back();
    }

    if (way_ == RowReading::RowArrays) {
        std::size_t rows = std::clamp(kArrayBytes / rowBytes, std::size_t{1}, kMaxArrayRows);
        SQLRETURN rc = SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0);
        if (rc == SQL_SUCCESS_WITH_INFO) {
            // The driver took another size: read back which.
            SQLULEN taken = 0;
            rows = DatabaseSource::CheckReturn(
                       SQLGetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, &taken, 0, nullptr),
                       "SQLGetStmtAttr")
                       ? std::clamp<std::size_t>(taken, 1, kMaxArrayRows)
                       : 1;
        } else if (rc != SQL_SUCCESS) {
            rows = 1;
        }
        buffers->status.resize(rows);
        if (rows > 1 &&
            (!DatabaseSource::CheckReturn(
                 SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, &buffers->fetched, 0),
                 "SQLSetStmtAttr") ||
             !DatabaseSource::CheckReturn(
                 SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, buffers->status.data(), 0),
                 "SQLSetStmtAttr"))) {
            rows = 1;
        }
        if (rows == 1) {
            // One row per fetch after all: the statement must fetch one row, into no counters.
            SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
            SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
            if (!DatabaseSource::CheckReturn(SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE,
                                                            reinterpret_cast<SQLPOINTER>(1), 0),
                                             "SQLSetStmtAttr")) {
                return RowReading::PerValue;
            }
        }
        buffers->rows = rows;
    }

    std::size_t total = 0;
    for (std::size_t width : buffers->width) {
        buffers->offset.push_back(total);
        total += width * buffers->rows;
    }
    buffers->data.assign(total, '\0');
    buffers->indicators.assign(static_cast<std::size_t>(count) * buffers->rows, 0);
    buffers_ = std::move(buffers);
    Buffers& b = *buffers_;
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        const std::size_t c = column - 1U;
        if (!DatabaseSource::CheckReturn(
                SQLBindCol(handle, column, SQL_C_CHAR, b.data.data() + b.offset[c],
                           static_cast<SQLLEN>(b.width[c]), &b.indicators[c * b.rows]),
                "SQLBindCol")) {
            // A value per call after all; the destructor leaves no binding behind.
            SQLFreeStmt(handle, SQL_UNBIND);
            if (b.rows > 1) {
                SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
                SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
                if (!DatabaseSource::CheckReturn(SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE,
                                                                reinterpret_cast<SQLPOINTER>(1), 0),
                                                 "SQLSetStmtAttr")) {
                    buffers_.reset();
                    return RowReading::PerValue;
                }
            }
            buffers_.reset();
            return RowReading::PerValue;
        }
    }
    b.value.assign(odbc::kValueBufferSize, '\0');
    return b.rows > 1 ? RowReading::RowArrays : RowReading::BoundColumns;
}

void RowReader::cancel() {
    if (statement_ && side_.cancelsFromAnotherThread()) {
        SQLCancel(stmt(statement_));
    }
}

FetchResult RowReader::fail() {
    side_.GetErrorText(&statement_, false);
    ended_ = true;
    return FetchResult::Error;
}

FetchResult RowReader::fetchRows() {
    Buffers& b = *buffers_;
    b.fetched = 0;
    b.next = 0;
    b.positioned = SIZE_MAX;
    const SQLRETURN rc = SQLFetch(stmt(statement_));
    if (rc == SQL_NO_DATA) {
        ended_ = true;
        return FetchResult::End;
    }
    // A row with a warning is still a row (a value too long for its buffer says so); anything
    // else must not pass for the end of the rows.
    if (!DatabaseSource::CheckReturn(rc, "SQLFetch")) {
        return fail();
    }
    if (b.rows == 1) {
        b.fetched = 1;
    }
    if (b.fetched == 0 || b.fetched > b.rows) {
        ended_ = true;
        return FetchResult::End;
    }
    return FetchResult::Row;
}

FetchResult RowReader::next(std::string& row) {
    row.clear();
    if (!statement_ || ended_) {
        return FetchResult::End;
    }
    if (!prepared_) {
        prepared_ = true;
        way_ = prepare();
    }
    if (!buffers_) {
        return side_.FetchRowText(statement_, row);
    }
    Buffers& b = *buffers_;
    std::size_t index = 0;
    for (;;) {
        if (b.next >= b.fetched) {
            const FetchResult fetched = fetchRows();
            if (fetched != FetchResult::Row) {
                return fetched;
            }
        }
        index = b.next++;
        if (b.rows == 1) {
            break;
        }
        const SQLUSMALLINT status = b.status[index];
        if (status == SQL_ROW_ERROR) {
            return fail();
        }
        if (status != SQL_ROW_NOROW) {
            break;
        }
    }

    SQLHSTMT handle = stmt(statement_);
    for (int column = 0; column < b.columns; ++column) {
        if (column > 0) {
            row.append(" \t ");
        }
        const std::size_t c = static_cast<std::size_t>(column);
        const SQLLEN indicator = b.indicators[c * b.rows + index];
        if (indicator == SQL_NULL_DATA) {
            continue;
        }
        const std::size_t width = b.width[c];
        if (indicator >= 0 && static_cast<std::size_t>(indicator) < width) {
            const char* value = b.data.data() + b.offset[c] + index * width;
            row.append(value, strnlen(value, width - 1));
            continue;
        }
        // Longer than its buffer (or of a length the driver cannot tell): read whole, as
        // FetchRowText reads every value.
        if (b.rows > 1 && b.positioned != index) {
            if (!DatabaseSource::CheckReturn(SQLSetPos(handle,
                                                       static_cast<SQLSETPOSIROW>(index + 1),
                                                       SQL_POSITION, SQL_LOCK_NO_CHANGE),
                                             "SQLSetPos")) {
                row.clear();
                return fail();
            }
            b.positioned = index;
        }
        if (!odbc::appendValueText(handle, static_cast<SQLUSMALLINT>(column + 1), b.value.data(),
                                   row)) {
            row.clear();
            return fail();
        }
    }
    return FetchResult::Row;
}

} // namespace zentab
