#include "db/value_text.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/diagnostics.h"
#include "db/row_text.h"
#include "db/sha256.h"

namespace zentab::odbc {

namespace {

// The value's first `shown` bytes are the last ones in the row; the rest is read in pieces
// through the same buffer and only its digest is kept, so that a value of any length is
// compared whole without being held.
bool appendLongValueDigest(SQLHSTMT statement, SQLUSMALLINT column, char* buffer, std::size_t shown,
                           std::string& row) {
    Sha256 digest;
    digest.update(std::string_view(row).substr(row.size() - shown));
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer,
                                        static_cast<SQLLEN>(kValueBufferSize), &indicator);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!odbcSucceeded(rc)) {
            return false;
        }
        std::size_t length = strnlen(buffer, kValueBufferSize - 1);
        if (rc == SQL_SUCCESS && indicator >= 0) {
            length = std::min(length, static_cast<std::size_t>(indicator));
        }
        digest.update(std::string_view(buffer, length));
        if (rc == SQL_SUCCESS) {
            break;
        }
    }
    row.push_back(kLongValueMark);
    row.append(digest.hexDigest());
    return true;
}

} // namespace

bool appendValueText(SQLHSTMT statement, SQLUSMALLINT column, char* buffer, std::string& row) {
    buffer[0] = '\0';
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer,
                                    static_cast<SQLLEN>(kValueBufferSize), &indicator);
    // NULL leaves the cleared first byte; a longer value arrives cut to 9999 bytes.
    if (odbcSucceeded(rc)) {
        const std::size_t length = strnlen(buffer, kValueBufferSize - 1);
        row.append(buffer, length);
        const bool cut = rc == SQL_SUCCESS_WITH_INFO &&
                         (indicator == SQL_NO_TOTAL ||
                          (indicator >= 0 && static_cast<std::size_t>(indicator) > length));
        return !cut || appendLongValueDigest(statement, column, buffer, length, row);
    }
    return rc == SQL_NO_DATA;
}

} // namespace zentab::odbc
