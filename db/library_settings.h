#pragma once
// Settings of the libraries that ODBC drivers load, made once at the start of a program, before
// any side is opened. Main thread, while no other thread uses a database.

namespace zentab {

// The SQLite library keeps statistics of its memory use under one lock of the whole process,
// taken for every allocation it makes: about a tenth of the time of reading a SQLite table row
// by row, and the lock two threads reading SQLite tables at once fight over. No SQLite ODBC
// driver reads those statistics. When the library is installed, this loads it and switches them
// off; a driver loaded later shares the library and finds them off when it first opens a
// database. True when they were switched off; false when there is no such library, or it was
// already in use (the setting is refused then, and nothing changes).
bool switchOffSqliteMemoryStatistics();

} // namespace zentab
