#pragma once
// Reads the rows of one on-line side on a thread of its own, a few batches ahead of the merge,
// so that both sides' drivers and the comparison work at the same time. The merge holds at most
// a few batches a side: memory does not grow with the table. Created, read and destroyed by the
// worker thread of the run; its reading thread touches only what it was given to read.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compare/data/row_merge.h"
#include "db/row_reader.h"

namespace zentab {

class ReadAhead final : public RowSource {
public:
    struct Hooks {
        // Called on the worker every tenth of a second while it waits for rows; may throw to
        // stop the run.
        std::function<void()> whileWaiting;
        // Called on the worker when the reading thread does not end soon after being told to:
        // asks the driver to give up the call in progress.
        std::function<void()> cancel;
    };

    // What the reading thread calls for each row: a RowSource's next().
    using Read = std::function<FetchResult(std::string& row)>;

    // False when ZENTAB_SERIAL_ODBC=1 asks for every database call to be made on the worker,
    // in an order that is the same from run to run (the ODBC fault sweep numbers the calls).
    static bool wanted();

    // Starts reading at once; what `read` reads outlives this object.
    ReadAhead(Read read, Hooks hooks);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The source's rows in order, then its End or Error (again at every later call).
    FetchResult next(std::string& row) override;

    // Tells the reading thread to end after the row in hand and waits for it. Afterwards the
    // source may be used (or closed) by the caller again.
    void stop();

private:
    // Rows of the source one after another; `ends[i]` is where row i ends in `text`.
    struct Batch {
        std::string text;
        std::vector<std::size_t> ends;
        FetchResult last = FetchResult::Row; // End or Error: no batch follows this one
    };
    static constexpr std::size_t kBatches = 4;

    void readRows();
    bool fill(Batch& batch, std::string& row);

    Read read_;
    Hooks hooks_;
    std::array<Batch, kBatches> batches_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;            // batches handed over and not yet given back
    std::atomic<bool> stopping_{false}; // set under the lock; read by the reader at every row
    bool finished_ = false;             // the reading thread is done with the source

    // The worker's side: the batch being served and the next row of it.
    std::size_t head_ = 0;
    std::size_t served_ = 0;
    bool holding_ = false;
    FetchResult ended_ = FetchResult::Row;

    std::thread reader_;
};

// The rows of a statement an on-line side has executed: read by a RowReader, and on a thread of
// their own (a ReadAhead) unless the side must not be read beside `other`, the side read at the
// same time if any. Both the side and the statement outlive it.
class StatementReading final : public RowSource {
public:
    StatementReading(DatabaseSource& side, OdbcStatement& statement,
                     std::function<void()> whileWaiting, const DatabaseSource* other);
    StatementReading(const StatementReading&) = delete;
    StatementReading& operator=(const StatementReading&) = delete;

    // On Error the driver's message is the side's lastError.
    FetchResult next(std::string& row) override {
        return ahead_ ? ahead_->next(row) : reader_.next(row);
    }
    // Ends the reading thread: the side (its lastError above all) is the worker's again, and
    // the statement may be freed.
    void stop();

private:
    RowReader reader_;
    std::unique_ptr<ReadAhead> ahead_; // reads through reader_
};

} // namespace zentab
