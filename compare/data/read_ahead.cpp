#include "compare/data/read_ahead.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <utility>

namespace zentab {

namespace {

// A batch is handed over when it holds this many rows or bytes, whichever comes first: few
// hand-overs, and little held whatever the width of a row.
constexpr std::size_t kBatchRows = 256;
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
constexpr auto kWaitStep = std::chrono::milliseconds(100);
// How long a stopped reader may take to finish its call before the driver is asked to cancel it.
constexpr auto kCancelAfter = std::chrono::milliseconds(200);

} // namespace

bool ReadAhead::wanted() {
    static const bool serial = [] {
        const char* value = std::getenv("ZENTAB_SERIAL_ODBC");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return !serial;
}

ReadAhead::ReadAhead(Read read, Hooks hooks) : read_(std::move(read)), hooks_(std::move(hooks)) {
    reader_ = std::thread([this] { readRows(); });
}

ReadAhead::~ReadAhead() {
    stop();
}

// Reading thread: fills one free batch after another until the source ends or the worker says
// stop.
void ReadAhead::readRows() {
    std::string row;
    std::size_t tail = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || filled_ < kBatches; });
            if (stopping_) {
                break;
            }
        }
        // The batch is ours until it is handed over: the worker reads only handed-over batches.
        Batch& batch = batches_[tail];
        const bool more = fill(batch, row);
        {
            std::lock_guard lock(mutex_);
            ++filled_;
        }
        changed_.notify_all();
        if (!more) {
            break;
        }
        tail = (tail + 1) % kBatches;
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

bool ReadAhead::fill(Batch& batch, std::string& row) {
    batch.text.clear();
    batch.ends.clear();
    batch.last = FetchResult::Row;
    while (batch.ends.size() < kBatchRows && batch.text.size() < kBatchBytes) {
        FetchResult result;
        try {
            result = read_(row);
        } catch (const std::exception&) {
            // Out of memory, most likely: the rows not read are unknown, as after a failed fetch.
            result = FetchResult::Error;
        }
        if (result != FetchResult::Row) {
            batch.last = result;
            return false;
        }
        batch.text.append(row);
        batch.ends.push_back(batch.text.size());
        if (stopping_) {
            return false;
        }
    }
    return true;
}

FetchResult ReadAhead::next(std::string& row) {
    row.clear();
    for (;;) {
        if (ended_ != FetchResult::Row) {
            return ended_;
        }
        if (holding_) {
            Batch& batch = batches_[head_];
            if (served_ < batch.ends.size()) {
                const std::size_t begin = served_ == 0 ? 0 : batch.ends[served_ - 1];
                row.assign(batch.text, begin, batch.ends[served_] - begin);
                ++served_;
                return FetchResult::Row;
            }
            if (batch.last != FetchResult::Row) {
                ended_ = batch.last;
                continue;
            }
            holding_ = false;
            head_ = (head_ + 1) % kBatches;
            {
                std::lock_guard lock(mutex_);
                --filled_;
            }
            changed_.notify_all();
        }
        std::unique_lock lock(mutex_);
        while (filled_ == 0) {
            if (finished_ || stopping_) {
                // Stopped before the source ended: nothing more will come.
                ended_ = FetchResult::End;
                return ended_;
            }
            if (!changed_.wait_for(lock, kWaitStep, [this] { return filled_ > 0 || finished_; }) &&
                hooks_.whileWaiting) {
                lock.unlock();
                hooks_.whileWaiting();
                lock.lock();
            }
        }
        holding_ = true;
        served_ = 0;
    }
}

void ReadAhead::stop() {
    if (!reader_.joinable()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, kCancelAfter, [this] { return finished_; }) && hooks_.cancel) {
            lock.unlock();
            hooks_.cancel();
        }
    }
    reader_.join();
}

StatementReading::StatementReading(DatabaseSource& side, OdbcStatement& statement,
                                   std::function<void()> whileWaiting, const DatabaseSource* other)
    : reader_(side, statement) {
    if (ReadAhead::wanted() && side.readsAheadBeside(other)) {
        ahead_ = std::make_unique<ReadAhead>(
            [this](std::string& row) { return reader_.next(row); },
            ReadAhead::Hooks{std::move(whileWaiting), [this] { reader_.cancel(); }});
    }
}

void StatementReading::stop() {
    if (ahead_) {
        ahead_->stop();
    }
}

} // namespace zentab
