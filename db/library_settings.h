#pragma once
// Settings of the libraries that ODBC drivers load, made once at the start of a program, before
// any side is opened. Main thread, while no other thread uses a database.

namespace zentab {

// Sets the SQLite library up for how this program uses it, when the library is installed and
// not yet in use (it refuses settings then, and nothing changes); a driver loaded later shares
// the library and finds the settings made when it first opens a database.
//
// - Memory statistics off: the library keeps them under one lock of the whole process, taken
//   for every allocation it makes, about a tenth of the time of reading a table row by row and
//   the lock two threads reading SQLite tables at once would fight over. No SQLite ODBC driver
//   reads them.
// - Multi-thread mode: no lock around each call on a connection or statement. A connection is
//   then never to be used by two threads at once, which the run keeps to: a side is used by one
//   thread at a time, and a SQLite side's statement is never cancelled from another thread.
//
// True when both were made.
bool setUpSqliteLibrary();

// Whether setUpSqliteLibrary put the library in multi-thread mode in this process, so that two
// threads each reading its own SQLite connection do not wait for each other. Any thread.
bool sqliteLibraryMultiThread();

} // namespace zentab
