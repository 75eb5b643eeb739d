// Append, the output file of "report only to a file", and autosave.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report_fixture.h"

namespace zentab::test {
namespace {

std::string numberedLine(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "Line %04d\r\n", n);
    return text;
}

class ReportAppend : public ReportFixture {};

// The third argument sets underline and the last marks the piece as counted for autosave. Colours
// go through the writer's palette before reaching the document.
TEST_F(ReportAppend, ReachesDocumentAndViewInColour) {
    writer.append("< DATABASE 1:  ", ReportColour::Text, false, true);
    writer.append("sales", ReportColour::Database1, true, true);
    EXPECT_EQ(document.text(), "< DATABASE 1:  sales");
    EXPECT_EQ(host.mirroredReport(), document.text());
    const auto runs = document.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].colour, writer.colours().database1);
    EXPECT_TRUE(runs[1].underline);

    // resetReport empties both the document and the host's copy.
    writer.resetReport();
    EXPECT_TRUE(document.empty());
    EXPECT_EQ(host.mirroredReport(), "");
}

// With summaryOnly or b_SnapshotOnly set, a piece reaches neither the output file nor the document
// nor the view.
TEST_F(ReportAppend, SummaryModeAndSnapshotRunDropEverything) {
    settings.s_AutoSaveFile = dir.file("out.txt");
    settings.b_OnlyToFile = true;
    ASSERT_TRUE(writer.openOutputFile());
    writer.summaryOnly = true;
    writer.append("\r\n\r\n\r\nTables only in Database 1", ReportColour::Text, false, true);
    writer.summaryOnly = false;
    settings.b_SnapshotOnly = true;
    writer.append("\r\nsnapshot", ReportColour::Text, false, true);
    writer.closeOutputFile();
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), "");

    settings.b_OnlyToFile = false;
    writer.append("snapshot", ReportColour::Text, false, true);
    settings.b_SnapshotOnly = false;
    writer.summaryOnly = true;
    writer.append("summary", ReportColour::Text, false, true);
    EXPECT_TRUE(document.empty());
    EXPECT_EQ(host.mirroredReport(), "");
}

// A streaming front end keeps no copy of the report: the host gets every piece, the document only
// what autosave has yet to write, and autosave still writes all of it.
TEST_F(ReportAppend, WithoutTheDocumentOnlyAutosaveKeepsText) {
    // With the document not kept and autosave off, nothing holds the text except the host.
    writer.setKeepDocument(false);
    std::string all;
    for (int n = 0; n < 50; ++n) {
        all += numberedLine(n);
        writer.append(numberedLine(n), ReportColour::Text, false, true);
    }
    EXPECT_TRUE(document.empty());
    EXPECT_EQ(host.mirroredReport(), all);

    // Once autosave is on, pieces wait in the document until a flush writes and clears them. With
    // a limit of 10 the document never grows much past that.
    settings.b_AutoSave = true;
    settings.i_AutoSaveLines = 10;
    settings.s_AutoSaveFile = dir.file("auto.txt");
    for (int n = 0; n < 25; ++n) {
        writer.append(numberedLine(n), ReportColour::Text, false, true);
        EXPECT_LE(document.lineCount(), 12);
    }
    writer.autosave();
    std::string saved;
    for (int n = 0; n < 25; ++n) {
        saved += numberedLine(n);
    }
    // The file holds only the 25 lines written while autosave was on. The first 50 were never
    // kept.
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), saved);
}

// The width is counted in UTF-8 characters, and text is cut only when the third argument is true.
// "Zürich" is 6 characters in 7 bytes, so width 8 adds two spaces.
TEST(ReportPad, FillsOrCuts) {
    EXPECT_EQ(ReportWriter::pad("id", 5, false), "id   ");
    EXPECT_EQ(ReportWriter::pad("identifier", 5, false), "identifier");
    EXPECT_EQ(ReportWriter::pad("identifier", 5, true), "ident");
    EXPECT_EQ(ReportWriter::pad("exact", 5, true), "exact");
    // UTF-8 text is measured and cut in characters, never inside one.
    EXPECT_EQ(ReportWriter::pad("Zürich", 8, false), "Zürich  ");
    EXPECT_EQ(ReportWriter::pad("Wichterlová", 4, true), "Wich");
    EXPECT_EQ(ReportWriter::pad("Zürich", 2, true), "Zü");
    EXPECT_EQ(ReportWriter::pad("日本語テキスト", 3, true), "日本語");
}

class ReportOutputFile : public ReportFixture {
protected:
    // Autosave is switched on with a limit of 1 alongside only-to-file, so opening the output file
    // has to turn it off.
    void SetUp() override {
        settings.b_OnlyToFile = true;
        settings.b_AutoSave = true;
        settings.i_AutoSaveLines = 1;
    }
};

TEST_F(ReportOutputFile, PiecesGoToTheFileUnchanged) {
    settings.s_AutoSaveFile = dir.file("out.txt");
    // Opening replaces whatever the file held before.
    writeFile(settings.s_AutoSaveFile, "old contents that must go");
    ASSERT_TRUE(writer.openOutputFile());
    EXPECT_FALSE(settings.b_AutoSave); // the two outputs exclude each other
    // The last piece is built with length 8 so that its NUL is kept. Together with its non-UTF-8
    // bytes and the tab, it must reach the file byte for byte.
    const std::string pieces[] = {"< DATABASE 1:  ", "one", "\r\n> DATABASE 2:  ", "two\r\n\r\n",
                                  std::string("\xe9t\xe9 \t\0x", 8)};
    std::string all;
    for (const std::string& piece : pieces) {
        writer.append(piece, ReportColour::Database1, false, true);
        all += piece;
    }
    writer.reportSaved = false;
    writer.closeOutputFile();
    // Closing the output file marks the report as saved.
    EXPECT_TRUE(writer.reportSaved);
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), all);
    // While the file is open, pieces go only to it and not to the document.
    EXPECT_TRUE(document.empty());
    EXPECT_TRUE(host.messages().empty());
    EXPECT_FALSE(writer.outputFailed);
}

// A failed open shows one message, falls back to the screen and keeps autosave as it was.
TEST_F(ReportOutputFile, CreateFailureKeepsReportOnScreen) {
    settings.s_AutoSaveFile = unreachablePath();
    EXPECT_FALSE(writer.openOutputFile());
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0],
              "Could not open file " + settings.s_AutoSaveFile +
                  ": \n\nNot a directory\n\nOutput will be sent to the screen.");
    EXPECT_FALSE(settings.b_OnlyToFile);
    EXPECT_TRUE(settings.b_AutoSave);
    EXPECT_TRUE(writer.outputFailed);
    writer.append("text", ReportColour::Text, false, false);
    EXPECT_EQ(document.text(), "text");
}

TEST_F(ReportOutputFile, WriteFailureSendsThePieceToTheScreen) {
    // /dev/full opens but every write fails for lack of space.
    settings.s_AutoSaveFile = "/dev/full";
    ASSERT_TRUE(writer.openOutputFile());
    writer.append("first piece\r\n", ReportColour::Error, false, false);
    EXPECT_EQ(host.messages(),
              std::vector<std::string>{
                  "Could not save line to file. Output will continue on the screen."});
    EXPECT_FALSE(settings.b_OnlyToFile);
    EXPECT_FALSE(writer.outputFileOpen());
    EXPECT_FALSE(writer.reportSaved);
    writer.append("second", ReportColour::Text, false, false);
    // The piece whose write failed is shown on screen rather than lost.
    EXPECT_EQ(document.text(), "first piece\r\nsecond");
    EXPECT_EQ(host.mirroredReport(), document.text());
    // Later pieces do not repeat the message.
    EXPECT_EQ(host.messages().size(), 1u);
    EXPECT_TRUE(writer.outputFailed);
}

class ReportAutosave : public ReportFixture {
protected:
    void SetUp() override {
        settings.b_AutoSave = true;
        settings.i_AutoSaveLines = 500;
        // The autosave file lives in the fixture's own directory.
        settings.s_AutoSaveFile = dir.file("auto.txt");
    }
    // Appends counted lines numbered from..to-1 and returns their text.
    std::string appendLines(int from, int to) {
        std::string all;
        for (int n = from; n < to; ++n) {
            const std::string line = numberedLine(n);
            writer.append(line, ReportColour::Text, false, true);
            all += line;
        }
        return all;
    }
    // Each autosave flush that empties the window shows up as one "report cleared" call.
    int clearedCount() const {
        int count = 0;
        for (const std::string& call : host.calls()) {
            count += call == "report cleared";
        }
        return count;
    }
};

// 2000 uncounted lines make 2001 lines in the document without any autosave.
TEST_F(ReportAutosave, UncountedPiecesNeverTrigger) {
    for (int n = 0; n < 2000; ++n) {
        writer.append(numberedLine(n), ReportColour::Text, false, false);
    }
    EXPECT_EQ(document.lineCount(), 2001);
    EXPECT_FALSE(fileExists(settings.s_AutoSaveFile));
}

TEST_F(ReportAutosave, FlushesPastTheLimitAndAppendsWithinARun) {
    // 499 lines with their breaks make 500 lines in the view: not yet beyond the limit.
    std::string all = appendLines(0, 499);
    writer.append("no break", ReportColour::Text, false, true);
    all += "no break";
    EXPECT_EQ(document.lineCount(), 500);
    EXPECT_FALSE(fileExists(settings.s_AutoSaveFile));

    writer.reportSaved = false;
    all += appendLines(499, 500); // the 501st line
    EXPECT_TRUE(document.empty());
    EXPECT_EQ(host.mirroredReport(), "");
    // The window is emptied once, right after the flush.
    EXPECT_EQ(clearedCount(), 1);
    EXPECT_TRUE(writer.reportSaved);
    EXPECT_TRUE(writer.autoSaveCreated);
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), all);

    // The next 500 lines fill the window again and trigger a second flush, which appends to the
    // same file.
    all += appendLines(500, 1000);
    EXPECT_EQ(clearedCount(), 2);
    all += appendLines(1000, 1003);
    // The file and the window together hold every line in order.
    EXPECT_EQ(readFile(settings.s_AutoSaveFile) + document.text(), all);

    // End of the run: the last autosave keeps the window, and the next run starts afresh.
    ASSERT_TRUE(writer.autosave());
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), all);
    // With autoSaveCreated false, the next flush creates the file anew, replacing the first run's
    // text.
    writer.autoSaveCreated = false;
    writer.resetReport();
    const std::string secondRun = appendLines(0, 500);
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), secondRun);
}

TEST_F(ReportAutosave, EmptyReportCountsAsSaved) {
    writer.reportSaved = false;
    // An empty report needs no file and still counts as saved.
    EXPECT_TRUE(writer.autosave());
    EXPECT_TRUE(writer.reportSaved);
    EXPECT_FALSE(fileExists(settings.s_AutoSaveFile));
}

// A failed autosave leaves the window as it was and adds its error line there.
class ReportAutosaveFailure : public ReportAutosave {
protected:
    void TearDown() override {
        if (fifoReader_ >= 0) {
            ::close(fifoReader_);
        }
    }
    // A named pipe with a reader: it opens for writing but cannot seek.
    std::string pipeWithReader() {
        const std::string path = dir.file("pipe");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // O_NONBLOCK keeps the open from waiting for a writer. With a reader present, the writer's
        // open of the FIFO succeeds.
        fifoReader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fifoReader_, 0);
        return path;
    }

    int fifoReader_ = -1;
};

TEST_F(ReportAutosaveFailure, ErrorLinesAndMessages) {
    struct Case {
        const char* name;
        std::function<std::string()> path;
        bool created;
        std::string lineAfterPath; // the error line is "\r\n\r\nCould not auto save to file "
        std::string kind;          // + kind + ": " + path + lineAfterPath
        std::vector<std::string> messages;
    };
    // created decides whether autosave creates the file or opens an existing one, which sets the
    // kind in the error line. "open after removal" shows that the open path does not create a
    // missing file. Only a full disk adds ": Disk is full." and a message.
    const Case cases[] = {
        {"create", [&] { return unreachablePath(); }, false, "\r\n\r\n", "(create)", {}},
        {"open", [&] { return unreachablePath(); }, true, "\r\n\r\n", "(open)", {}},
        {"open after removal",
         [&] { return dir.file("gone.txt"); },
         true,
         "\r\n\r\n",
         "(open)",
         {}},
        {"seek", [&] { return pipeWithReader(); }, true, "\r\n\r\n", "(seek)", {}},
        {"disk full",
         [] { return std::string("/dev/full"); },
         false,
         ": Disk is full.\r\n\r\n",
         "(write)",
         {"The file could not be saved, the disk is full.\nPlease make some space and press OK "
          "to continue."}},
        {"disk full when appending",
         [] { return std::string("/dev/full"); },
         true,
         ": Disk is full.\r\n\r\n",
         "(write)",
         {"The file could not be saved, the disk is full.\nPlease make some space and press OK "
          "to continue."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host and writer over the shared document and settings.
        document.clear();
        RecordingHost caseHost;
        ReportWriter caseWriter(document, settings, caseHost);
        settings.s_AutoSaveFile = c.path();
        // A limit of 1 makes "a\r\nb", with its two lines, trigger autosave inside append.
        settings.i_AutoSaveLines = 1;
        caseWriter.autoSaveCreated = c.created;
        caseWriter.reportSaved = false;

        caseWriter.append("a\r\nb", ReportColour::Text, false, true);
        const std::string line = "\r\n\r\nCould not auto save to file " + c.kind + ": " +
                                 settings.s_AutoSaveFile + c.lineAfterPath;
        // The error line is added after the text, and the window is not cleared.
        EXPECT_EQ(document.text(), "a\r\nb" + line);
        EXPECT_EQ(caseHost.mirroredReport(), document.text());
        EXPECT_EQ(caseHost.messages(), c.messages);
        EXPECT_FALSE(caseWriter.reportSaved);
        const auto runs = document.runs();
        // The error line is its own run, in the Database 2 colour and without underline.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].colour, caseWriter.colours().database2);
        EXPECT_FALSE(runs[1].underline);

        // Autosave stops for the run: on a full disk every further try would write the whole
        // growing report again and add another block.
        EXPECT_TRUE(caseWriter.autoSaveFailed);
        // This counted append neither retries the save nor adds a second error line or message.
        caseWriter.append("c", ReportColour::Text, false, true);
        EXPECT_EQ(document.text(), "a\r\nb" + line + "c");
        EXPECT_EQ(caseHost.messages(), c.messages);
        // The next run tries again.
        caseWriter.resetReport();
        EXPECT_FALSE(caseWriter.autoSaveFailed);
    }
}

// Lowers the file size limit so that a write fails with "file too large". Test thread only, for
// the length of one call.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that exceeding the limit makes write fail with "file too large"
    // instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores both the limit and the handler saved by the constructor.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Copying is deleted so that only one object restores the saved limit and handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(ReportAutosaveFailure, OtherWriteErrorKeepsWhatWasWritten) {
    const std::string text = "0123456789abcdefghij\r\nsecond line\r\n";
    // The piece is uncounted, so only the explicit autosave below writes.
    writer.append(text, ReportColour::Text, false, false);
    bool saved = true;
    {
        FileSizeLimit limit(10);
        saved = writer.autosave();
    }
    EXPECT_FALSE(saved);
    // The limit of 10 bytes lets the first ten through before the write fails.
    EXPECT_EQ(readFile(settings.s_AutoSaveFile), "0123456789");
    EXPECT_EQ(document.text(), text + "\r\n\r\nCould not auto save to file (write): " +
                                   settings.s_AutoSaveFile + "\r\n\r\n");
    // Called directly, this failure also reaches the host as a message carrying the error line's
    // text.
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Could not auto save to file (write): " +
                                                        settings.s_AutoSaveFile});
}

} // namespace
} // namespace zentab::test
