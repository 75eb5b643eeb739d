#pragma once
// The report as a document: 8-bit text with CR LF line ends, cut into runs of one colour and
// underline. Any thread: the worker appends during a run while the window thread may read, so
// every operation takes the document's own lock (never held across a call into the host).
// Appends and clears also take a writers' lock, under which a buffer that has to grow is
// copied before the readers' lock is taken: a reader waits for one piece at most.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/report_colour.h"

namespace zentab {

struct ReportRun {
    std::size_t start = 0;
    std::size_t length = 0;
    Rgb colour = 0;
    bool underline = false;
};

struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// How far a reader has followed the document: an offset into the text as it was since the
// clear that began `generation`.
struct ReportMark {
    std::uint64_t generation = 0;
    std::size_t offset = 0;
};

// One step of a reader that follows the document as it grows, from ReportDocument::advance.
struct ReportAdvance {
    bool cleared = false; // the document was cleared since the mark: `end` counts from its start
    ReportMark end;       // the mark after the step
    int lines = 1;        // the lines of the text up to `end`
    // Of the lines the step reached into, the one with the most bytes up to `end`.
    int widestLine = 0;
    std::size_t widestBytes = 0;
};

// A stretch of the text with the runs over it, their starts counted from its beginning.
struct ReportSlice {
    std::string text;
    std::vector<ReportRun> runs;
};

// A line as a view shows it: up to a reader's mark and without its line break.
struct ReportLine {
    std::size_t start = 0; // offset of its first byte in the document
    ReportSlice slice;
};

class ReportDocument {
public:
    // A piece with the colour and underline of the last run extends that run.
    void append(std::string_view text, Rgb colour, bool underline);
    void clear();

    bool empty() const;
    std::string text() const;
    std::vector<ReportRun> runs() const;
    // Text and runs taken under one lock, so that they agree with each other.
    void snapshot(std::string& text, std::vector<ReportRun>& runs) const;

    // The mark of the end of the text.
    ReportMark end() const;
    // How far a reader at `mark` gets in one step of about `maxBytes`: to a line break where
    // there is one, so that neither a CR LF nor a multibyte character is cut (a piece ends the
    // text, so its end is safe too). Nothing is copied: a reader takes the lines it needs.
    ReportAdvance advance(ReportMark mark, std::size_t maxBytes) const;
    // Lines first to first + count - 1 as far as `upTo` reaches (none when the document was
    // cleared since `upTo`, or past its last line).
    std::vector<ReportLine> lines(int first, int count, ReportMark upTo) const;
    // The text and runs of `range`, clipped to the text.
    ReportSlice slice(TextRange range) const;

    // Lines as the report view shows them: the text split at each line break (CR LF, or a lone
    // CR or LF as a rich-text view reads them), so an empty report has one (empty) line and
    // "a\r\nb" has two.
    int lineCount() const;
    // Line n (0-based) with its line break, as it stands in the text; empty when out of range.
    std::string line(int n) const;
    // The line that holds the character at `offset`; offsets past the end give the last line.
    int lineOfOffset(std::size_t offset) const;
    // Offset of the first character of line n; the text's size when out of range.
    std::size_t lineStart(int n) const;

    // First match at or after `from`; whole word means no letter, digit or underscore
    // touches the match on either side. Without match case, bytes compare by std::toupper.
    std::optional<TextRange> find(std::string_view what, std::size_t from, bool matchCase,
                                  bool wholeWord) const;

    // Where the line that begins at `from` ends in `text`, its line break included.
    static std::size_t lineEnd(std::string_view text, std::size_t from);

private:
    // The runs over [from, to) of the text, counted from `from`; under the lock.
    std::vector<ReportRun> runsOver(std::size_t from, std::size_t to) const;

    mutable std::mutex mutex_;
    std::mutex writeMutex_; // taken before mutex_
    std::string text_;
    std::vector<ReportRun> runs_;
    std::vector<std::size_t> lineStarts_{0};
    std::uint64_t generation_ = 0; // clears so far
};

} // namespace zentab
