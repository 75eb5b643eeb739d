// The report in the window while a worker writes it: every line in order with its colours and
// underline, also across a clear and for a real comparison of SQLite tables; the worker's
// pieces never wait for the window; boxes and questions come after the lines written before
// them; Find and Print reach lines the view had not shown yet; and the window repaints and
// answers Pause and Stop while the view catches up with a large report.

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/database_source.h"
#include "engine/stored_side.h"
#include "support/odbc_fixture.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"
#include "ui/dialogs/control_panel.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/main_window.h"
#include "ui/report_view.h"
#include "ui_fixture.h"

namespace zentab::test {
namespace {

std::string styleTag(const QColor& colour, bool underline) {
    return "{" + colour.name().toStdString() + (underline ? "_}" : "}");
}

std::string styleTagOfRgb(Rgb colour, bool underline) {
    return styleTag(QColor(static_cast<int>(redOf(colour)), static_cast<int>(greenOf(colour)),
                           static_cast<int>(blueOf(colour))),
                    underline);
}

// Each line as a reader sees it: its text, with the colour (and "_" when underlined) in braces
// before each stretch that has one.
std::vector<std::string> styledLines(const ReportDocument& document) {
    std::string text;
    std::vector<ReportRun> runs;
    document.snapshot(text, runs);
    std::vector<std::string> lines;
    auto run = runs.begin();
    for (int n = 0; n < document.lineCount(); ++n) {
        const std::size_t begin = document.lineStart(n);
        std::size_t end = n + 1 < document.lineCount() ? document.lineStart(n + 1) : text.size();
        while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\n')) {
            --end;
        }
        std::string styled;
        std::string last;
        for (std::size_t at = begin; at < end;) {
            while (run->start + run->length <= at) {
                ++run;
            }
            const std::string current = styleTagOfRgb(run->colour, run->underline);
            if (current != last) {
                styled += current;
                last = current;
            }
            const std::size_t stretch = std::min(end, run->start + run->length);
            styled.append(text, at, stretch - at);
            at = stretch;
        }
        lines.push_back(styled);
    }
    return lines;
}

std::vector<std::string> styledLines(const ReportView& view) {
    std::vector<std::string> lines;
    for (int n = 0; n < view.lineCount(); ++n) {
        const QString text = view.lineText(n);
        std::string styled;
        std::string last;
        for (const QTextLayout::FormatRange& range : view.lineFormats(n)) {
            const std::string current =
                styleTag(range.format.foreground().color(), range.format.fontUnderline());
            if (current != last) {
                styled += current;
                last = current;
            }
            styled += toReportText(text.mid(range.start, range.length));
        }
        lines.push_back(styled);
    }
    return lines;
}

// The view shows the document: same lines, same colours, same underline.
void expectViewShowsDocument(const ReportView& view, const ReportDocument& document) {
    const std::vector<std::string> shown = styledLines(view);
    const std::vector<std::string> written = styledLines(document);
    ASSERT_EQ(shown.size(), written.size());
    for (std::size_t n = 0; n < shown.size(); ++n) {
        // The first difference only: one wrong line tends to take the rest with it.
        ASSERT_EQ(shown[n], written[n]) << "line " << n;
    }
}

// Piece i of a report written by a test phase: a numbered marker, every form of line break
// (a CR LF also split over two pieces), the five report colours, and underline now and then.
// The view takes in the report a portion of bytes at a time: wide pieces make a report of a
// few portions out of few lines.
void writePiece(Session& s, int i, bool wide = false) {
    static const std::string filler(200, '.');
    char marker[16];
    std::snprintf(marker, sizeof marker, "piece %05d", i);
    static const char* const forms[] = {"\r\n%s%s ", "%s%s\r", "\n%s%s ", "%s%s\n", "%s%s\r\n"};
    char text[256];
    std::snprintf(text, sizeof text, forms[i % 5], marker, wide ? filler.c_str() : "");
    s.writer.append(text, static_cast<ReportColour>((i + i / 5) % 5), i % 3 == 0, false);
}

// Waits for `done` without turning the event loop, as a window thread busy elsewhere would.
template <typename Done> bool waitWithoutEvents(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ReportInWindow : public SnapshotWindowTest {
protected:
    void runToTheEnd(MainWindow& window) {
        ASSERT_TRUE(window.startRun());
        ASSERT_TRUE(turnEventLoopUntil([&] { return !window.driver().workerActive(); }));
    }

    // For a phase that writes while the window thread turns no event loop: the phase calls
    // awaitGo first, the test starts the run with startHeld and lets the phase write with
    // `go = true`, and the phase sets `written` once it has.
    void awaitGo() {
        inPhase = true;
        while (!go) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool startHeld(MainWindow& window) {
        return window.startRun() && turnEventLoopUntil([&] { return inPhase.load(); });
    }

    std::atomic<bool> inPhase{false};
    std::atomic<bool> go{false};
    std::atomic<bool> written{false};
};

TEST_F(ReportInWindow, ManyPiecesWithAClearAmongThemAreShownInOrderWithTheirColours) {
    auto window = newWindow();
    window->session().phases.tableList = [](Session& s) {
        for (int i = 0; i < 1000; ++i) {
            writePiece(s, i, true);
        }
        // On screen by the time the message shows ...
        s.host().showMessage("half way");
        // ... and most likely not on screen yet: none of it may stay after the clear.
        for (int i = 1000; i < 2000; ++i) {
            writePiece(s, i, true);
        }
        s.writer.resetReport();
        for (int i = 2000; i < 5000; ++i) {
            writePiece(s, i, i % 2 == 0);
        }
    };
    runToTheEnd(*window);

    const ReportDocument& report = window->session().report;
    ASSERT_EQ(report.text().find("piece 01999"), std::string::npos);
    ASSERT_NE(report.text().find("piece 04999"), std::string::npos);
    expectViewShowsDocument(window->reportView(), report);
    // Every colour and both kinds of text are there to be checked.
    std::set<std::pair<Rgb, bool>> styles;
    for (const ReportRun& run : report.runs()) {
        styles.insert({run.colour, run.underline});
    }
    EXPECT_EQ(styles.size(), 10u);
}

TEST_F(ReportInWindow, ARealComparisonOfLargeTablesIsShownWhole) {
    // Rows only in Database 1, only in Database 2 and changed ones, a table on each side only:
    // the report uses every colour.
    const std::string db1 = sqliteStreamingConnectString(dir.file("one.sqlite"));
    const std::string db2 = sqliteStreamingConnectString(dir.file("two.sqlite"));
    const std::string rows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 5250) ";
    executeSql(db1,
               {"CREATE TABLE T (id integer PRIMARY KEY, name varchar(20), amount "
                "decimal(10, 2))",
                "INSERT INTO T " + rows + "SELECT x, 'name ' || x, x / 4.0 FROM c WHERE x <= 5000",
                "CREATE INDEX T_name ON T (name)", "CREATE TABLE ONLY1 (a integer)"});
    executeSql(db2, {"CREATE TABLE T (id integer PRIMARY KEY, name varchar(20), amount "
                     "decimal(10, 2))",
                     "INSERT INTO T " + rows +
                         "SELECT x, 'name ' || x, x / 4.0 + (x % 2 = 0) FROM c WHERE x % 7 <> 0",
                     "CREATE TABLE ONLY2 (b integer)"});

    auto window = newWindow();
    Session& session = window->session();
    session.phases = standardPhases();
    for (int number = 1; number <= 2; ++number) {
        StoredSide stored;
        stored.s_ConnectString = number == 1 ? db1 : db2;
        ASSERT_TRUE(openStoredSide(session, number, stored));
        session.settings.side1IsSnapshot = false;
        session.settings.side2IsSnapshot = false;
    }
    runToTheEnd(*window);

    const ReportDocument& report = session.report;
    ASSERT_GT(report.lineCount(), 4000);
    expectViewShowsDocument(window->reportView(), report);
    const ReportColours colours = session.writer.colours();
    std::set<Rgb> used;
    for (const ReportRun& run : report.runs()) {
        used.insert(run.colour);
    }
    // White is the colour of the column headings' separators.
    EXPECT_EQ(used, (std::set<Rgb>{colours.database1, colours.database2, colours.common,
                                   colours.error, colours.text, makeRgb(255, 255, 255)}));
    EXPECT_EQ(prompts->shown, std::vector<QString>{"Zentab has finished comparing the databases"});
}

TEST_F(ReportInWindow, PiecesDoNotWaitForTheWindowAndFindAndPrintReachWhatItHasNotShown) {
    auto window = newWindow();
    const int lines = 1000;
    std::atomic<bool> release{false};
    window->session().phases.tableList = [&](Session& s) {
        awaitGo();
        for (int i = 0; i < lines; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "\r\nline %05d", i);
            s.writer.append(line, static_cast<ReportColour>(i % 5), i % 2 == 0, true);
        }
        written = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    ASSERT_TRUE(startHeld(*window));
    const ReportDocument& report = window->session().report;
    ReportView& view = window->reportView();
    const int before = view.lineCount();

    // The window thread turns no event loop meanwhile: a worker that waited for it would never
    // finish writing.
    go = true;
    const bool finished = waitWithoutEvents([&] { return written.load(); });
    if (!finished) {
        release = true; // a worker held up by the window: let the run end before failing
        turnEventLoopUntil([&] { return !window->driver().workerActive(); });
    }
    ASSERT_TRUE(finished);
    ASSERT_EQ(view.lineCount(), before);

    // Find selects a line the view had not shown.
    window->refreshCommands();
    window->action(CommandId::Find)->trigger();
    auto* find = qobject_cast<FindDialog*>(window->findDialog());
    ASSERT_NE(find, nullptr);
    find->findWhatEdit()->setText("line 00700");
    find->findNextButton()->click();
    EXPECT_EQ(view.selectedText(), "line 00700");
    EXPECT_EQ(view.selection().begin, report.text().find("line 00700"));
    find->close();

    // Print prints the whole report: the view takes in all of it first.
    prompts->printTo = QString::fromStdString(dir.file("report.pdf"));
    window->action(CommandId::Print)->trigger();
    EXPECT_TRUE(readFile(dir.file("report.pdf")).starts_with("%PDF"));
    EXPECT_EQ(view.lineCount(), report.lineCount());

    release = true;
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
    expectViewShowsDocument(view, report);
}

TEST_F(ReportInWindow, AWorkerFarAheadOfTheViewWaitsForIt) {
    auto window = newWindow();
    constexpr std::size_t kMostBehind = 64 << 10;
    window->host().setMostBehind(kMostBehind);
    window->session().phases.tableList = [&](Session& s) {
        awaitGo();
        for (int i = 0; i < 3000; ++i) {
            writePiece(s, i, true);
        }
        written = true;
    };
    ASSERT_TRUE(startHeld(*window));
    const ReportDocument& report = window->session().report;

    // With the window thread turning no event loop, the worker writes on only until it is a
    // few portions ahead of the view, then waits.
    go = true;
    ASSERT_TRUE(waitWithoutEvents([&] { return report.end().offset > kMostBehind; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t reached = report.end().offset;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written.load());
    EXPECT_EQ(report.end().offset, reached);
    EXPECT_LT(reached, std::size_t{512} << 10);

    // As the view takes the report in, the worker goes on to the end.
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
    EXPECT_TRUE(written.load());
    EXPECT_GT(report.end().offset, std::size_t{600} << 10);
    expectViewShowsDocument(window->reportView(), report);
}

// How many lines a report has, and its last line.
struct Shown {
    int lines = 0;
    std::string last;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.lines << " lines, the last \"" << shown.last << '"';
}

Shown shownBy(const ReportDocument& document) {
    std::string last = document.line(document.lineCount() - 1);
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n')) {
        last.pop_back();
    }
    return {document.lineCount(), last};
}

// Records what the view shows whenever the worker asks something.
class ViewWatchingPrompts : public ScriptedPrompts {
public:
    void message(QWidget* parent, const QString& text) override {
        seen.push_back(shown());
        ScriptedPrompts::message(parent, text);
    }
    bool yesNo(QWidget* parent, const QString& text) override {
        seen.push_back(shown());
        return ScriptedPrompts::yesNo(parent, text);
    }
    Answer yesNoCancel(QWidget* parent, const QString& text) override {
        seen.push_back(shown());
        return ScriptedPrompts::yesNoCancel(parent, text);
    }
    std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) override {
        seen.push_back(shown());
        return ScriptedPrompts::chooseFile(parent, request);
    }

    const ReportView* view = nullptr;
    std::vector<Shown> seen;

private:
    Shown shown() const {
        return {view->lineCount(), toReportText(view->lineText(view->lineCount() - 1))};
    }
};

TEST_F(ReportInWindow, BoxesAndQuestionsComeAfterTheLinesWrittenBeforeThem) {
    auto answers = std::make_unique<ViewWatchingPrompts>();
    ViewWatchingPrompts& watching = *answers;
    auto window = newWindow(std::move(answers));
    watching.view = &window->reportView();
    // A slice of no time takes in one portion of the report: each batch below takes the window
    // several slices, on any machine.
    window->host().setMirrorSlice(std::chrono::milliseconds(0));
    std::vector<Shown> expected;
    // Counted: the phase writes a batch each time the test lets it.
    std::atomic<int> batchesLet{0};
    std::atomic<int> batchesWritten{0};
    window->session().phases.tableList = [&](Session& s) {
        const std::function<void()> asks[] = {
            [&] { s.host().showMessage("a message"); },
            [&] { s.host().askYesNo("a question"); },
            [&] { s.host().askYesNoCancel("a question with Cancel"); },
            [&] {
                s.host().chooseFile(FileRequest{"Text Format (*.txt) | *.txt||", "txt", true});
            },
        };
        inPhase = true;
        int piece = 0;
        for (const auto& ask : asks) {
            while (batchesLet <= batchesWritten) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (const int end = piece + 1000; piece < end; ++piece) {
                writePiece(s, piece, true);
            }
            expected.push_back(shownBy(s.report));
            ++batchesWritten;
            ask();
        }
    };
    ASSERT_TRUE(startHeld(*window));
    for (int ask = 1; ask <= 4; ++ask) {
        // Each batch is written while the window is not turning, so all of it waits to be
        // shown when the question comes.
        ++batchesLet;
        ASSERT_TRUE(waitWithoutEvents([&] { return batchesWritten == ask; }));
        ASSERT_TRUE(turnEventLoopUntil([&] { return std::ssize(watching.seen) >= ask; }));
    }
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));

    // The run's own message, "finished", comes last, after the end line.
    ASSERT_EQ(watching.seen.size(), 5u);
    expected.push_back(shownBy(window->session().report));
    EXPECT_TRUE(expected.back().last.starts_with("--- End of Zentab ---"));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(watching.seen[i], expected[i]) << "box " << i;
    }
}

// Counts the view's repaints while it shows less than the whole document.
class PaintCounter : public QObject {
public:
    PaintCounter(const ReportView& view, const ReportDocument& document)
        : view_(view), document_(document) {
        view.viewport()->installEventFilter(this);
    }
    ~PaintCounter() override { view_.viewport()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && view_.lineCount() < document_.lineCount()) {
            ++whileBehind;
        }
        return false;
    }

    int whileBehind = 0;

private:
    const ReportView& view_;
    const ReportDocument& document_;
};

TEST_F(ReportInWindow, TheWindowRepaintsAndAnswersPauseAndStopWhileTheViewCatchesUp) {
    auto window = newWindow();
    Session& session = window->session();
    // A slice of no time takes in one portion of the report: the report below takes the window
    // many slices, on any machine, and each is repainted.
    window->host().setMirrorSlice(std::chrono::milliseconds(0));
    window->reportView().setRepaintPace(std::chrono::milliseconds(0));
    session.phases.tableList = [&](Session& s) {
        awaitGo();
        for (int i = 0; i < 2000; ++i) {
            writePiece(s, i, true);
        }
        written = true;
        for (;;) {
            s.pauseStopCheck();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    ASSERT_TRUE(startHeld(*window));
    go = true;
    ASSERT_TRUE(waitWithoutEvents([&] { return written.load(); }));

    // The window repaints between the slices.
    const ReportDocument& report = session.report;
    const ReportView& view = window->reportView();
    PaintCounter paints(view, report);
    ASSERT_TRUE(turnEventLoopUntil(
        [&] { return paints.whileBehind >= 2 || view.lineCount() == report.lineCount(); }));
    EXPECT_GE(paints.whileBehind, 2) << "the view took in the whole report in one go";

    ControlPanel* panel = window->controlPanel();
    ASSERT_NE(panel, nullptr);
    window->refreshCommands();
    panel->button(ControlPanel::Button::Pause)->click();
    window->refreshCommands();
    EXPECT_EQ(window->windowTitle(), "Paused - Zentab");
    EXPECT_TRUE(panel->button(ControlPanel::Button::Resume)->isEnabled());

    prompts->yesNoAnswers = {true};
    panel->button(ControlPanel::Button::Stop)->click();
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
    EXPECT_EQ(view.lineText(view.lineCount() - 1), "Zentab Stopped ...");
    expectViewShowsDocument(view, report);
}

} // namespace
} // namespace zentab::test
