// zentab-bench-window: one comparison in the real main window (run it on the offscreen platform),
// measured from inside the program. Prints one line of key=value pairs:
//   shown_s       start of the run until the finish message, which comes once the view shows
//                 the whole report
//   written_s     start of the run until the report document last grew (to a tick)
//   max_gap_ms    the largest gap between two turns of the event loop, seen by a timer that
//                 ticks every 5 ms during the run: how long a click or a repaint may have waited
//   lines, bytes  the report's size; view_ok=1 when the view has every line of the document
//   peak_rss_mib  the process's peak resident memory
// With --pause-at MS, the Pause button is clicked MS after the start and Resume a second later;
// with --stop-at MS, the Stop button (the question answered Yes). Each adds how late the click
// came (click_late_ms), and how long the worker took to stop writing (pause_ms, stop_ms) and
// the view to show the stop line (stop_shown_ms). The program ends at the finish message or,
// after a stop, once the run has ended.
//
//   zentab-bench-window --db1 CONNECT --db2 CONNECT [--pause-at MS] [--stop-at MS]

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "db/library_settings.h"
#include "engine/stored_side.h"
#include "ui/dialogs/control_panel.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/report_view.h"

namespace {

using zentab::ControlPanel;

long peakRssKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Answers Yes to every question and notes when the finish message came.
class BenchPrompts : public zentab::Prompts {
public:
    explicit BenchPrompts(const QElapsedTimer& clock) : clock_(clock) {}
    void message(QWidget*, const QString& text) override {
        if (text == "Zentab has finished comparing the databases") {
            finishedMs = clock_.elapsed();
        } else {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        }
    }
    bool yesNo(QWidget*, const QString&) override { return true; }
    zentab::Answer yesNoCancel(QWidget*, const QString&) override { return zentab::Answer::No; }

    qint64 finishedMs = -1;

private:
    const QElapsedTimer& clock_;
};

// The event loop's turns and the document's growth, seen every few milliseconds.
struct Watch {
    qint64 lastTickMs = 0;
    qint64 maxGapMs = 0;
    std::size_t lastEnd = 0;
    qint64 lastGrowthMs = 0;
};

bool openSide(zentab::MainWindow& window, int number, const char* connect) {
    zentab::StoredSide stored;
    stored.s_ConnectString = connect;
    return zentab::openStoredSide(window.session(), number, stored);
}

} // namespace

int main(int argc, char** argv) {
    // As the desktop program does, before any driver is loaded.
    zentab::setUpSqliteLibrary();
    QApplication app(argc, argv);
    const char* db[2] = {nullptr, nullptr};
    qint64 pauseAt = -1;
    qint64 stopAt = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--db1") == 0) {
            db[0] = argv[i + 1];
        } else if (std::strcmp(argv[i], "--db2") == 0) {
            db[1] = argv[i + 1];
        } else if (std::strcmp(argv[i], "--pause-at") == 0) {
            pauseAt = std::atoll(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--stop-at") == 0) {
            stopAt = std::atoll(argv[i + 1]);
        }
    }
    if (db[0] == nullptr || db[1] == nullptr) {
        std::fprintf(stderr, "usage: zentab-bench-window --db1 CONNECT --db2 CONNECT "
                             "[--pause-at MS] [--stop-at MS]\n");
        return 2;
    }

    QElapsedTimer clock;
    auto window = std::make_unique<zentab::MainWindow>();
    auto prompts = std::make_unique<BenchPrompts>(clock);
    BenchPrompts& answers = *prompts;
    window->host().setPrompts(std::move(prompts));
    window->resize(1200, 800);
    window->show();
    const zentab::ReportDocument& document = window->session().report;

    Watch watch;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        watch.maxGapMs = std::max(watch.maxGapMs, now - watch.lastTickMs);
        watch.lastTickMs = now;
        const std::size_t end = document.end().offset;
        if (end != watch.lastEnd) {
            watch.lastEnd = end;
            watch.lastGrowthMs = now;
        }
        if (answers.finishedMs >= 0 || !window->driver().workerActive()) {
            QCoreApplication::quit();
        }
    });

    clock.start();
    if (!openSide(*window, 1, db[0]) || !openSide(*window, 2, db[1])) {
        std::fprintf(stderr, "zentab-bench-window: a side could not be opened\n");
        return 2;
    }
    if (!window->startRun()) {
        return 2;
    }
    ticker.start();

    // Clicks on the control panel; each notes how late it came and when the report stopped.
    qint64 clickLateMs = 0;
    qint64 pauseClickMs = -1;
    qint64 pausedAtMs = -1;
    qint64 stopClickMs = -1;
    auto click = [&](qint64 at, ControlPanel::Button button, qint64* clickedMs) {
        QTimer::singleShot(static_cast<int>(at - clock.elapsed()), Qt::PreciseTimer, window.get(),
                           [&, at, button, clickedMs] {
                               const qint64 now = clock.elapsed();
                               clickLateMs = std::max(clickLateMs, now - at);
                               *clickedMs = now;
                               if (ControlPanel* panel = window->controlPanel()) {
                                   window->refreshCommands();
                                   panel->button(button)->click();
                               }
                           });
    };
    qint64 resumeClickMs = -1;
    if (pauseAt >= 0) {
        click(pauseAt, ControlPanel::Button::Pause, &pauseClickMs);
        // Just before Resume: the last growth seen while paused is the worker's reaction.
        QTimer::singleShot(static_cast<int>(pauseAt + 995 - clock.elapsed()), Qt::PreciseTimer,
                           window.get(), [&] { pausedAtMs = watch.lastGrowthMs; });
        click(pauseAt + 1000, ControlPanel::Button::Resume, &resumeClickMs);
    }
    if (stopAt >= 0) {
        click(stopAt, ControlPanel::Button::Stop, &stopClickMs);
    }

    QApplication::exec();
    const qint64 endedMs = clock.elapsed();

    const zentab::ReportView& view = window->reportView();
    const int lines = document.lineCount();
    const bool viewOk = view.lineCount() == lines;
    std::printf("shown_s=%.3f written_s=%.3f max_gap_ms=%lld lines=%d bytes=%zu view_ok=%d "
                "peak_rss_mib=%.1f",
                (answers.finishedMs >= 0 ? answers.finishedMs : endedMs) / 1000.0,
                watch.lastGrowthMs / 1000.0, static_cast<long long>(watch.maxGapMs), lines,
                document.end().offset, viewOk ? 1 : 0, peakRssKib() / 1024.0);
    if (pauseClickMs >= 0 || stopClickMs >= 0) {
        std::printf(" click_late_ms=%lld", static_cast<long long>(clickLateMs));
    }
    if (pauseClickMs >= 0 && pausedAtMs >= 0) {
        std::printf(" pause_ms=%lld",
                    static_cast<long long>(std::max<qint64>(0, pausedAtMs - pauseClickMs)));
    }
    if (stopClickMs >= 0) {
        const bool stopShown = view.lineText(view.lineCount() - 1) == "Zentab Stopped ...";
        std::printf(" stop_ms=%lld stop_shown_ms=%lld",
                    static_cast<long long>(std::max<qint64>(0, watch.lastGrowthMs - stopClickMs)),
                    static_cast<long long>(stopShown ? endedMs - stopClickMs : -1));
    }
    std::printf("\n");
    // The window stops a run still going and waits for its worker.
    window.reset();
    return viewOk ? 0 : 1;
}
