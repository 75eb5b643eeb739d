/*
 * Compares the result sets of two SQL statements, one run on each side of the session, and writes
 * their differences to the report. compareStatements clears any skip request and runs a
 * StatementComparison. That comparison executes statement 1, takes the header columns from
 * Database 1's description, then executes statement 2 and takes the field kinds from both
 * descriptions. Rows pass from StatementRows, through a StatementReading once reading starts, and
 * through SortedRows when rows are sorted, into RowMerge::walk, which calls back differs and
 * writeHeader. checkStatements refuses a blank statement and names the side it belongs to.
 */
#include "compare/data/statement_compare.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "compare/data/read_ahead.h"
#include "compare/data/row_merge.h"
#include "compare/data/row_sorter.h"
#include "compare/structure/column_types.h"
#include "db/database_source.h"
#include "engine/session.h"

namespace zentab {

namespace {

// Given to the merge as the line it writes for a skipped statement.
const char* const kSkipped = "\r\nStatement Skipped ...";
// A snapshot holds what was read from a database, not the database: its side has no driver
// that could give a message of its own.
const char* const kSnapshotCannotExecute =
    "A snapshot file cannot execute statements: choose an on-line database for this side.";

// The rows of one executed statement. Closing it releases the driver's cursor.
class StatementRows final : public RowSource {
public:
    explicit StatementRows(DatabaseSource& side) : side_(side) {}

    // On a snapshot side the driver is never called; otherwise the side executes text into
    // statement_ and fills error when it fails.
    bool execute(const std::string& text, std::string& error) {
        if (side_.b_IsSnapshot) {
            error = kSnapshotCannotExecute;
            return false;
        }
        return side_.ExecuteStatement(text, statement_, error);
    }
    void describe(std::vector<ResultColumn>& columns) {
        side_.DescribeResultColumns(statement_, columns);
    }
    // Once both statements are executed: the rows are read from then on as a StatementReading;
    // `other` is the side read at the same time.
    void startReading(std::function<void()> whileWaiting, const DatabaseSource& other) {
        // When statement_ tests false no reading is made, so next() keeps asking the side
        // directly.
        if (statement_) {
            reading_ = std::make_unique<StatementReading>(side_, statement_,
                                                          std::move(whileWaiting), &other);
        }
    }
    void stopReading() {
        if (reading_) {
            reading_->stop();
        }
    }
    FetchResult next(std::string& row) override {
        // Before startReading, or without a reading, each row comes from the side's FetchRowText
        // on the calling thread.
        return reading_ ? reading_->next(row) : side_.FetchRowText(statement_, row);
    }
    // The reading thread fetches from statement_, so it must end before FreeStatement; the reading
    // itself is destroyed only after the free, in the order the field's comment sets.
    void close() {
        stopReading();
        side_.FreeStatement(statement_);
        reading_.reset();
    }

private:
    DatabaseSource& side_;
    OdbcStatement statement_;
    std::unique_ptr<StatementReading> reading_; // of statement_, which is freed first
};

// A field is ordered by value only where both results have a numeric column at its place.
std::vector<ValueKind> resultFieldKinds(const std::vector<ResultColumn>& columns1,
                                        const std::vector<ResultColumn>& columns2) {
    // Only as many kinds as the shorter description has columns: 3 columns against 5 gives 3
    // kinds, each from bothSides of the two columns' SQL types.
    std::vector<ValueKind> kinds;
    for (std::size_t i = 0; i < columns1.size() && i < columns2.size(); ++i) {
        kinds.push_back(bothSides(valueKindOfSqlType(columns1[i].dataType),
                                  valueKindOfSqlType(columns2[i].dataType)));
    }
    return kinds;
}

class StatementComparison : private MergeEvents {
public:
    StatementComparison(Session& session, const std::string& statement1,
                        const std::string& statement2)
        : s_(session), statement1_(statement1), statement2_(statement2), side1_(*session.side1),
          side2_(*session.side2) {}

    void run() {
        ReportWriter& w = s_.writer;
        StatementRows rows1(side1_);
        StatementRows rows2(side2_);
        std::string error;
        // A failed statement 1 ends the comparison before statement 2 is executed; its error block
        // ends with a checkpoint.
        if (!rows1.execute(statement1_, error)) {
            reportError(side1_, true, error, true);
            return;
        }
        // The result has no name; its columns are those Database 1 returns.
        std::vector<ResultColumn> described;
        rows1.describe(described);
        columns_.reserve(described.size());
        for (const ResultColumn& column : described) {
            // The described size is held to 0..kMaxDisplayWidth before the cast to int, so a
            // negative size shows as 0 and any size above the limit shows as kMaxDisplayWidth.
            columns_.push_back({column.name, static_cast<int>(std::clamp<long long>(
                                                 column.size, 0, kMaxDisplayWidth))});
        }
        // Database 2's description feeds only the field kinds; its names and sizes never reach the
        // header.
        if (!rows2.execute(statement2_, error)) {
            reportError(side2_, false, error, false);
            return;
        }
        std::vector<ResultColumn> described2;
        rows2.describe(described2);

        MergeOptions options;
        options.asCsv = s_.settings.b_DataAsCSV;
        options.skippedLine = kSkipped;
        // Order options come from the settings and from the maxOrderByColumns of each side.
        RowMerge merge(s_,
                       RowCompareOptions::from(s_.settings, side1_.maxOrderByColumns,
                                               side2_.maxOrderByColumns),
                       options);
        merge.setFields(resultFieldKinds(described, described2));
        // Called while the worker waits for rows or sorting; per the hook's contract it may throw
        // to stop the run.
        const auto whileWaiting = [this] { s_.pauseStopCheck(); };
        // Reading starts only after both statements have executed; each side is told which side is
        // read beside it, and that side decides whether a reading thread is used.
        rows1.startReading(whileWaiting, side2_);
        rows2.startReading(whileWaiting, side1_);
        // Sorted, the two results compare as sets of rows, whatever order each statement
        // gives them in.
        RowSource* one = &rows1;
        RowSource* two = &rows2;
        std::unique_ptr<SortedRows> sorted1;
        std::unique_ptr<SortedRows> sorted2;
        // Both sides are sorted before the walk, and the walk then reads the sorted sources
        // instead of the raw rows.
        if (s_.settings.b_SortRows) {
            sorted1 = std::make_unique<SortedRows>(rows1, sortSetup(merge));
            sorted2 = std::make_unique<SortedRows>(rows2, sortSetup(merge));
            // A false result means the error block is already written, so nothing more is
            // reported.
            const bool sorted = sortSides(*sorted1, *sorted2, rows1, rows2);
            if (!sorted) {
                return;
            }
            one = sorted1.get();
            two = sorted2.get();
        }
        // walk reads both sources until they end or one fails, calling differs and writeHeader on
        // this object.
        const MergeEnd end = merge.walk(*one, two, *this);
        // Both statements are closed before any report, so the failed side's lastError is read
        // only after its reading thread has ended.
        rows1.close();
        rows2.close();
        if (end == MergeEnd::Failed) {
            DatabaseSource& failed = merge.failedSide1() ? side1_ : side2_;
            const SortedRows* sorted = merge.failedSide1() ? sorted1.get() : sorted2.get();
            // A sorter's own failure text, when it has one, is preferred; without sorting the
            // pointer is null and the side's lastError is used.
            reportError(failed, merge.failedSide1(),
                        sorted != nullptr && !sorted->failure().empty() ? sorted->failure()
                                                                        : failed.lastError,
                        true);
            return;
        }
        // The no-difference line appears only when the walk reached Done, nothing differed and the
        // setting asks for it.
        if (!merge.differenceFound() && end == MergeEnd::Done && s_.settings.b_NoDiffData) {
            w.append("\r\n\r\n\r\nNo data differences were found. ", ReportColour::Error, false,
                     true);
        }
    }

private:
    // Both sorters get the merge's compare options, so rows are sorted in the order the merge
    // compares them; keepGoing answers pause and stop, then returns false once a skip is asked.
    SortSetup sortSetup(const RowMerge& merge) {
        SortSetup setup;
        setup.order = merge.compareOptions();
        setup.memoryBudget = s_.sortMemoryBudget;
        setup.keepGoing = [this] {
            s_.pauseStopCheck();
            return !s_.control.skipRequested;
        };
        return setup;
    }

    // False when the comparison ended with an error block.
    bool sortSides(SortedRows& one, SortedRows& two, StatementRows& rows1, StatementRows& rows2) {
        // Set by sortBothSides to tell which side failed.
        bool database1 = true;
        const SortEnd end = sortBothSides(one, two, database1);
        // Both reading threads end here whatever the sort's outcome, before any lastError is read
        // below.
        rows1.stopReading();
        rows2.stopReading();
        // Runs written by either sorter are added to the session's total, even when the sort
        // failed.
        s_.sortRunsWritten += one.runsWritten() + two.runsWritten();
        // Only a source or file failure is reported here; any other end lets the caller go on to
        // the walk.
        if (end != SortEnd::SourceFailed && end != SortEnd::FileFailed) {
            return true;
        }
        const DatabaseSource& side = database1 ? side1_ : side2_;
        // A source failure shows the side's lastError; a file failure shows the failing sorter's
        // own text.
        reportError(side, database1,
                    end == SortEnd::SourceFailed ? side.lastError
                                                 : (database1 ? one : two).failure(),
                    true);
        return false;
    }

    // The side's name is written in that side's colour between two error-coloured parts;
    // checkpoint is passed on only with the final part.
    void reportError(const DatabaseSource& side, bool database1, const std::string& error,
                     bool checkpoint) {
        s_.noteTrouble();
        ReportWriter& w = s_.writer;
        w.append("\r\n\r\n\r\nThe following error was received while processing statement ",
                 ReportColour::Error, false, false);
        w.append("in database ", ReportColour::Error, false, false);
        w.append(side.displayName + " :\r\n",
                 database1 ? ReportColour::Database1 : ReportColour::Database2, false, false);
        w.append(error + "\r\n\r\n", ReportColour::Error, false, checkpoint);
    }

    // Every difference is written: the executive summary has no line for a statement.
    bool differs() override {
        s_.differencesFound = true;
        return true;
    }

    void writeHeader(DifferenceOutput& output) override {
        // A statement's header has no object name; it carries Database 1's columns and both
        // statements' text.
        output.writeHeader(DifferenceKind::Statement, "", columns_, statement1_, statement2_);
    }

    Session& s_;
    const std::string& statement1_;
    const std::string& statement2_;
    DatabaseSource& side1_;
    DatabaseSource& side2_;
    std::vector<HeaderColumn> columns_;
};

// An empty text counts as blank too, since find_first_not_of then returns npos.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

} // namespace

void compareStatements(Session& session, const std::string& statement1,
                       const std::string& statement2) {
    // The flag is cleared before anything else, so a skip left over from before does not end this
    // comparison at once.
    session.control.skipRequested = false;
    session.setMainCaption("Comparing Statements - Zentab");
    // Without both sides nothing is compared or written.
    if (!session.side1 || !session.side2) {
        return;
    }
    // Held until the comparison returns.
    const SkipAllowed skipAllowed(session.control);
    StatementComparison(session, statement1, statement2).run();
}

// Statement 1 is checked first, so with both blank only the first database's message, with 1, is
// returned; an empty refusal lets both run.
StatementRefusal checkStatements(const std::string& statement1, const std::string& statement2) {
    if (blank(statement1)) {
        return {"Please enter a statement to be executed on the first database.", 1};
    }
    if (blank(statement2)) {
        return {"Please enter a statement to be executed on the second database.", 2};
    }
    return {};
}

} // namespace zentab
