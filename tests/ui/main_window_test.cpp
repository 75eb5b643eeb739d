// A run in the real window under a real event loop: the worker's report pieces, captions and
// panel updates reach the window in order, the commands of the menus and the toolbar follow the
// run, a paused run can be stopped, and closing or destroying the window during a run ends the
// worker without a deadlock.

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/database_source.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"
#include "ui/dialogs/control_panel.h"
#include "ui/main_window.h"
#include "ui/report_view.h"
#include "ui_fixture.h"

namespace zentab::test {
namespace {

// The confirmation asked before a run is stopped, once for each Stop or close during a run.
const QString kStopQuestion =
    "You won't be able to resume this Zentab if you stop it.\nAre you sure you want to stop?";
const QString kPanelRefused = "Please wait until Zentab is finished to close the control panel.";

// In the piece test every CR is followed by an LF somewhere in the joined report text, so removing
// all CRs leaves one "\n" per line break, as the view's lines are joined below.
std::string withoutCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The view must hold at least one line.
QString lastBlock(const ReportView& view) {
    return view.lineText(view.lineCount() - 1);
}

class WindowRun : public SnapshotWindowTest {
protected:
    // A table-list phase that polls the run-control flags until the run is stopped, keeping
    // the worker busy with calls into the window meanwhile.
    void pollUntilStopped(MainWindow& window) {
        // Reset before the phase is installed, so a test waits for this run's phase and not an
        // earlier one.
        inPhase = false;
        // The loop has no exit, so the phase is only left by an exception unwinding through it.
        // The Leaving guard's destructor still runs then and counts the exit, which the destroy
        // test compares with the entries.
        window.session().phases.tableList = [this](Session& s) {
            struct Leaving {
                std::atomic<int>& count;
                ~Leaving() { ++count; }
            } leaving{phasesLeft};
            ++phasesEntered;
            s.setPanelCaption("Analyzing Databases ...");
            s.host().panelAddObject("T1");
            s.host().progressSetRange(0, 10);
            s.host().progressSetStep(1);
            // Set only after the caption, object and progress calls, so a test that sees it true
            // can expect those updates to have been issued.
            inPhase = true;
            for (;;) {
                s.pauseStopCheck();
                s.host().progressStepIt();
                // The short sleep keeps the worker calling into the window often without spinning
                // at full speed.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
    }

    // Atomics, as the worker thread writes them while the test thread reads them.
    std::atomic<bool> inPhase{false};
    std::atomic<int> phasesEntered{0};
    std::atomic<int> phasesLeft{0};
};

TEST_F(WindowRun, WorkerPiecesReachTheViewInOrderWithTheirColours) {
    auto window = newWindow();
    Session& session = window->session();
    // A constant, so the capture-less lambda below can still read it.
    const int pieces = 600;
    session.phases.tableList = [](Session& s) {
        for (int i = 0; i < pieces; ++i) {
            char number[16];
            // "piece %04d" needs 11 bytes with its terminator up to 9999, well within the 16.
            std::snprintf(number, sizeof number, "piece %04d", i);
            // Every form of line break, including a CR LF split over two pieces.
            std::string text;
            // Worked case: piece 1 ends in "\r" and piece 2 starts with "\n", which makes one CR
            // LF split over two appends. Piece 3's bare "\n" is followed by piece 4's "\r\n\r\n".
            switch (i % 4) {
            case 0:
                text = std::string("\r\n\r\n") + number + ' ';
                break;
            case 1:
                text = std::string(number) + '\r';
                break;
            case 2:
                text = std::string("\n") + number + ' ';
                break;
            default:
                text = std::string(number) + '\n';
                break;
            }
            // The colour cycles through five values and every seventh piece is underlined; both
            // are checked in the view below.
            s.writer.append(text, static_cast<ReportColour>(i % 5), i % 7 == 0, true);
        }
    };
    ASSERT_TRUE(window->startRun());
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));

    const ReportView& view = window->reportView();
    const std::string text = session.report.text();
    ASSERT_NE(text.find("piece 0599"), std::string::npos);
    std::string shown;
    for (int n = 0; n < view.lineCount(); ++n) {
        // Rebuilds the report from the view's lines, converted back to report bytes, with "\n"
        // between lines and none after the last.
        shown += toReportText(view.lineText(n)) + (n + 1 < view.lineCount() ? "\n" : "");
    }
    EXPECT_EQ(shown, withoutCr(text));
    EXPECT_EQ(view.lineCount(), session.report.lineCount());
    EXPECT_TRUE(lastBlock(view).startsWith("--- End of Zentab --- Elapsed Time: "));

    // Samples pieces 0, 37, ... 592, 17 in all. Every piece is ASCII, so the byte column in the
    // report equals the character column of the view's format ranges.
    for (int i = 0; i < pieces; i += 37) {
        char marker[16];
        std::snprintf(marker, sizeof marker, "piece %04d", i);
        const std::size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos) << i;
        const int line = session.report.lineOfOffset(at);
        const int column = static_cast<int>(at - session.report.lineStart(line));
        const QList<QTextLayout::FormatRange> formats = view.lineFormats(line);
        const auto range = std::find_if(formats.begin(), formats.end(), [&](const auto& r) {
            return r.start <= column && column < r.start + r.length;
        });
        ASSERT_NE(range, formats.end()) << i;
        // The expected colour comes from the writer's own colour table, split into its red, green
        // and blue parts.
        const Rgb rgb = session.writer.colours().of(static_cast<ReportColour>(i % 5));
        EXPECT_EQ(range->format.foreground().color(),
                  QColor(static_cast<int>(redOf(rgb)), static_cast<int>(greenOf(rgb)),
                         static_cast<int>(blueOf(rgb))))
            << i;
        EXPECT_EQ(range->format.fontUnderline(), i % 7 == 0) << i;
    }
    EXPECT_EQ(prompts->shown, std::vector<QString>{"Zentab has finished comparing the databases"});
    EXPECT_EQ(window->windowTitle(), "Ready - Zentab");
}

TEST_F(WindowRun, ProgressPositionsArriveWithoutHoldingUpTheWorkerAndInOrder) {
    auto window = newWindow();
    // round is the test's permission for the worker to start each round; sent tells the test which
    // round the worker has finished sending.
    std::atomic<int> round{0};
    std::atomic<int> sent{0};
    const int last = 50000;
    window->session().phases.tableList = [&](Session& s) {
        for (int r = 1; r <= 2; ++r) {
            while (round < r) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            s.host().progressSetRange(0, last);
            // 50000 positions in a tight loop; the worker must not wait for the window to show
            // each one.
            for (int pos = 1; pos <= last; ++pos) {
                s.host().progressSetPos(pos);
            }
            if (r == 2) {
                // A new range right after the positions: none of them may land after it.
                s.host().progressSetRange(0, last);
            }
            sent = r;
        }
        // Holds the run open so the panel and its bar stay while the test checks them.
        while (round < 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    ASSERT_TRUE(window->startRun());
    round = 1;
    ASSERT_TRUE(turnEventLoopUntil([&] { return sent == 1; }));
    ControlPanel* panel = window->controlPanel();
    ASSERT_NE(panel, nullptr);
    // However many positions were merged on the way, the newest one is shown.
    EXPECT_TRUE(turnEventLoopUntil([&] { return panel->progressBar()->value() == last; }));

    round = 2;
    ASSERT_TRUE(turnEventLoopUntil([&] { return sent == 2; }));
    // Long enough for a position held back to have been shown.
    QTest::qWait(200);
    // The second round ended with a new range, and the bar shows 0 after it. Any position shown
    // after that range would leave a non-zero value here.
    EXPECT_EQ(panel->progressBar()->value(), 0);
    round = 3;
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
}

// A menu as the user reads it: each entry's text and shortcuts ("; " between several), "-"
// for a separator.
struct MenuLook {
    QString title;
    std::vector<std::pair<QString, QString>> entries;
};

// Five menus in menu-bar order; the Zentab menu ends with two adjacent separators while no recent
// files are listed.
const MenuLook kMenus[] = {
    {"&Zentab",
     {{"&Start Zentab", "Ctrl+N"},
      {"&Rerun Last", "Ctrl+L"},
      {"Start S&QL Compare", "Ctrl+J"},
      {"R&erun Last SQL Compare", "Ctrl+M"},
      {"-", ""},
      {"S&ave Report", "Ctrl+S"},
      {"-", ""},
      {"&Open Configuration", "Ctrl+O"},
      {"&Save Configuration", ""},
      {"Save &Configuration as...", ""},
      {"-", ""},
      {"Create Database Snapshot", ""},
      {"-", ""},
      {"-", ""}, // the recent files go between these two
      {"E&xit", ""}}},
    {"&Action",
     {{"S&kip...", "Ctrl+K"},
      {"&Resume...", "Ctrl+R"},
      {"&Pause...", "Ctrl+P"},
      {"&Stop...", "Ctrl+T"}}},
    {"&Edit",
     {{"&Copy", "Ctrl+C; Ctrl+Ins"},
      {"Save selection as CSV ...", ""},
      {"&Find", "Ctrl+F"},
      {"-", ""},
      {"Font", ""},
      {"Colors", ""},
      {"-", ""},
      {"Print", ""}}},
    {"&View", {{"&Toolbar", ""}, {"&Status Bar", ""}}},
    {"&Help", {{"&Help Topics", ""}, {"-", ""}, {"&About Zentab...", ""}}},
};

// The toolbar from the left: each button's tooltip, "|" for a separator.
const QString kToolBar[] = {
    "Start Zentab (Ctrl+N)",
    "Rerun last (Ctrl+L)",
    "|",
    "Start SQL (Ctrl+J)",
    "Rerun SQL (Ctrl+M)",
    "|",
    "Save Report (Ctrl+S)",
    "|",
    "Open Configuration (Ctrl+O)",
    "Save Configuration",
    "Save Configuration As",
    "|",
    "Snapshot",
    "|",
    "Copy (Ctrl+C)",
    "Find (Ctrl+F)",
    "|",
    "Print",
    "|",
    "About",
    "Help",
    "|",
    "Skip to next table",
    "Resume",
    "Pause",
    "Stop",
};

// PortableText gives the same key names on every platform, so the expected strings hold regardless
// of native key symbols.
QString shortcutsOf(const QAction& action) {
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts()) {
        keys << key.toString(QKeySequence::PortableText);
    }
    return keys.join("; ");
}

// Null when there is no toolbar or more than one, which fails the tests that need it.
QToolBar* toolBarOf(MainWindow& window) {
    const QList<QToolBar*> bars = window.findChildren<QToolBar*>();
    return bars.size() == 1 ? bars.front() : nullptr;
}

// Found by its title with the mnemonic; null if no such menu exists.
QMenu* actionMenu(MainWindow& window) {
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() == "&Action") {
            return menu->menu();
        }
    }
    return nullptr;
}

TEST_F(WindowRun, MenusAndToolbarHoldEveryCommandInOrder) {
    auto window = newWindow();
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), std::ssize(kMenus));
    for (qsizetype m = 0; m < menus.size(); ++m) {
        const MenuLook& expected = kMenus[m];
        SCOPED_TRACE(expected.title.toStdString());
        EXPECT_EQ(menus[m]->text(), expected.title);
        const QList<QAction*> entries = menus[m]->menu()->actions();
        ASSERT_EQ(entries.size(), std::ssize(expected.entries));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const auto& [text, keys] = expected.entries[static_cast<std::size_t>(i)];
            // A separator is compared as "-", as in the table above.
            EXPECT_EQ(entries[i]->isSeparator() ? QString("-") : entries[i]->text(), text);
            EXPECT_EQ(shortcutsOf(*entries[i]), keys) << text.toStdString();
        }
    }

    QToolBar* bar = toolBarOf(*window);
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> buttons = bar->actions();
    ASSERT_EQ(buttons.size(), std::ssize(kToolBar));
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QString& expected = kToolBar[i];
        SCOPED_TRACE(expected.toStdString());
        if (expected == "|") {
            EXPECT_TRUE(buttons[i]->isSeparator());
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(buttons[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), expected);
        // Every button has a picture: the theme's, or our own drawing.
        EXPECT_FALSE(button->icon().pixmap(24, 24).isNull());
        EXPECT_FALSE(buttons[i]->statusTip().isEmpty());

        // The prompt replaces "Ready" while the pointer is on the button.
        QTest::mouseMove(button);
        EXPECT_TRUE(turnEventLoopUntil([&] {
            return window->statusBar()->currentMessage() == buttons[i]->statusTip();
        })) << window->statusBar()->currentMessage().toStdString();
        QTest::mouseMove(window->statusBar());
    }
    EXPECT_EQ(window->action(CommandId::Stop)->statusTip(), "Stop the current run");
    EXPECT_EQ(window->action(CommandId::SaveCsv)->statusTip(), "Save selected text as a CSV file.");
}

TEST_F(WindowRun, CommandsAreEnabledByTheirRulesThroughoutARun) {
    auto window = newWindow();
    Session& session = window->session();
    pollUntilStopped(*window);
    QMenu* menu = actionMenu(*window);
    ASSERT_NE(menu, nullptr);
    QToolBar* bar = toolBarOf(*window);
    ASSERT_NE(bar, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    using Enabled = std::array<bool, 4>; // Skip, Resume, Pause, Stop
    auto menuState = [&] {
        Enabled state{};
        for (std::size_t i = 0; i < state.size(); ++i) {
            state[i] = menu->actions()[static_cast<qsizetype>(i)]->isEnabled();
        }
        return state;
    };
    // The run controls are the toolbar's last four actions; with the 26 listed entries they begin
    // at index 22, so barButton(2) is Pause and barButton(3) is Stop.
    const qsizetype firstRunControl = bar->actions().size() - 4;
    auto barState = [&] {
        Enabled state{};
        for (std::size_t i = 0; i < state.size(); ++i) {
            const qsizetype at = firstRunControl + static_cast<qsizetype>(i);
            state[i] = bar->widgetForAction(bar->actions()[at])->isEnabled();
        }
        return state;
    };
    auto barButton = [&](int index) {
        return qobject_cast<QToolButton*>(
            bar->widgetForAction(bar->actions()[firstRunControl + index]));
    };

    struct Step {
        const char* name;
        std::function<void()> act;
        Enabled expected;
        QString title; // empty: not looked at
    } steps[] = {
        {"idle", [] {}, {false, false, false, false}, "Ready - Zentab"},
        {"running a list phase",
         [&] {
             ASSERT_TRUE(window->startRun());
             ASSERT_TRUE(turnEventLoopUntil([&] { return inPhase.load(); }));
         },
         {false, false, true, true},
         ""},
        // The worker allows Skip behind the window's back: only the refresh can notice.
        {"a data phase allows Skip",
         [&] { session.control.skipAllowed = true; },
         {true, false, true, true},
         ""},
        {"Skip from the menu",
         [&] {
             // The flag is cleared again so a Skip request does not linger into the later steps.
             menu->actions()[0]->trigger();
             EXPECT_TRUE(session.control.skipRequested);
             session.control.skipRequested = false;
         },
         {true, false, true, true},
         ""},
        {"Pause from the toolbar",
         [&] { barButton(2)->click(); },
         {false, true, false, true},
         "Paused - Zentab"},
        {"Resume by its shortcut",
         [&] { QTest::keySequence(window.get(), QKeySequence("Ctrl+R")); },
         {true, false, true, true},
         "Retrieving Database Information - Zentab"},
        {"Pause by its shortcut",
         [&] { QTest::keySequence(window.get(), QKeySequence("Ctrl+P")); },
         {false, true, false, true},
         "Paused - Zentab"},
        {"Resume from the menu",
         [&] { menu->actions()[1]->trigger(); },
         {true, false, true, true},
         ""},
        {"the data phase ends",
         [&] { session.control.skipAllowed = false; },
         {false, false, true, true},
         ""},
        {"Stop from the toolbar, answered Yes",
         [&] {
             // The stop question is answered Yes; the step waits until the worker has ended.
             prompts->yesNoAnswers = {true};
             barButton(3)->click();
             ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
         },
         {false, false, false, false},
         "Ready - Zentab"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // An ASSERT inside a step's lambda only returns from that lambda, so the loop checks for a
        // fatal failure and stops here.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        // No explicit refresh: the window's own timer has to catch up with the worker.
        EXPECT_TRUE(turnEventLoopUntil([&] { return menuState() == step.expected; }));
        EXPECT_EQ(menuState(), step.expected);
        EXPECT_EQ(barState(), step.expected);
        if (!step.title.isEmpty()) {
            EXPECT_EQ(window->windowTitle(), step.title);
        }
    }
    EXPECT_EQ(lastBlock(window->reportView()), "Zentab Stopped ...");
}

TEST_F(WindowRun, StopWhilePausedEndsTheRunWithTheStopLine) {
    auto window = newWindow();
    Session& session = window->session();
    pollUntilStopped(*window);
    // Three runs in the same window, so each new run must start cleanly after a stopped one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        prompts->shown.clear();
        inPhase = false;
        ASSERT_TRUE(window->startRun());
        ControlPanel* panel = window->controlPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(turnEventLoopUntil([&] { return inPhase.load(); }));
        EXPECT_EQ(panel->caption(), "Analyzing Databases ...");
        // The phase's one panel object is found at index 0 when searching from the start.
        EXPECT_EQ(panel->findObject(0, "T1"), 0);

        // The panel refuses to close while the run goes on.
        EXPECT_FALSE(panel->close());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(prompts->shown, std::vector<QString>{kPanelRefused});

        panel->button(ControlPanel::Button::Pause)->click();
        // Refreshes at once instead of waiting for the window's timer, so the checks below see the
        // paused state.
        window->refreshCommands();
        EXPECT_EQ(window->windowTitle(), "Paused - Zentab");
        EXPECT_TRUE(panel->button(ControlPanel::Button::Resume)->isEnabled());
        EXPECT_FALSE(panel->button(ControlPanel::Button::Pause)->isEnabled());
        EXPECT_FALSE(panel->button(ControlPanel::Button::Skip)->isEnabled());
        EXPECT_TRUE(window->action(CommandId::Resume)->isEnabled());
        EXPECT_FALSE(window->action(CommandId::Pause)->isEnabled());

        prompts->yesNoAnswers = {true};
        panel->button(ControlPanel::Button::Stop)->click();
        ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));

        // The refusal from the attempt to close the panel, then the single stop question.
        EXPECT_EQ(prompts->shown, (std::vector<QString>{kPanelRefused, kStopQuestion}));
        EXPECT_EQ(lastBlock(window->reportView()), "Zentab Stopped ...");
        EXPECT_TRUE(session.report.text().ends_with("\r\n\r\nZentab Stopped ..."));
        EXPECT_EQ(window->windowTitle(), "Ready - Zentab");
        EXPECT_EQ(session.lastOutcome, RunOutcome::Stopped);
        window->refreshCommands();
        for (CommandId id :
             {CommandId::Skip, CommandId::Resume, CommandId::Pause, CommandId::Stop}) {
            QAction* action = window->action(id);
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
        // After the run the panel may close.
        EXPECT_TRUE(panel->close());
    }
}

// A statement comparison has no control panel of its own: the panel of the run before goes away,
// without the refusal that closing it during a run would give.
TEST_F(WindowRun, AStatementComparisonPutsAwayThePanelOfTheRunBefore) {
    // This run uses the fixture's phases and is allowed to end; the control panel it showed stays
    // visible.
    auto window = newWindow();
    ASSERT_TRUE(window->startRun());
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
    ControlPanel* panel = window->controlPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    prompts->shown.clear();

    ASSERT_TRUE(window->driver().startSqlCompareRun());
    ASSERT_TRUE(turnEventLoopUntil([&] { return !window->driver().workerActive(); }));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(prompts->shown, std::vector<QString>{"Zentab has finished comparing the databases"});
}

TEST_F(WindowRun, ClosingDuringARunAsksThenStopsTheWorkerAndCloses) {
    // Four rounds; the odd ones pause before closing, so a paused run must also be stopped by a
    // close.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        auto window = newWindow();
        pollUntilStopped(*window);
        ASSERT_TRUE(window->startRun());
        ASSERT_TRUE(turnEventLoopUntil([&] { return inPhase.load(); }));
        if (round % 2 == 1) {
            window->driver().pause();
        }

        // No to the stop question cancels the close, and the run goes on.
        prompts->yesNoAnswers = {false};
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->session().control.running);

        // Once stopped, the report is unsaved: keeping it open is the user's choice.
        prompts->yesNoAnswers = {true};
        // After Yes to stop, the question about the unsaved report is answered No.
        prompts->yesNoCancelAnswers = {Answer::No};
        window->close();
        // The close is waited for on the event loop instead of being checked at once.
        ASSERT_TRUE(turnEventLoopUntil([&] { return !window->isVisible(); }));
        EXPECT_FALSE(window->driver().workerActive());
        // One stop question for each close, then the question about the unsaved report.
        EXPECT_EQ(prompts->shown,
                  (std::vector<QString>{kStopQuestion, kStopQuestion, kReportNotSaved}));
        EXPECT_EQ(lastBlock(window->reportView()), "Zentab Stopped ...");
    }
}

TEST_F(WindowRun, DestroyingTheWindowDuringARunLeavesNoWorker) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        auto window = newWindow();
        pollUntilStopped(*window);
        ASSERT_TRUE(window->startRun());
        // Odd rounds destroy a paused run inside the phase; even rounds destroy it right after the
        // start, possibly before the phase is entered.
        if (round % 2 == 1) {
            ASSERT_TRUE(turnEventLoopUntil([&] { return inPhase.load(); }));
            window->driver().pause();
        }
        window.reset(); // returns only once the worker has ended
        // The counters add up over all rounds, so equality means every phase entered so far was
        // also left, including the case where none was entered.
        EXPECT_EQ(phasesLeft.load(), phasesEntered.load());
    }
}

TEST_F(WindowRun, AutomaticRunToAFileEndsTheProgramOnceTheWorkerHasEnded) {
    auto window = newWindow();
    Session& session = window->session();
    session.autoStartPath = dir.file("nightly.zcf");
    session.settings.b_OnlyToFile = true;
    session.settings.s_AutoSaveFile = dir.file("report.txt");
    session.phases.tableList = [](Session& s) {
        s.writer.append("\r\nthe table list", ReportColour::Text, false, true);
    };
    // The elapsed time in the file must not depend on crossing a second of the wall clock.
    window->driver().setClock([] { return std::time_t{1000}; });
    ASSERT_TRUE(window->startRun());

    // The program's event loop: ending the program leaves it with the status.
    QTimer::singleShot(30000, window.get(), [] { QCoreApplication::exit(99); }); // a hang
    EXPECT_EQ(QCoreApplication::exec(), 0);

    EXPECT_FALSE(window->driver().workerActive());
    EXPECT_TRUE(prompts->shown.empty());
    // Both database sides are released once the automatic run has ended.
    EXPECT_FALSE(session.side1 || session.side2);
    // The file holds the whole report with CR LF line breaks, ending in the end line; no prompt
    // was shown on the way.
    EXPECT_EQ(readFile(dir.file("report.txt")),
              "< DATABASE 1:  one.zsn\r\n> DATABASE 2:  two.zsn\r\nthe table list"
              "\r\n\r\n--- End of Zentab --- Elapsed Time: 00:00:00 ---");
}

} // namespace
} // namespace zentab::test
