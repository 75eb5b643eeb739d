#pragma once
// One value of the fetched row as the text a row text holds: read through a buffer of
// kValueBufferSize bytes, NULL as empty, a longer value cut to the 9,999 bytes the report shows
// and followed by the mark and the digest of its whole text (db/row_text.h). Every row reader of
// db/ reads a value this way, so that all of them give the same row texts. Only db/ includes
// this header. The thread that owns the statement.

#include <sql.h>

#include <cstddef>
#include <string>

namespace zentab::odbc {

inline constexpr std::size_t kValueBufferSize = 10000;

// Appends the value of `column` to `row`, with `buffer` (kValueBufferSize bytes) as the
// driver's target. False when the driver failed; `row` then holds part of the value.
bool appendValueText(SQLHSTMT statement, SQLUSMALLINT column, char* buffer, std::string& row);

} // namespace zentab::odbc
