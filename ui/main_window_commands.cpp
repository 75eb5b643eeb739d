// The main window's commands: what each menu item, toolbar button and context entry does once
// its rule has let it run. Window thread only.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

#include <algorithm>
#include <ctime>

#include "compare/snapshot/snapshot_parameters.h"
#include "engine/configuration.h"
#include "settings/preferences.h"
#include "ui/command_set.h"
#include "ui/dialogs/advanced_options.h"
#include "ui/dialogs/data_source_dialog.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/general_options_dialog.h"
#include "ui/dialogs/parameters_dialog.h"
#include "ui/dialogs/snapshot_dialog.h"
#include "ui/dialogs/sql_compare_dialog.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/report_printer.h"
#include "ui/report_view.h"

namespace zentab {

namespace {

// Only the last field differs from the save request below: false here, so the dialog is for
// opening a file.
const FileRequest kConfigurationOpen{"Zentab Config Files (*.zcf) | *.zcf||", "zcf", false};
const FileRequest kConfigurationSave{"Zentab Config Files (*.zcf) | *.zcf||", "zcf", true};

// Effect bits of a stored report font, as the rich-text control of the older program kept
// them: the stored values must keep meaning the same.
constexpr unsigned kBold = 0x1;
constexpr unsigned kItalic = 0x2;
constexpr unsigned kUnderline = 0x4;
constexpr unsigned kStrikeOut = 0x8;
// These two are combined into pitchAndFamily for a fixed-pitch font; any other font stores 0
// there.
constexpr int kFixedPitch = 0x1;
constexpr int kModernFamily = 0x30;

// Starts from `old`, so any field not set here, and any effect bit other than the four below,
// keeps its stored value.
ReportFont toReportFont(const QFont& font, const ReportFont& old) {
    ReportFont stored = old;
    stored.faceName = toReportText(font.family());
    // The height is kept in twentieths of a point: 10 pt gives 200.5, stored as 200. A font sized
    // in pixels reports a negative point size, so 8.5 is used instead, giving 170. The result is
    // clamped to ReportFont's allowed range.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 8.5;
    stored.height = std::clamp(static_cast<int>(points * 20.0 + 0.5), ReportFont::kMinHeight,
                               ReportFont::kMaxHeight);
    // Clears only the four bits this dialog controls, then sets each one the chosen font has.
    unsigned effects = old.effects & ~(kBold | kItalic | kUnderline | kStrikeOut);
    effects |= font.bold() ? kBold : 0u;
    effects |= font.italic() ? kItalic : 0u;
    effects |= font.underline() ? kUnderline : 0u;
    effects |= font.strikeOut() ? kStrikeOut : 0u;
    stored.effects = effects;
    stored.pitchAndFamily = font.fixedPitch() ? (kFixedPitch | kModernFamily) : 0;
    return stored;
}

} // namespace

// Fills the hooks that dialogs call back through. Each lambda captures `this`, so the hooks reach
// this window's session and panes.
void MainWindow::fillServices() {
    services_.chooseDataSource = [this](QWidget* parent) {
        return askDataSource(parent, session_.host());
    };
    services_.advancedOptions = [this](QWidget* parent, CompareSettings& settings,
                                       bool database1Only) {
        // Passes the same services on, so the advanced dialog can open further dialogs through
        // these hooks.
        return editAdvancedOptions(parent, session_, settings, database1Only, &services_);
    };
    services_.generalOptions = [this](QWidget* parent, CompareSettings& settings) {
        return editGeneralOptions(parent, session_, settings);
    };
    services_.sidesChanged = [this] { refreshSidePanes(); };
    services_.help = [this](QWidget*, const std::string& topic) { showHelp(topic); };
}

// The driver runs the parameters dialog through this callback; accepting the dialog lets the
// comparison go on. The side panes are refreshed afterwards whatever the outcome.
void MainWindow::startComparison() {
    driver_.start([this](CompareSettings& settings) {
        ParametersDialog dialog(session_, settings, services_, this);
        return dialog.exec() == QDialog::Accepted;
    });
    refreshSidePanes();
}

void MainWindow::startStatementComparison() {
    driver_.startSqlCompare([this](std::string& statement1, std::string& statement2) {
        SqlCompareDialog dialog(session_, statement1, statement2, services_, this);
        return dialog.exec() == QDialog::Accepted;
    });
    refreshSidePanes();
}

void MainWindow::saveReport() {
    session_.writer.saveReport();
}

// Returns true when the report may be left behind: it is already saved, or the user answers No.
// Cancel returns false.
bool MainWindow::offerToSaveReport() {
    ReportWriter& writer = session_.writer;
    if (writer.reportSaved) {
        return true;
    }
    // Reset so that a cancel left over from an earlier save does not count as this one's.
    writer.saveCancelled = false;
    switch (host_.askYesNoCancel(kReportNotSaved)) {
    case Answer::Cancel:
        return false;
    case Answer::No:
        return true;
    case Answer::Yes:
        writer.saveReport();
        // A save that was cancelled or failed keeps the report where it is.
        return !writer.saveCancelled && writer.reportSaved;
    }
    // Reached only by an answer outside the three handled above.
    return false;
}

void MainWindow::openConfiguration() {
    if (std::optional<std::string> path = host_.chooseFile(kConfigurationOpen)) {
        openConfigurationFile(*path);
    }
}

void MainWindow::openConfigurationFile(const std::string& path) {
    // Does nothing while a run is going on, so the session's settings are not replaced under it.
    if (running()) {
        return;
    }
    const ConfigurationLoad loaded = loadConfiguration(session_, path, true);
    if (loaded == ConfigurationLoad::Refused) {
        // A file that cannot be opened any more leaves the recent list.
        std::erase(recentFiles_, path);
        setRecentFiles(recentFiles_);
        // The shortened list is written out at once, so the refused file stays gone after a
        // restart.
        PreferenceStore(preferencePath_).storeRecentFiles(recentFiles_);
    } else {
        rememberFile(path);
    }
    refreshSidePanes();
}

void MainWindow::saveConfigurationToCurrentFile() {
    // With no current file nothing is saved. The recent list only changes when the save succeeds.
    const std::string path = session_.configurationPath;
    if (!path.empty() && saveConfiguration(session_, path)) {
        rememberFile(path);
    }
}

void MainWindow::saveConfigurationAs() {
    if (std::optional<std::string> path = host_.chooseFile(kConfigurationSave)) {
        if (saveConfiguration(session_, *path)) {
            rememberFile(*path);
        }
    }
}

void MainWindow::createSnapshot() {
    // Snapshots start from the current directory, with a clock that gives local time through the
    // reentrant localtime_r.
    SnapshotParameters parameters(session_, QDir::currentPath().toStdString(), [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    });
    createDatabaseSnapshot(session_, driver_, parameters, [this](SnapshotParameters& p) {
        SnapshotDialog dialog(p, session_, services_, this);
        return dialog.exec() == QDialog::Accepted;
    });
    refreshSidePanes();
}

void MainWindow::copySelection() {
    view_->copy();
}

// For a selection from offset 10 to 20 the lines are those of offsets 10 and 19. Without a
// selection the result is {-1, -1}.
std::pair<int, int> MainWindow::selectedLines() const {
    if (!view_->hasSelection()) {
        return {-1, -1};
    }
    const TextRange selected = view_->selection();
    const ReportDocument& report = session_.report;
    // The line of the last selected character, not of the position after it.
    return {report.lineOfOffset(selected.begin), report.lineOfOffset(selected.end - 1)};
}

void MainWindow::saveSelectionAsCsv() {
    // The selection's lines are those of the document once the view has caught up with it (a
    // clear the view has not shown yet leaves nothing selected).
    view_->catchUpTo();
    const auto [first, last] = selectedLines();
    session_.writer.saveSelectionAsCsv(first, last);
}

void MainWindow::findInReport() {
    // Created once, as a child of the window, and kept hidden between openings.
    if (!find_) {
        find_ = new FindDialog(session_.writer, *view_, this);
    }
    // Each opening starts a new search from the top with an empty text.
    find_->show();
    find_->raise();
    find_->activateWindow();
}

void MainWindow::chooseFont() {
    Preferences& preferences = session_.preferences;
    const std::optional<QFont> chosen =
        host_.prompts().chooseFont(this, ReportView::toQFont(preferences.font));
    if (!chosen) {
        return;
    }
    // Stored in preferences before the writer and the view take the font, so the saved choice and
    // the shown one agree.
    preferences.font = toReportFont(*chosen, preferences.font);
    PreferenceStore(preferencePath_).writeFont(preferences.font);
    session_.writer.setFont(preferences.font);
    view_->applyFont();
}

void MainWindow::chooseColours() {
    Preferences& preferences = session_.preferences;
    const std::optional<ReportColours> chosen =
        host_.prompts().chooseColours(this, preferences.colours);
    if (!chosen) {
        return;
    }
    preferences.colours = *chosen;
    // Each colour goes under its own key. The in-memory colours were replaced just above.
    const PreferenceStore store(preferencePath_);
    store.writeInt("ColDatabase1", chosen->database1);
    store.writeInt("ColText", chosen->text);
    store.writeInt("ColError", chosen->error);
    store.writeInt("ColCommon", chosen->common);
    store.writeInt("ColDatabase2", chosen->database2);
    // Later pieces take the new colours; what is in the report keeps its own.
    session_.writer.setColours(*chosen);
    refreshSidePanes();
}

void MainWindow::printReport() {
    // The printer's settings are only used if the user accepts the print dialog.
    QPrinter printer(QPrinter::HighResolution);
    if (!host_.prompts().choosePrinter(this, printer)) {
        return;
    }
    // The whole report, also the part the view has not taken in yet.
    view_->catchUpTo();
    // printFailureMessage gives null on success, so a message box appears only on failure.
    if (const char* message =
            printFailureMessage(zentab::printReport(session_.report, view_->font(), printer))) {
        host_.showMessage(message);
    }
}

void MainWindow::toggleToolBar() {
    // Sets visibility to the opposite of the current state, which flips the bar.
    toolBar_->setVisible(toolBar_->isHidden());
}

void MainWindow::toggleStatusBar() {
    statusBar()->setVisible(statusBar()->isHidden());
}

bool MainWindow::toolBarShown() const {
    // The tool bar may not exist yet; in that case it counts as hidden.
    return toolBar_ != nullptr && !toolBar_->isHidden();
}

bool MainWindow::statusBarShown() const {
    return !statusBar()->isHidden();
}

void MainWindow::showHelp(const std::string& topic) {
    help_->showTopic(topic);
}

void MainWindow::showAbout() {
    host_.prompts().about(this, kAboutText);
}

void MainWindow::enterContextHelp() {
    QWhatsThis::enterWhatsThisMode();
}

bool MainWindow::selectionIsText() const {
    return view_->hasSelection();
}

// Moves `path` to the front, keeps the other entries in order and drops duplicates, cutting the
// list at kRecentFiles. For example, [a, b, c] with b remembered becomes [b, a, c].
void MainWindow::rememberFile(const std::string& path) {
    // A line break would end the entry early in the preference file.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) {
        return;
    }
    std::vector<std::string> paths{path};
    for (const std::string& known : recentFiles_) {
        // The limit is checked against `paths`, which already holds `path`, so at most
        // kRecentFiles - 1 older entries follow it.
        if (known != path && std::ssize(paths) < PreferenceStore::kRecentFiles) {
            paths.push_back(known);
        }
    }
    setRecentFiles(std::move(paths));
    PreferenceStore(preferencePath_).storeRecentFiles(recentFiles_);
}

void MainWindow::setRecentFiles(std::vector<std::string> paths) {
    // Lists handed in longer than the limit lose their tail, so the stored list and the command
    // set never hold more than kRecentFiles entries.
    if (std::ssize(paths) > PreferenceStore::kRecentFiles) {
        paths.resize(PreferenceStore::kRecentFiles);
    }
    recentFiles_ = std::move(paths);
    // The command set gets the member copy, since `paths` was moved from.
    commands_->setRecentFiles(recentFiles_);
}

} // namespace zentab
