/*
 * Routes each report piece and saves the report. A piece goes to the output file when the report
 * goes only to a file. Otherwise it goes into the document and the host's view, and once the
 * document's line count passes the autosave limit it is autosaved and cleared. Autosave appends to
 * one file per run, Save Report writes RTF or plain text, and the CSV command writes trimmed
 * selected lines. Plain-text and CSV writes pass through BufferedLines over a 5000-byte buffer,
 * and Find wraps to the top through findFromTop_.
 */
#include "engine/report_writer.h"

#include "base/text.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "db/snapshot_file.h"
#include "engine/run_host.h"
#include "settings/compare_settings.h"
#include "settings/preferences.h"

namespace zentab {

namespace {

// Size of the buffer BufferedLines gathers into; a single line longer than this is written to the
// file on its own.
constexpr std::size_t kLineBufferSize = 5000;
// Cap on the length of the snapshot writer's error text shown in the message box.
constexpr std::size_t kMaxSystemText = 255;

// File dialog filters as pairs of caption and pattern separated by '|', the list closed by "||".
const char* const kReportFilter = "RTF Format (*.rtf) | *.rtf|Text Format (*.txt) | *.txt||";
const char* const kCsvFilter = "CSV Files (*.csv) | *.csv|All Files (*.*) | *.*||";

// resize can throw std::bad_alloc; catching it lets callers report NoMemory as a report line or
// message instead of ending the save with an exception.
bool takeLineBuffer(std::vector<char>& buffer) {
    try {
        buffer.resize(kLineBufferSize);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Gathers lines in the line buffer and hands the file whole buffers, so that a report of short
// lines costs few system calls. A line longer than the buffer goes to the file whole rather
// than cut. Lives inside one save, on the thread that saves.
class BufferedLines {
public:
    BufferedLines(ReportFile& file, std::vector<char>& buffer) : file_(file), buffer_(buffer) {}

    // A piece that does not fit in the space left flushes the buffer first. Example with 5000
    // bytes: 4990 used and a 20-byte piece flushes 4990 bytes, then copies the 20; a 6000-byte
    // piece flushes, then goes to the file directly.
    bool put(std::string_view bytes) {
        if (bytes.size() > buffer_.size() - used_ && !flush()) {
            return false;
        }
        if (bytes.size() > buffer_.size()) {
            return file_.write(bytes);
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }

    // used_ is zeroed whether or not the write succeeds, so the buffered bytes are not written
    // again after a failure.
    bool flush() {
        const std::size_t used = used_;
        used_ = 0;
        return file_.write(std::string_view(buffer_.data(), used));
    }

private:
    ReportFile& file_;
    std::vector<char>& buffer_;
    std::size_t used_ = 0;
};

// Counts lines the way ReportDocument::lineCount does: lineEnd steps past a whole break, so CR LF
// counts once. For "a\r\nb" the break at 1 ends at 3 and nothing follows, giving 2; "a\r\n" also
// gives 2, its last line empty.
int countLines(std::string_view text) {
    int lines = 1;
    for (std::size_t brk = text.find_first_of("\r\n"); brk != std::string_view::npos;
         brk = text.find_first_of("\r\n", ReportDocument::lineEnd(text, brk))) {
        ++lines;
    }
    return lines;
}

// The extension includes its dot, so it must be exactly four characters: "x.RTF" matches, while
// "x.rtff" and a path with no extension do not.
bool hasRtfExtension(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() != 4) {
        return false;
    }
    const char* rtf = ".rtf";
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(extension[i])) != rtf[i]) {
            return false;
        }
    }
    return true;
}

// A line of only blanks and line breaks gives an empty view, which saveLinesAsCsv then skips.
std::string_view trimTrailingWhiteSpace(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

} // namespace

ReportWriter::ReportWriter(ReportDocument& document, CompareSettings& settings, RunHost& host)
    : document_(document), settings_(settings), host_(host) {
    // Fills every colour slot before any append can read one.
    setColours(ReportColours{});
}

void ReportWriter::setColours(const ReportColours& colours) {
    for (int c = 0; c < 5; ++c) {
        colours_[c] = colours.of(static_cast<ReportColour>(c));
    }
}

ReportColours ReportWriter::colours() const {
    ReportColours colours;
    colours.database1 = colours_[static_cast<int>(ReportColour::Database1)];
    colours.database2 = colours_[static_cast<int>(ReportColour::Database2)];
    colours.common = colours_[static_cast<int>(ReportColour::Common)];
    colours.error = colours_[static_cast<int>(ReportColour::Error)];
    colours.text = colours_[static_cast<int>(ReportColour::Text)];
    return colours;
}

ReportWriter::~ReportWriter() = default;

void ReportWriter::setFont(const ReportFont& font) {
    fontFace_ = font.faceName;
    fontHeight_ = font.height;
}

void ReportWriter::append(std::string_view text, ReportColour colour, bool underline, bool count) {
    // A snapshot run writes its own file; executive-summary mode silences the phases.
    if (settings_.b_SnapshotOnly || summaryOnly) {
        return;
    }
    if (settings_.b_OnlyToFile && writeLineToOutputFile(text)) {
        return;
    }

    const int index = static_cast<int>(colour);
    // A colour outside the five slots is written in white.
    const Rgb rgb = index >= 0 && index < 5 ? colours_[index].load() : makeRgb(255, 255, 255);
    // Without keepDocument_, the document only holds pieces while autosave is live, and the host
    // still gets every non-empty piece.
    if (keepDocument_ || (settings_.b_AutoSave && !autoSaveFailed)) {
        document_.append(text, rgb, underline);
    }
    if (!text.empty()) {
        host_.reportAppended(text, rgb, underline);
    }

    // Only counted pieces can start an autosave; appendFileError appends with count false, so an
    // autosave's own error lines cannot start another. The document and view are cleared only
    // after a successful autosave; a failed one leaves the text and sets autoSaveFailed.
    if (settings_.b_AutoSave && count && !autoSaveFailed &&
        document_.lineCount() > settings_.i_AutoSaveLines) {
        if (autosave()) {
            document_.clear();
            host_.reportCleared();
        }
    }
}

// Example: "ab" at width 4 gives "ab  "; "abcdef" at width 4 gives "abcd" when truncating, else it
// comes back whole.
std::string ReportWriter::pad(std::string_view text, std::size_t width, bool truncate) {
    // Widths count characters, so that UTF-8 names and values line up and are never cut
    // inside a character.
    const std::size_t columns = textWidth(text);
    if (columns < width) {
        std::string result(text);
        result.append(width - columns, ' ');
        return result;
    }
    if (truncate && columns > width) {
        return std::string(leftColumns(text, width));
    }
    return std::string(text);
}

// Clearing both failure flags lets the next run use its output file and autosave again.
void ReportWriter::resetReport() {
    document_.clear();
    host_.reportCleared();
    outputFailed = false;
    autoSaveFailed = false;
}

bool ReportWriter::openOutputFile() {
    if (settings_.b_SnapshotOnly) {
        return openSnapshotFile();
    }
    const std::string path = settings_.s_AutoSaveFile;
    if (!outputFile_.create(path)) {
        host_.showMessage("Could not open file " + path + ": \n\n" +
                          systemErrorText(outputFile_.error()) +
                          "\n\nOutput will be sent to the screen.");
        // With b_OnlyToFile off, append sends every later piece to the screen.
        settings_.b_OnlyToFile = false;
        outputFailed = true;
        return false;
    }
    // The whole report goes to the file, so there is nothing left to autosave.
    settings_.b_AutoSave = false;
    return true;
}

bool ReportWriter::openSnapshotFile() {
    const std::string path = settings_.s_SnapshotFile;
    std::string error;
    snapshotWriter_ = SnapshotFile::createForWriting(path, error);
    if (!snapshotWriter_) {
        host_.showMessage("Could not open file " + path + ": \n\n" +
                          error.substr(0, kMaxSystemText));
        settings_.b_OnlyToFile = false;
        outputFailed = true;
        return false;
    }
    // The version record is the first record of the snapshot file.
    snapshotWriter_->PutRecord(snapshot::kVersion);
    settings_.b_AutoSave = false;
    return true;
}

bool ReportWriter::writeLineToOutputFile(std::string_view text) {
    // Before the file is opened (and after it is closed) pieces simply stay on screen.
    if (!outputFile_.isOpen()) {
        return false;
    }
    if (outputFile_.write(text)) {
        return true;
    }
    settings_.b_OnlyToFile = false;
    outputFile_.close();
    // What went to the file before the failure is not in the document, so the report counts as
    // unsaved.
    reportSaved = false;
    outputFailed = true;
    host_.showMessage("Could not save line to file. Output will continue on the screen.");
    return false;
}

void ReportWriter::closeOutputFile() {
    // A late write error (reported by close) or one the snapshot writer met on the way means
    // the file does not hold what the run wrote.
    if (outputFile_.isOpen() && !outputFile_.close()) {
        outputFailed = true;
    }
    if (snapshotWriter_) {
        if (!snapshotWriter_->close()) {
            outputFailed = true;
        }
        snapshotWriter_.reset();
    }
    // Set even when outputFailed was just raised; outputFailed is what records the failure.
    reportSaved = true;
}

void ReportWriter::appendFileError(const std::string& line) {
    append(line, ReportColour::Database2, false, false);
}

// savingFinished is called on every path once savingStarted has been. The loop stops at the first
// failed write, and the short-circuit then skips the flush and close.
ReportWriter::WriteResult ReportWriter::writeLines(ReportFile& file, std::string_view text) {
    const int lines = countLines(text);
    host_.savingStarted(lines);
    std::vector<char> buffer;
    if (!takeLineBuffer(buffer)) {
        host_.savingFinished();
        return WriteResult::NoMemory;
    }
    BufferedLines out(file, buffer);
    bool written = true;
    for (std::size_t pos = 0; pos < text.size() && written;) {
        const std::size_t next = ReportDocument::lineEnd(text, pos);
        written = out.put(text.substr(pos, next - pos));
        host_.savingStep();
        pos = next;
    }
    written = written && out.flush() && file.close();
    host_.savingFinished();
    return written ? WriteResult::Written : WriteResult::WriteError;
}

bool ReportWriter::autosave() {
    if (!autosaveOnce()) {
        autoSaveFailed = true;
        return false;
    }
    return true;
}

bool ReportWriter::autosaveOnce() {
    // A copy of the text, taken under the document's lock, so the worker can keep appending while
    // it is written.
    const std::string text = document_.text();
    // An empty document counts as saved without touching the file or setting autoSaveCreated.
    if (text.empty()) {
        reportSaved = true;
        return true;
    }
    const std::string path = settings_.s_AutoSaveFile;
    ReportFile file;
    if (autoSaveCreated) {
        if (!file.openExisting(path)) {
            appendFileError("\r\n\r\nCould not auto save to file (open): " + path + "\r\n\r\n");
            return false;
        }
        if (!file.seekToEnd()) {
            appendFileError("\r\n\r\nCould not auto save to file (seek): " + path + "\r\n\r\n");
            return false;
        }
    } else {
        if (!file.create(path)) {
            appendFileError("\r\n\r\nCould not auto save to file (create): " + path + "\r\n\r\n");
            return false;
        }
        // Set as soon as the file exists, so any later autosave in this run appends instead of
        // creating it again.
        autoSaveCreated = true;
    }

    switch (writeLines(file, text)) {
    case WriteResult::Written:
        reportSaved = true;
        return true;
    case WriteResult::NoMemory:
        appendFileError("\r\n\r\nCould not allocate memory to save to file: " + path + "\r\n\r\n");
        return false;
    case WriteResult::WriteError:
        break;
    }
    // A full disk gets its own message so the user knows to free space.
    if (file.error() == ENOSPC) {
        appendFileError("\r\n\r\nCould not auto save to file (write): " + path +
                        ": Disk is full.\r\n\r\n");
        host_.showMessage("The file could not be saved, the disk is full.\nPlease make some "
                          "space and press OK to continue.");
    } else {
        appendFileError("\r\n\r\nCould not auto save to file (write): " + path + "\r\n\r\n");
        host_.showMessage("Could not auto save to file (write): " + path);
    }
    return false;
}

void ReportWriter::saveReport() {
    if (reportSaved) {
        return;
    }
    // An empty report needs no dialog and is marked saved.
    if (document_.empty()) {
        reportSaved = true;
        return;
    }
    const std::optional<std::string> path = host_.chooseFile(FileRequest{kReportFilter, "rtf"});
    if (!path) {
        // Records that the user closed the dialog without a file, for the callers that read
        // saveCancelled.
        saveCancelled = true;
        return;
    }
    saveCancelled = false;
    saveReportTo(*path);
}

bool ReportWriter::saveReportTo(const std::string& path) {
    return hasRtfExtension(path) ? saveAsRtf(path) : saveAsText(path);
}

bool ReportWriter::saveAsRtf(const std::string& path) {
    ReportFile file;
    if (!file.create(path)) {
        host_.showMessage("Could not open file.");
        return false;
    }
    // The whole RTF text is built in memory and written at once. close is checked too, since a
    // write error can surface only when the file closes.
    if (!file.write(reportToRtf(document_, fontFace_, fontHeight_) + "\n") || !file.close()) {
        host_.showMessage("ERROR: Could not save file.");
        return false;
    }
    reportSaved = true;
    return true;
}

bool ReportWriter::saveAsText(const std::string& path) {
    ReportFile file;
    if (!file.create(path)) {
        host_.showMessage("Could not open file.");
        return false;
    }
    switch (writeLines(file, document_.text())) {
    case WriteResult::Written:
        reportSaved = true;
        return true;
    case WriteResult::NoMemory:
        append("\r\n\r\nCould not allocate memory to save to file: " + path + "\r\n\r\n",
               ReportColour::Database2, false, true);
        return false;
    case WriteResult::WriteError:
        break;
    }
    host_.showMessage("ERROR: Could not save file.");
    return false;
}

void ReportWriter::saveSelectionAsCsv(int firstLine, int lastLine) {
    // A negative firstLine or an inverted range stands for an empty selection.
    if (firstLine < 0 || lastLine < firstLine) {
        host_.showMessage("Please select a section to be saved as a CSV file.");
        return;
    }
    const std::optional<std::string> path = host_.chooseFile(FileRequest{kCsvFilter, "csv"});
    if (!path) {
        return;
    }
    saveLinesAsCsv(*path, firstLine, lastLine);
}

bool ReportWriter::saveLinesAsCsv(const std::string& path, int firstLine, int lastLine) {
    std::vector<char> buffer;
    if (!takeLineBuffer(buffer)) {
        append("\r\n\r\nCould not allocate memory to save to file: " + path + "\r\n\r\n",
               ReportColour::Database2, false, true);
        return false;
    }
    ReportFile file;
    if (!file.create(path)) {
        host_.showMessage("Could not open file " + path + ": \n\n" + systemErrorText(file.error()));
        return false;
    }
    BufferedLines out(file, buffer);
    bool written = true;
    // Lines past the end are clipped to the last line, and a negative first line starts at 0,
    // since this method is public and may be called without the check above.
    const int last = std::min(lastLine, document_.lineCount() - 1);
    for (int n = std::max(firstLine, 0); n <= last && written; ++n) {
        // line() keeps the line break; trimming removes it with any trailing blanks, so each kept
        // line ends in exactly one CR LF and blank lines are left out.
        const std::string line = document_.line(n);
        const std::string_view kept = trimTrailingWhiteSpace(line);
        if (!kept.empty()) {
            written = out.put(kept) && out.put("\r\n");
        }
    }
    if (!(written && out.flush() && file.close())) {
        host_.showMessage("ERROR: Could not save file.");
        return false;
    }
    return true;
}

std::optional<TextRange> ReportWriter::findNext(std::string_view what, bool matchCase,
                                                bool wholeWord, std::size_t selectionEnd) {
    // startFind leaves findFromTop_ set, so the first Find Next searches from 0; after a match,
    // searches continue from selectionEnd.
    if (!findFromTop_) {
        if (auto match = document_.find(what, selectionEnd, matchCase, wholeWord)) {
            return match;
        }
        if (!host_.askYesNo("Zentab has reached the end of the report. Do you wish to continue "
                            "from the top?")) {
            return std::nullopt;
        }
        // The flag stays set when the search from the top also fails, so the next Find Next starts
        // from the top again.
        findFromTop_ = true;
    }
    if (auto match = document_.find(what, 0, matchCase, wholeWord)) {
        findFromTop_ = false;
        return match;
    }
    host_.showMessage("Could not find specified text");
    return std::nullopt;
}

} // namespace zentab
