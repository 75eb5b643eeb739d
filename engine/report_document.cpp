#include "engine/report_document.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zentab {

namespace {

bool isWordByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_';
}

bool sameByte(char a, char b, bool matchCase) {
    if (matchCase) {
        return a == b;
    }
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

// The first CR or LF at or after `from`, or npos. (find_first_of asks memchr about every byte
// of the text, which costs the worker more than the rest of writing a report line.)
std::size_t findBreak(std::string_view text, std::size_t from) {
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    const char* begin = text.data() + from;
    std::size_t length = text.size() - from;
    const void* cr = std::memchr(begin, '\r', length);
    if (cr != nullptr) {
        // A LF counts only before it.
        length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    }
    const void* lf = std::memchr(begin, '\n', length);
    const void* found = lf != nullptr ? lf : cr;
    return found == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// Line breaks a piece may add at most.
std::size_t breaksIn(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r') +
                                    std::count(text.begin(), text.end(), '\n'));
}

// Makes room in `buffer` for `more` elements. A buffer that has to grow is copied into its new
// storage without the readers' lock (only the one writer changes it, and reading it alongside
// the readers is safe) and swapped in under it; the old storage is freed after.
template <typename Buffer> void makeRoom(Buffer& buffer, std::size_t more, std::mutex& readers) {
    if (buffer.capacity() - buffer.size() >= more) {
        return;
    }
    Buffer grown;
    grown.reserve(std::max(2 * buffer.capacity(), buffer.size() + more));
    grown.insert(grown.end(), buffer.begin(), buffer.end());
    std::lock_guard lock(readers);
    buffer.swap(grown);
}

} // namespace

std::size_t ReportDocument::lineEnd(std::string_view text, std::size_t from) {
    std::size_t pos = findBreak(text, from);
    if (pos == std::string_view::npos) {
        return text.size();
    }
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        return pos + 2;
    }
    return pos + 1;
}

void ReportDocument::append(std::string_view text, Rgb colour, bool underline) {
    if (text.empty()) {
        return;
    }
    // A report of a million lines holds hundreds of megabytes: copying them into a larger
    // buffer takes long enough to stall a reader (the window) that waited for the lock.
    std::lock_guard writing(writeMutex_);
    makeRoom(text_, text.size(), mutex_);
    makeRoom(lineStarts_, breaksIn(text), mutex_);
    makeRoom(runs_, 1, mutex_);
    std::lock_guard lock(mutex_);
    const std::size_t oldSize = text_.size();
    std::size_t scan = oldSize;
    // A CR that ended the previous piece and the LF that starts this one are a single break.
    if (text.front() == '\n' && oldSize > 0 && text_.back() == '\r') {
        lineStarts_.back() = oldSize + 1;
        scan = oldSize + 1;
    }
    text_.append(text);
    for (std::size_t brk = findBreak(text_, scan); brk != std::string::npos;
         brk = findBreak(text_, scan)) {
        scan = lineEnd(text_, brk);
        lineStarts_.push_back(scan);
    }

    if (!runs_.empty() && runs_.back().colour == colour && runs_.back().underline == underline) {
        runs_.back().length += text.size();
    } else {
        runs_.push_back(ReportRun{oldSize, text.size(), colour, underline});
    }
}

void ReportDocument::clear() {
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    text_.clear();
    runs_.clear();
    lineStarts_.assign(1, 0);
    ++generation_;
}

bool ReportDocument::empty() const {
    std::lock_guard lock(mutex_);
    return text_.empty();
}

std::string ReportDocument::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::vector<ReportRun> ReportDocument::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

void ReportDocument::snapshot(std::string& text, std::vector<ReportRun>& runs) const {
    std::lock_guard lock(mutex_);
    text = text_;
    runs = runs_;
}

ReportMark ReportDocument::end() const {
    std::lock_guard lock(mutex_);
    return ReportMark{generation_, text_.size()};
}

ReportAdvance ReportDocument::advance(ReportMark mark, std::size_t maxBytes) const {
    std::lock_guard lock(mutex_);
    ReportAdvance step;
    // Within a generation the text only grows; anything else means the reader's text is gone.
    if (mark.generation != generation_ || mark.offset > text_.size()) {
        step.cleared = true;
        mark = ReportMark{generation_, 0};
    }
    const std::size_t from = mark.offset;
    std::size_t to = text_.size();
    if (to - from > maxBytes) {
        const std::string_view window(text_.data() + from, maxBytes);
        const std::size_t lastBreak = window.find_last_of("\r\n");
        const std::size_t scan = lastBreak != std::string_view::npos
                                     ? from + lastBreak
                                     : findBreak(text_, from + maxBytes);
        to = scan != std::string::npos ? lineEnd(text_, scan) : text_.size();
    }
    step.end = ReportMark{generation_, to};

    auto lineOf = [this](std::size_t offset) {
        return static_cast<std::size_t>(
                   std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) -
                   lineStarts_.begin()) -
               1;
    };
    const std::size_t first = lineOf(from);
    const std::size_t last = lineOf(to);
    step.lines = static_cast<int>(last + 1);
    for (std::size_t n = first; n <= last; ++n) {
        const std::size_t end = n + 1 < lineStarts_.size() ? std::min(lineStarts_[n + 1], to) : to;
        const std::size_t bytes = end > lineStarts_[n] ? end - lineStarts_[n] : 0;
        if (n == first || bytes > step.widestBytes) {
            step.widestLine = static_cast<int>(n);
            step.widestBytes = bytes;
        }
    }
    return step;
}

std::vector<ReportRun> ReportDocument::runsOver(std::size_t from, std::size_t to) const {
    std::vector<ReportRun> over;
    if (from >= to) {
        return over;
    }
    // The first run that reaches past `from`, then every run that starts before `to`.
    auto run = std::upper_bound(
        runs_.begin(), runs_.end(), from,
        [](std::size_t offset, const ReportRun& r) { return offset < r.start + r.length; });
    for (; run != runs_.end() && run->start < to; ++run) {
        const std::size_t begin = std::max(run->start, from);
        const std::size_t end = std::min(run->start + run->length, to);
        over.push_back(ReportRun{begin - from, end - begin, run->colour, run->underline});
    }
    return over;
}

std::vector<ReportLine> ReportDocument::lines(int first, int count, ReportMark upTo) const {
    std::lock_guard lock(mutex_);
    std::vector<ReportLine> lines;
    if (upTo.generation != generation_ || first < 0) {
        return lines;
    }
    const std::size_t limit = std::min(upTo.offset, text_.size());
    for (std::size_t n = static_cast<std::size_t>(first);
         n < lineStarts_.size() && n < static_cast<std::size_t>(first) + std::max(count, 0); ++n) {
        const std::size_t begin = lineStarts_[n];
        if (begin > limit) {
            break;
        }
        std::size_t end = n + 1 < lineStarts_.size() ? std::min(lineStarts_[n + 1], limit) : limit;
        // Without its line break: a CR LF, a lone CR or a lone LF, the only breaks a line has.
        if (end > begin && text_[end - 1] == '\n') {
            --end;
        }
        if (end > begin && text_[end - 1] == '\r') {
            --end;
        }
        ReportLine& line = lines.emplace_back();
        line.start = begin;
        line.slice.text.assign(text_, begin, end - begin);
        line.slice.runs = runsOver(begin, end);
    }
    return lines;
}

ReportSlice ReportDocument::slice(TextRange range) const {
    std::lock_guard lock(mutex_);
    const std::size_t from = std::min(range.begin, text_.size());
    const std::size_t to = std::clamp(range.end, from, text_.size());
    return ReportSlice{text_.substr(from, to - from), runsOver(from, to)};
}

int ReportDocument::lineCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(lineStarts_.size());
}

std::string ReportDocument::line(int n) const {
    std::lock_guard lock(mutex_);
    if (n < 0 || static_cast<std::size_t>(n) >= lineStarts_.size()) {
        return {};
    }
    std::size_t begin = lineStarts_[static_cast<std::size_t>(n)];
    std::size_t end = static_cast<std::size_t>(n) + 1 < lineStarts_.size()
                          ? lineStarts_[static_cast<std::size_t>(n) + 1]
                          : text_.size();
    return text_.substr(begin, end - begin);
}

int ReportDocument::lineOfOffset(std::size_t offset) const {
    std::lock_guard lock(mutex_);
    auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return static_cast<int>(after - lineStarts_.begin()) - 1;
}

std::size_t ReportDocument::lineStart(int n) const {
    std::lock_guard lock(mutex_);
    if (n < 0 || static_cast<std::size_t>(n) >= lineStarts_.size()) {
        return text_.size();
    }
    return lineStarts_[static_cast<std::size_t>(n)];
}

std::optional<TextRange> ReportDocument::find(std::string_view what, std::size_t from,
                                              bool matchCase, bool wholeWord) const {
    std::lock_guard lock(mutex_);
    if (what.empty() || from > text_.size() || what.size() > text_.size() - from) {
        return std::nullopt;
    }
    const std::size_t last = text_.size() - what.size();
    for (std::size_t at = from; at <= last; ++at) {
        if (!sameByte(text_[at], what.front(), matchCase)) {
            continue;
        }
        std::size_t i = 1;
        while (i < what.size() && sameByte(text_[at + i], what[i], matchCase)) {
            ++i;
        }
        if (i < what.size()) {
            continue;
        }
        const std::size_t end = at + what.size();
        if (wholeWord && ((at > 0 && isWordByte(text_[at - 1])) ||
                          (end < text_.size() && isWordByte(text_[end])))) {
            continue;
        }
        return TextRange{at, end};
    }
    return std::nullopt;
}

} // namespace zentab
