#include "ui/qt_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "ui/dialogs/colors_dialog.h"
#include "ui/dialogs/control_panel.h"
#include "ui/report_view.h"

namespace zentab {

namespace {

const char* const kTitle = "Zentab";

// Window thread: calls `call` at once when `due` has come, else once it comes (unless `context`
// is gone by then).
template <typename Call>
void callWhenDue(QObject* context, std::chrono::steady_clock::time_point due, Call call) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= due) {
        call();
        return;
    }
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(due - now), Qt::PreciseTimer,
                       context, call);
}

QString trimmed(const std::string& text, std::size_t from, std::size_t to) {
    return fromReportText(std::string_view(text).substr(from, to - from)).trimmed();
}

} // namespace

QString fromReportText(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toReportText(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

QColor toQColor(Rgb colour) {
    return QColor(static_cast<int>(redOf(colour)), static_cast<int>(greenOf(colour)),
                  static_cast<int>(blueOf(colour)));
}

QStringList qtNameFilters(const std::string& filter) {
    // Pairs of description and patterns, each followed by '|'; an empty pair ends the list.
    QStringList parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            bar = filter.size();
        }
        parts << trimmed(filter, start, bar);
        start = bar + 1;
    }
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        if (description.isEmpty() && patterns.isEmpty()) {
            break;
        }
        patterns.replace(';', ' ');
        if (description.contains('(' + patterns + ')') || patterns.isEmpty()) {
            filters << description;
        } else {
            filters << description + " (" + patterns + ')';
        }
    }
    return filters;
}

void Prompts::message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, kTitle, text);
}

bool Prompts::yesNo(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

Answer Prompts::yesNoCancel(QWidget* parent, const QString& text) {
    switch (QMessageBox::question(parent, kTitle, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> Prompts::chooseFile(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, kTitle);
    dialog.setNameFilters(qtNameFilters(request.filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

std::optional<QFont> Prompts::chooseFont(QWidget* parent, const QFont& current) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, parent, "Font");
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

bool Prompts::choosePrinter(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<ReportColours> Prompts::chooseColours(QWidget* parent, const ReportColours& current) {
    ReportColours colours = current;
    ColorsDialog dialog(colours, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return colours;
}

void Prompts::about(QWidget* parent, const QString& text) {
    QMessageBox::about(parent, "About Zentab", text);
}

QtHost::QtHost(QObject* parent) : QObject(parent), prompts_(std::make_unique<Prompts>()) {}

QtHost::~QtHost() = default;

void QtHost::setWindow(QWidget* window) {
    window_ = window;
}

void QtHost::setReportView(ReportView* view) {
    view_ = view;
    document_ = view != nullptr ? view->mirrored() : nullptr;
    if (view != nullptr) {
        publishMirrored(view->mark());
    }
}

void QtHost::detach() {
    detached_ = true;
    {
        // Under the lock, so that a worker between its check and its wait cannot miss it.
        std::lock_guard lock(mirrorMutex_);
    }
    mirrorMoved_.notify_all();
}

void QtHost::setPrompts(std::unique_ptr<Prompts> prompts) {
    prompts_ = prompts ? std::move(prompts) : std::make_unique<Prompts>();
}

template <typename F> void QtHost::onWindowThread(F&& fn) {
    if (detached_) {
        return;
    }
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, std::forward<F>(fn), Qt::BlockingQueuedConnection);
}

template <typename R, typename F> R QtHost::onWindowThread(R fallback, F&& fn) {
    if (detached_) {
        return fallback;
    }
    if (QThread::currentThread() == thread()) {
        return fn();
    }
    std::optional<R> result;
    QMetaObject::invokeMethod(
        this, [&result, &fn] { result.emplace(fn()); }, Qt::BlockingQueuedConnection);
    // Empty only when the call was dropped because the host went away meanwhile.
    return result ? std::move(*result) : fallback;
}

void QtHost::setMainCaption(const std::string& caption) {
    onWindowThread([this, &caption] {
        if (window_) {
            window_->setWindowTitle(fromReportText(caption));
        }
    });
}

void QtHost::setPanelCaption(const std::string& caption) {
    onWindowThread([this, &caption] {
        if (panel_) {
            panel_->setCaption(fromReportText(caption));
        }
    });
}

bool QtHost::openControlPanel() {
    return onWindowThread(false, [this] {
        panel_ = panelFactory_ ? panelFactory_() : nullptr;
        if (!panel_) {
            return false;
        }
        panel_->clearObjects();
        panel_->show();
        return panel_->isVisible();
    });
}

void QtHost::closeControlPanel() {
    onWindowThread([this] {
        // Hidden rather than closed: closing is refused while a run is in progress.
        if (panel_) {
            panel_->hide();
        }
    });
}

void QtHost::panelClearObjects() {
    onWindowThread([this] {
        if (panel_) {
            panel_->clearObjects();
        }
    });
}

void QtHost::panelAddObject(const std::string& text) {
    onWindowThread([this, &text] {
        if (panel_) {
            panel_->addObject(fromReportText(text));
        }
    });
}

int QtHost::panelFindObject(int from, const std::string& text) {
    return onWindowThread(-1, [this, from, &text] {
        return panel_ ? panel_->findObject(from, fromReportText(text)) : -1;
    });
}

void QtHost::panelSelectObject(int index) {
    onWindowThread([this, index] {
        if (panel_) {
            panel_->selectObject(index);
        }
    });
}

void QtHost::progressSetRange(int low, int high) {
    onWindowThread([this, low, high] {
        showPendingPos();
        if (panel_) {
            panel_->setProgressRange(low, high);
        }
    });
}

void QtHost::progressSetPos(int pos) {
    if (detached_) {
        return;
    }
    if (QThread::currentThread() == thread()) {
        if (panel_) {
            panel_->setProgressPos(pos);
        }
        return;
    }
    pendingPos_.store(pos);
    if (!posQueued_.exchange(true)) {
        // Queued calls keep their order with the blocking ones, and these flush a position
        // still waiting, so a later range or step still comes after this position.
        QMetaObject::invokeMethod(
            this, [this] { showPendingPosWhenDue(); }, Qt::QueuedConnection);
    }
}

void QtHost::showPendingPosWhenDue() {
    // The bar repaints at once at every position that moves it: during a fast row walk that
    // was most of the window thread's work. A few moves a second are plenty to watch.
    callWhenDue(this, lastPosShown_ + kProgressPace, [this] { showPendingPos(); });
}

void QtHost::showPendingPos() {
    // Cleared before the position is read: a position the worker leaves from now on queues
    // another update.
    if (!posQueued_.exchange(false)) {
        return;
    }
    lastPosShown_ = std::chrono::steady_clock::now();
    if (panel_) {
        panel_->setProgressPos(pendingPos_.load());
    }
}

void QtHost::progressSetStep(int step) {
    onWindowThread([this, step] {
        showPendingPos();
        if (panel_) {
            panel_->setProgressStep(step);
        }
    });
}

void QtHost::progressStepIt() {
    onWindowThread([this] {
        showPendingPos();
        if (panel_) {
            panel_->stepProgress();
        }
    });
}

void QtHost::reportAppended(std::string_view text, Rgb, bool) {
    // The piece is in the document already, where the view reads it with its neighbours.
    reportChanged();
    if (QThread::currentThread() == thread()) {
        return;
    }
    sinceLagCheck_ += text.size();
    if (sinceLagCheck_ >= kLagCheckBytes) {
        sinceLagCheck_ = 0;
        holdBackWhileViewLags();
    }
}

void QtHost::reportCleared() {
    // Waited for, unlike an append: a new run's report is empty on screen before the run goes
    // on. It costs the window thread little, since the view skips what it had not yet taken in
    // of the cleared text.
    onWindowThread([this] {
        if (view_) {
            view_->catchUpTo();
            publishMirrored(view_->mark());
        }
    });
}

void QtHost::reportChanged() {
    if (detached_) {
        return;
    }
    if (QThread::currentThread() != thread()) {
        queueMirrorSlice();
        return;
    }
    if (view_) {
        view_->catchUpTo();
        publishMirrored(view_->mark());
    }
}

void QtHost::queueMirrorSlice() {
    if (!mirrorQueued_.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this] { sliceWhenDue(); }, Qt::QueuedConnection);
    }
}

void QtHost::sliceWhenDue() {
    // A report growing fast would otherwise have a slice, and a repaint of the lines in sight,
    // after every piece the worker appends: slices start a slice's length apart at most, and
    // meanwhile the worker's pieces queue nothing.
    callWhenDue(this, lastSliceStart_ + mirrorSlice_, [this] { mirrorSlice(); });
}

void QtHost::mirrorSlice() {
    lastSliceStart_ = std::chrono::steady_clock::now();
    // Cleared first: what the worker appends from now on queues another slice.
    mirrorQueued_ = false;
    if (detached_) {
        return;
    }
    if (!view_) {
        // Nothing shows the report any more: nothing to wait for either.
        if (document_ != nullptr) {
            publishMirrored(document_->end());
        }
        return;
    }
    const bool done = view_->catchUp(mirrorSlice_);
    publishMirrored(view_->mark());
    if (!done) {
        queueMirrorSlice();
    }
}

void QtHost::publishMirrored(ReportMark mark) {
    {
        std::lock_guard lock(mirrorMutex_);
        mirrored_ = mark;
    }
    mirrorMoved_.notify_all();
}

void QtHost::awaitMirrored() {
    if (detached_ || document_ == nullptr || QThread::currentThread() == thread()) {
        return;
    }
    // Only the worker appends during a run, and it is here: the end cannot move on meanwhile.
    const ReportMark end = document_->end();
    queueMirrorSlice();
    std::unique_lock lock(mirrorMutex_);
    waitForView(lock, end, 0);
}

void QtHost::holdBackWhileViewLags() {
    if (detached_ || document_ == nullptr) {
        return;
    }
    // Only the worker appends, and it is here: the end stays where it is while it waits.
    const ReportMark end = document_->end();
    std::unique_lock lock(mirrorMutex_);
    if (unmirrored(end) > mostBehind_) {
        waitForView(lock, end, mostBehind_ / 2);
    }
}

std::size_t QtHost::unmirrored(ReportMark end) const {
    if (mirrored_.generation != end.generation) {
        // A view still on an older generation has the clear to show and all of this one.
        return mirrored_.generation < end.generation ? end.offset + 1 : 0;
    }
    return end.offset > mirrored_.offset ? end.offset - mirrored_.offset : 0;
}

void QtHost::waitForView(std::unique_lock<std::mutex>& lock, ReportMark end, std::size_t bytes) {
    mirrorMoved_.wait(lock, [&] { return detached_ || unmirrored(end) <= bytes; });
}

QProgressDialog* QtHost::savingWindow() const {
    return saving_;
}

void QtHost::savingStarted(int lineCount) {
    savedLines_ = 0;
    onWindowThread([this, lineCount] {
        if (saving_) {
            saving_->deleteLater(); // the leftover of a save whose end was dropped
        }
        auto* saving = new QProgressDialog("Saving report to file", QString(), 0,
                                           std::max(lineCount, 1), window_);
        saving->setObjectName("SavingDialog");
        saving->setWindowTitle("Saving...");
        saving->setMinimumDuration(0);
        saving->setAutoClose(false);
        saving->setAutoReset(false);
        saving->setWindowModality(Qt::WindowModal);
        saving->setMinimumWidth(320);
        saving->show();
        saving_ = saving;
        if (!waitCursor_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            waitCursor_ = true;
        }
    });
}

void QtHost::savingStep() {
    const int lines = ++savedLines_;
    if (detached_) {
        return;
    }
    if (QThread::currentThread() == thread()) {
        // A modal progress window turns the event loop on each new value: often enough to
        // repaint, not once a line.
        if (saving_ && (lines % 256 == 0 || lines >= saving_->maximum())) {
            saving_->setValue(std::min(lines, saving_->maximum()));
        }
        return;
    }
    if (!savingQueued_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                savingQueued_ = false;
                if (saving_) {
                    saving_->setValue(std::min(savedLines_.load(), saving_->maximum()));
                }
            },
            Qt::QueuedConnection);
    }
}

void QtHost::savingFinished() {
    onWindowThread([this] {
        if (saving_) {
            saving_->setValue(saving_->maximum());
            saving_->hide();
            saving_->deleteLater();
            saving_ = nullptr;
        }
        if (waitCursor_) {
            QApplication::restoreOverrideCursor();
            waitCursor_ = false;
        }
    });
}

void QtHost::showMessage(const std::string& text) {
    awaitMirrored();
    onWindowThread([this, &text] { prompts_->message(window_, fromReportText(text)); });
}

bool QtHost::askYesNo(const std::string& text) {
    awaitMirrored();
    return onWindowThread(false,
                          [this, &text] { return prompts_->yesNo(window_, fromReportText(text)); });
}

Answer QtHost::askYesNoCancel(const std::string& text) {
    awaitMirrored();
    return onWindowThread(Answer::Cancel, [this, &text] {
        return prompts_->yesNoCancel(window_, fromReportText(text));
    });
}

std::optional<std::string> QtHost::chooseFile(const FileRequest& request) {
    awaitMirrored();
    // Stays empty when the user cancels, and when the call is dropped.
    std::optional<std::string> chosen;
    onWindowThread([this, &request, &chosen] {
        if (std::optional<QString> path = prompts_->chooseFile(window_, request)) {
            chosen = toReportText(*path);
        }
    });
    return chosen;
}

void QtHost::maximiseMainWindow() {
    onWindowThread([this] {
        if (window_) {
            window_->showMaximized();
        }
    });
}

void QtHost::runEnded() {
    // Once the worker has ended, the view shows its whole report.
    awaitMirrored();
    onWindowThread([this] {
        if (runEndedHandler_) {
            runEndedHandler_();
        }
    });
}

void QtHost::endProgram(int status) {
    awaitMirrored();
    onWindowThread([this, status] {
        if (endProgramHandler_) {
            endProgramHandler_(status);
        }
    });
}

} // namespace zentab
