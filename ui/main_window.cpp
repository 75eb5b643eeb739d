/*
 * Sets up the main window around a session, its run driver and a report view, and keeps menus,
 * toolbar, status panes and the control panel in step with whether a worker run is active. The
 * host is the session's way back into this window: it is given the window, the view, a control
 * panel factory and handlers for the end of a run and the end of the program. A 100 ms timer and
 * each run end call tick, which refreshes commands and, once no worker is active, carries out a
 * pending close or exit.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <chrono>
#include <thread>

#include "compare/phases.h"
#include "settings/preferences.h"
#include "ui/command_set.h"
#include "ui/dialogs/control_panel.h"
#include "ui/help_key_filter.h"
#include "ui/help_window.h"
#include "ui/report_view.h"

// The icons are compiled into the static ui library; nothing else would pull them in.
static void initIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace zentab {

namespace {

// A side counts only when it is defined, present and not marked unusable. Otherwise side 1's pane
// reads "Database 1:    Not available".
QString paneText(int number, bool defined, const std::unique_ptr<DatabaseSource>& side) {
    QString text = QString("Database %1:    ").arg(number);
    if (!defined || !side || side->notUsable) {
        return text + "Not available";
    }
    return text + fromReportText(side->displayName);
}

QString paneStyle(Rgb colour) {
    return QString("QLabel { background: white; color: %1; padding: 0px 4px; }")
        .arg(toQColor(colour).name());
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), session_(host_, standardPhases()), driver_(session_) {
    view_ = new ReportView(session_.preferences.font, this);
    view_->mirror(session_.report);
    setCentralWidget(view_);

    host_.setWindow(this);
    host_.setReportView(view_);
    host_.setPanelFactory([this] { return newControlPanel(); });
    // The call is queued through the event loop, so tick runs on this window's thread after the
    // run has ended.
    host_.setRunEndedHandler([this] { QTimer::singleShot(0, this, &MainWindow::tick); });
    // This only records the status; tick ends the program once no worker is active.
    host_.setEndProgramHandler([this](int status) { exitWhenIdle_ = status; });

    initIcons();
    setWindowIcon(QIcon(":/icons/zentab.svg"));
    setMinimumSize(WindowPlacement::kMinWidth, WindowPlacement::kMinHeight);
    preferencePath_ = PreferenceStore::defaultPath();
    fillServices();
    help_ = new HelpWindow([this](const QString& text) { host_.showMessage(toReportText(text)); },
                           this);
    // F1 anywhere in the program opens the help of the window it was pressed in.
    helpKeys_ = std::make_unique<HelpKeyFilter>(
        [this](QWidget*, const std::string& topic) { showHelp(topic); });
    // The filter is installed on the whole application, which is why the destructor removes it
    // before the filter object is destroyed.
    qApp->installEventFilter(helpKeys_.get());

    commands_ = new CommandSet(*this);
    commands_->fillMenuBar(*menuBar());
    toolBar_ = addToolBar("Toolbar");
    toolBar_->setObjectName("toolbar");
    toolBar_->setMovable(false);
    // Showing and hiding the bars is the View menu's business, not a menu of Qt's own.
    setContextMenuPolicy(Qt::NoContextMenu);
    commands_->fillToolBar(*toolBar_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &MainWindow::showContextMenu);
    connect(view_, &ReportView::copyAvailable, this, [this] { refreshCommands(); });

    auto* ready = new QLabel("Ready", this);
    ready->setObjectName("messagePane");
    statusBar()->addWidget(ready, 1);
    side1Pane_ = new QLabel(this);
    side1Pane_->setObjectName("side1Pane");
    side2Pane_ = new QLabel(this);
    side2Pane_->setObjectName("side2Pane");
    statusBar()->addPermanentWidget(side1Pane_);
    statusBar()->addPermanentWidget(side2Pane_);
    refreshSidePanes();

    applyPlacement();
    session_.setMainCaption("Ready - Zentab");

    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &MainWindow::tick);
    timer_.start();
    refreshCommands();
}

// Order matters here. First the help filter and timer are removed, and any pending close or exit
// is dropped. Then the host is detached and the run is told to stop. Events keep being processed
// until the worker leaves, so its queued calls can complete before the thread is joined.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(helpKeys_.get());
    timer_.stop();
    closeWhenIdle_ = false;
    exitWhenIdle_.reset();
    host_.detach();
    session_.control.running = false;
    // A call the worker posted before the detach still waits for this thread.
    while (driver_.workerActive()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    driver_.join();
}

void MainWindow::applyPreferences() {
    session_.writer.setColours(session_.preferences.colours);
    session_.writer.setFont(session_.preferences.font);
    view_->applyFont();
    refreshSidePanes();
    applyPlacement();
}

void MainWindow::applyPlacement() {
    const WindowPlacement& placement = session_.preferences.window;
    // The bounds hold for values set after loading too.
    resize(placement.width < WindowPlacement::kMinWidth ? 800 : placement.width,
           placement.height < WindowPlacement::kMinHeight ? 600 : placement.height);
    if (placement.positionUsable()) {
        move(placement.x, placement.y);
    }
}

void MainWindow::storePreferences() {
    WindowPlacement& placement = session_.preferences.window;
    placement.maximized = isMaximized();
    // The size the window comes back to: not the whole screen of a maximized one.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.width = normal.width();
    placement.height = normal.height();
    placement.x = isMaximized() || isMinimized() ? normal.x() : x();
    placement.y = isMaximized() || isMinimized() ? normal.y() : y();
    const PreferenceStore store(preferencePath_);
    store.store(session_.settings, session_.preferences);
    store.storeRecentFiles(recentFiles_);
}

bool MainWindow::setSide(int number, std::unique_ptr<DatabaseSource> side) {
    // The call is refused while a worker is active or for a number other than 1 or 2. A null side
    // clears that side and marks it as undefined and not a snapshot.
    if (driver_.workerActive() || (number != 1 && number != 2)) {
        return false;
    }
    const bool defined = side != nullptr;
    const bool snapshot = defined && side->b_IsSnapshot;
    if (number == 1) {
        session_.side1 = std::move(side);
        session_.sideDefined1 = defined;
        session_.settings.side1IsSnapshot = snapshot;
    } else {
        session_.side2 = std::move(side);
        session_.sideDefined2 = defined;
        session_.settings.side2IsSnapshot = snapshot;
    }
    // The lists read for the advanced options belonged to the old side.
    for (bool& loaded : session_.listsLoaded) {
        loaded = false;
    }
    session_.clearCommonLists();
    refreshSidePanes();
    return true;
}

bool MainWindow::startRun() {
    const bool started = driver_.startRun();
    refreshCommands();
    return started;
}

QAction* MainWindow::action(CommandId id) const {
    return commands_->action(id);
}

void MainWindow::refreshCommands() {
    commands_->refresh();
    if (panel_) {
        panel_->refreshButtons();
    }
}

void MainWindow::refreshSidePanes() {
    const ReportColours& colours = session_.writer.colours();
    side1Pane_->setText(paneText(1, session_.sideDefined1, session_.side1));
    side1Pane_->setStyleSheet(paneStyle(colours.database1));
    side2Pane_->setText(paneText(2, session_.sideDefined2, session_.side2));
    side2Pane_->setStyleSheet(paneStyle(colours.database2));
}

ControlPanel* MainWindow::newControlPanel() {
    panel_ = std::make_unique<ControlPanel>(driver_, session_.control, this);
    // Assigning destroys any previous panel. The new one is placed 32 pixels in from the window's
    // right edge and 64 down, in screen coordinates.
    panel_->move(mapToGlobal(QPoint(width() - panel_->width() - 32, 64)));
    return panel_.get();
}

void MainWindow::buildContextMenu(QMenu& menu) {
    menu.clear();
    commands_->fillContextMenu(menu);
}

void MainWindow::showContextMenu(const QPoint& pos) {
    QMenu menu(this);
    if (commands_->fillContextMenu(menu)) {
        menu.exec(view_->viewport()->mapToGlobal(pos));
    }
}

void MainWindow::tick() {
    refreshCommands();
    // Nothing happens while a worker runs or when neither a close nor an exit is pending. When
    // both are pending, the exit is handled and the close is skipped.
    if (driver_.workerActive() || (!closeWhenIdle_ && !exitWhenIdle_)) {
        return;
    }
    driver_.join(); // the worker has left its body: this only reaps the thread
    if (exitWhenIdle_) {
        const int status = *exitWhenIdle_;
        exitWhenIdle_.reset();
        // Both sides are released before the event loop is told to exit; setSide accepts this
        // because no worker is active at this point.
        setSide(1, nullptr);
        setSide(2, nullptr);
        QCoreApplication::exit(status);
        return;
    }
    closeWhenIdle_ = false;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With no worker running, a false answer from offerToSaveReport keeps the window open.
    if (!driver_.workerActive() && !offerToSaveReport()) {
        event->ignore();
        return;
    }
    if (driver_.workerActive()) {
        // Never wait for the worker here: its calls into this window need the event loop.
        // Ask, request the stop, and close again once the worker has ended.
        event->ignore();
        // This attempt does nothing if a close is already pending or a stop question from an
        // earlier close is still open.
        if (closeWhenIdle_ || askingToClose_) {
            return;
        }
        if (session_.control.running) {
            askingToClose_ = true;
            // askingToClose_ guards against re-entry for as long as stop(true) runs. If running is
            // still true afterwards, the close is dropped.
            driver_.stop(true);
            askingToClose_ = false;
            if (session_.control.running) {
                return; // the user wants the run to go on
            }
        }
        // tick finishes the close once the worker has ended.
        closeWhenIdle_ = true;
        return;
    }
    driver_.join();
    if (panel_) {
        panel_->hide();
    }
    if (find_) {
        find_->close();
    }
    // Preferences are saved only on an accepted close, after the worker has been joined.
    storePreferences();
    event->accept();
}

} // namespace zentab
