#pragma once
// The rows of one executed statement as row texts, byte for byte what
// DatabaseSource::FetchRowText gives, read with as few driver calls as the side's driver handles
// correctly: its columns bound to buffers sized from their description, a whole array of rows
// per fetch where the driver can read a value back from any row of the array, and a value per
// call otherwise. A value too long for its bound buffer is read again the way FetchRowText reads
// it. Used by one thread at a time (not necessarily the one that executed the statement).

#include <memory>
#include <string>

#include "db/database_source.h"

namespace zentab {

class RowReader {
public:
    // `statement` has been executed by `side` and not yet fetched from; both outlive the reader.
    RowReader(DatabaseSource& side, OdbcStatement& statement);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // As DatabaseSource::FetchRowText: `row` is cleared first and keeps its capacity; on Error
    // the side's lastError holds the driver's message.
    FetchResult next(std::string& row);

    // Asks the driver to give up the call in progress on the statement (a fetch on another
    // thread), where the side's driver allows that; otherwise the fetch runs to its end. Any
    // thread.
    void cancel();

    // How the rows are read, once the first row has been asked for.
    RowReading way() const { return way_; }

private:
    struct Buffers;

    RowReading prepare();
    FetchResult fetchRows();
    FetchResult fail();

    DatabaseSource& side_;
    OdbcStatement& statement_;
    RowReading way_;
    bool prepared_ = false;
    bool ended_ = false;
    std::unique_ptr<Buffers> buffers_;
};

} // namespace zentab
