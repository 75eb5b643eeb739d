#pragma once
// The desktop program's RunHost. Lives on the window thread; a call that arrives on the worker
// runs on the window thread while the worker waits, except the report's growth: the view takes
// that in from the report document in time slices of the window thread while the worker goes
// on writing, and catches up before any box or question of the worker is shown.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/report_document.h"
#include "engine/run_host.h"

class QPrinter;
class QWidget;

namespace zentab {

class ControlPanel;
class ReportView;

// The modal boxes and file dialogs; tests replace them to answer without a user.
// Window thread.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void message(QWidget* parent, const QString& text);
    virtual bool yesNo(QWidget* parent, const QString& text);
    virtual Answer yesNoCancel(QWidget* parent, const QString& text);
    // The chosen path, or nullopt when cancelled.
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request);
    // The system font dialog opened on `current`; nullopt when cancelled.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& current);
    // The "Colors" dialog opened on `current`; nullopt when cancelled.
    virtual std::optional<ReportColours> chooseColours(QWidget* parent,
                                                       const ReportColours& current);
    // The system print dialog for `printer` (no page range, no selection); false when
    // cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer);
    // The program's name and version.
    virtual void about(QWidget* parent, const QString& text);
};

// "RTF Format (*.rtf) | *.rtf|Text Format (*.txt) | *.txt||" as Qt name filters:
// {"RTF Format (*.rtf)", "Text Format (*.txt)"}.
QStringList qtNameFilters(const std::string& filter);

// Report text and names are 8-bit in the locale's code page.
QString fromReportText(std::string_view text);
std::string toReportText(const QString& text);
// A report colour (red in the low byte) as a Qt colour.
QColor toQColor(Rgb colour);

class QtHost : public QObject, public RunHost {
    Q_OBJECT
public:
    explicit QtHost(QObject* parent = nullptr);
    ~QtHost() override;

    // Wiring, done by the main window on the window thread before any run. The report pieces
    // the worker writes reach the view through the document it mirrors.
    void setWindow(QWidget* window);
    void setReportView(ReportView* view);
    // Replaces the control panel by a new one and returns it.
    void setPanelFactory(std::function<ControlPanel*()> factory) {
        panelFactory_ = std::move(factory);
    }
    void setPrompts(std::unique_ptr<Prompts> prompts);
    // Told on the window thread when the worker reports the end of its run, and when an
    // automatic run wants the program to end; the worker may still be returning then.
    void setRunEndedHandler(std::function<void()> handler) {
        runEndedHandler_ = std::move(handler);
    }
    void setEndProgramHandler(std::function<void(int)> handler) {
        endProgramHandler_ = std::move(handler);
    }
    // The window thread's time for one slice of taking in the report (tests shorten it to
    // make a small report take many slices).
    void setMirrorSlice(std::chrono::milliseconds slice) { mirrorSlice_ = slice; }
    // How far, in bytes of the report, the worker may run ahead of the view before it waits
    // for the view (tests lower it). Before a run.
    void setMostBehind(std::size_t bytes) { mostBehind_ = bytes; }
    // The window is going away: from now on every call returns at once without touching a
    // window (messages dropped, questions answered No / Cancel), so the worker can no longer
    // wait for the window thread. Any thread.
    void detach();

    void setMainCaption(const std::string& caption) override;
    void setPanelCaption(const std::string& caption) override;
    bool openControlPanel() override;
    void closeControlPanel() override;
    void panelClearObjects() override;
    void panelAddObject(const std::string& text) override;
    int panelFindObject(int from, const std::string& text) override;
    void panelSelectObject(int index) override;
    void progressSetRange(int low, int high) override;
    void progressSetPos(int pos) override;
    void progressSetStep(int step) override;
    void progressStepIt() override;
    void reportAppended(std::string_view text, Rgb colour, bool underline) override;
    void reportCleared() override;
    void savingStarted(int lineCount) override;
    void savingStep() override;
    void savingFinished() override;
    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    Answer askYesNoCancel(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void maximiseMainWindow() override;
    void runEnded() override;
    void endProgram(int status) override;

private:
    // Runs `fn` on the window thread and returns its result; `fallback` when detached.
    template <typename R, typename F> R onWindowThread(R fallback, F&& fn);
    template <typename F> void onWindowThread(F&& fn);

    // The report document has changed: on the window thread the view catches up at once; from
    // the worker, a slice of catching up is queued unless one is queued already.
    void reportChanged();
    // One time slice of catching up on the window thread; queues the next while more is left.
    void mirrorSlice();
    // Window thread: shows the position the worker left last, now or once kProgressPace has
    // passed since the last one shown; showPendingPos shows it now, if one is waiting.
    void showPendingPosWhenDue();
    void showPendingPos();
    // Window thread: a slice now, or once a slice's length has passed since the last began.
    void sliceWhenDue();
    void queueMirrorSlice();
    void publishMirrored(ReportMark mark);
    // Worker: waits until the view shows all the document holds now, so that a box or a
    // question comes after the report lines written before it, as in the document.
    void awaitMirrored();
    // Worker: while the view is more than mostBehind_ bytes behind the document, waits until it
    // has taken in half of that, so that what the view shows stays close to what the run is
    // doing: lines written before a Pause or a Stop are on screen soon after it.
    void holdBackWhileViewLags();
    // Bytes of the document up to `end` the view has still to take in, one more while it has a
    // clear to show. Under mirrorMutex_.
    std::size_t unmirrored(ReportMark end) const;
    // Worker, holding `lock` on mirrorMutex_: waits until the view is at most `bytes` short of
    // `end`, or the window is going away.
    void waitForView(std::unique_lock<std::mutex>& lock, ReportMark end, std::size_t bytes);

    QPointer<QWidget> window_;
    QPointer<ReportView> view_;
    QPointer<ControlPanel> panel_;
    std::function<ControlPanel*()> panelFactory_;
    std::unique_ptr<Prompts> prompts_;
    std::function<void()> runEndedHandler_;
    std::function<void(int)> endProgramHandler_;
    std::atomic<bool> detached_{false};
    // The document the view mirrors (the worker reads where it ends), and how far the view has
    // got, published by the window thread after each slice. The lock is only ever held to read
    // or write the mark.
    const ReportDocument* document_ = nullptr;
    std::atomic<bool> mirrorQueued_{false};
    // Short enough that the window repaints and answers between slices, long enough that the
    // posting and the repainting stay a small part of the work.
    std::chrono::milliseconds mirrorSlice_{40};
    std::chrono::steady_clock::time_point lastSliceStart_;
    // Far enough that a view taking the report in never holds the worker up, near enough that
    // a window thread busy elsewhere does not fall far behind the run; looked at after every
    // kLagCheckBytes the worker appends (counted by the worker alone).
    std::size_t mostBehind_ = std::size_t{8} << 20;
    static constexpr std::size_t kLagCheckBytes = std::size_t{256} << 10;
    std::size_t sinceLagCheck_ = 0;
    std::mutex mirrorMutex_;
    std::condition_variable mirrorMoved_;
    ReportMark mirrored_;
    // The data phases move the progress bar every few dozen rows: the worker leaves the newest
    // position here and posts at most one update at a time instead of waiting for each.
    std::atomic<int> pendingPos_{0};
    std::atomic<bool> posQueued_{false};
    static constexpr std::chrono::milliseconds kProgressPace{50};
    std::chrono::steady_clock::time_point lastPosShown_;
    // The "Saving..." window; a save steps it once a line, from either thread, and the window
    // is moved on at most once per queued update.
    QPointer<QProgressDialog> saving_;
    std::atomic<int> savedLines_{0};
    std::atomic<bool> savingQueued_{false};
    bool waitCursor_ = false;

public:
    // The "Saving..." window while one is shown (tests look at it).
    QProgressDialog* savingWindow() const;
    // Prompts in use (the window's own commands ask through them too).
    Prompts& prompts() { return *prompts_; }
};

} // namespace zentab
