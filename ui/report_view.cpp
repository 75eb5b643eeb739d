/*
 * A scroll area that shows a ReportDocument as it grows, taking it in by portions and painting
 * only the lines in sight. catchUp advances mark_ through the document under a time budget,
 * updating the line count and the widest line; the scroll bars are derived from those, lineHeight_
 * and widestPixels_. Each line on screen is laid out into its own single-line QTextLayout, cut
 * near the view's right edge. The cursor and selection anchor are byte offsets into the document;
 * placeOf, offsetOf and offsetAt turn them into lines and columns of the converted text and back.
 * Keys and the mouse move the cursor through moveCursorTo, which scrolls it into sight and
 * repaints.
 */
#include "ui/report_view.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "settings/preferences.h"
#include "ui/qt_host.h"

namespace zentab {
namespace {

// A font the report's fixed-width columns line up in. The platform's fixed font is not always
// one: "monospace" may resolve to a family that fontconfig does not mark as fixed pitch, so
// each candidate is checked by what it resolves to, not by its name.
QFont fixedPitchFont() {
    // The platform's own fixed font wins when the font it resolves to really has fixed pitch.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch()) {
        return system;
    }
    // The listed families come first, in this order and only if installed, then every family the
    // database marks fixed pitch; a family may appear twice, which costs only a second check.
    QStringList candidates;
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Noto Sans Mono",
                               "Nimbus Mono PS", "Courier New"}) {
        if (QFontDatabase::hasFamily(family)) {
            candidates << family;
        }
    }
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family)) {
            candidates << family;
        }
    }
    for (const QString& family : candidates) {
        const QFont font(family);
        if (QFontInfo(font).fixedPitch()) {
            return font;
        }
    }
    // No installed family is fixed pitch: the typewriter style hint is all that is left.
    return system;
}

// Room between the viewport's edges and the text.
constexpr int kMargin = 4;
// Portions small enough to look at the clock often, large enough that taking one (under the
// document's lock) costs next to nothing per line.
constexpr std::size_t kPortionBytes = 64 * 1024;

// Between bytes of a line's 8-bit text and characters of the line as shown.
int columnOf(std::string_view text, std::size_t bytes) {
    // The prefix of `bytes` bytes, clamped to the line, is converted and its QString length is the
    // column, so any byte count past the end gives the line's full column count.
    return static_cast<int>(fromReportText(text.substr(0, std::min(bytes, text.size()))).size());
}

std::size_t bytesOf(const QString& text, int column) {
    // The inverse: the first `column` characters are converted back and counted in bytes; a
    // negative column counts as 0, and one past the end gives the whole line.
    return toReportText(text.left(std::max(column, 0))).size();
}

// Each line break of report text (CR LF, lone CR or lone LF) as one LF.
std::string withLfBreaks(std::string_view text) {
    // For example "a\r\nb\rc\n" becomes "a\nb\nc\n": a CR turns into LF and swallows an LF right
    // after it, while a lone LF is copied as it is.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isWordCharacter(QChar c) {
    // What a double-click selects runs of.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// The keyboard moves; moveCursor turns each into a target line and column.
enum class ReportView::Motion {
    NextCharacter,
    PreviousCharacter,
    NextLine,
    PreviousLine,
    StartOfLine,
    EndOfLine,
    NextPage,
    PreviousPage,
    StartOfReport,
    EndOfReport,
};

// applyFont sets lineHeight_ before anything divides by it, and sizes the scroll bars from it.
ReportView::ReportView(const ReportFont& font, QWidget* parent)
    : QAbstractScrollArea(parent), font_(font) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    applyFont();
    // The range also grows with no text coming in, when a horizontal scroll bar appears and
    // takes a line: a view that follows the end keeps it in sight.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // Only when the bar still sits where following last left it, so a user who scrolled away
        // is not pulled back; the new spot is recorded so the next growth is followed too.
        QScrollBar* bar = verticalScrollBar();
        if (followedTo_ >= 0 && bar->value() == followedTo_) {
            bar->setValue(maximum);
            followedTo_ = bar->value();
        }
    });
}

// The line height is kept at least 1 because linesPerPage and paintEvent divide by it; the widest
// line is measured again since its pixel width depends on the font.
void ReportView::applyFont() {
    setFont(toQFont(font_));
    const QFontMetrics metrics(font());
    lineHeight_ = std::max(1, metrics.lineSpacing());
    measureWidest();
    updateScrollBars();
    viewport()->update();
}

QFont ReportView::toQFont(const ReportFont& font) {
    const QString face = QString::fromStdString(font.faceName);
    QFont result;
    if (!face.isEmpty() && QFontDatabase::hasFamily(face)) {
        // The user's choice, whether fixed pitch or not.
        result = QFont(face);
    } else {
        result = fixedPitchFont();
    }
    result.setStyleHint(QFont::TypeWriter);
    // A report is mostly Latin text in columns: shaping it adds nothing there, and took a third
    // of the window's time in laying out the lines in sight of a fast-growing report.
    result.setStyleStrategy(QFont::PreferNoShaping);
    // The height is in twentieths of a point, so 200 gives 10 pt; zero or less falls back to 8.5
    // pt.
    result.setPointSizeF(font.height > 0 ? font.height / 20.0 : 8.5);
    return result;
}

// Only a pointer is kept, so the document must outlive the view's use of it; the whole mark is
// cleared here, while reset clears only its offset.
void ReportView::mirror(const ReportDocument& document) {
    source_ = &document;
    reset();
    mark_ = ReportMark{};
}

// An empty report still shows one empty line, so lines_ starts at 1; followedTo_ of -1 means no
// following position yet. Clearing the cursor and anchor may emit copyAvailable(false).
void ReportView::reset() {
    mark_.offset = 0;
    lines_ = 1;
    widestLine_ = 0;
    widestBytes_ = 0;
    widestPixels_ = 0;
    anchor_ = 0;
    cursor_ = 0;
    dragging_ = false;
    autoScroll_.stop();
    followedTo_ = -1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    selectionChanged();
    viewport()->update();
}

// Takes portions of at most kPortionBytes until advance makes no progress (true: caught up) or the
// budget runs out (false: more to take). Whether to follow the end is decided once, before the
// first portion, and again after a clear. The widest line only ever grows here.
bool ReportView::catchUp(std::chrono::milliseconds budget) {
    if (source_ == nullptr) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    int shownBefore = lines_;
    std::optional<bool> follow;
    bool widened = false;
    bool changed = false;
    bool done = false;
    for (;;) {
        const ReportAdvance step = source_->advance(mark_, kPortionBytes);
        if (step.cleared) {
            reset();
            shownBefore = 0;
            follow.reset();
            widened = false;
        }
        if (!follow) {
            // Where following the end last scrolled to counts as the end too.
            const QScrollBar* bar = verticalScrollBar();
            follow = bar->value() == bar->maximum() || bar->value() == followedTo_;
        }
        // A clear counts as progress even when the new end offset equals the old one.
        const bool moved = step.cleared || step.end.offset != mark_.offset;
        changed = changed || moved;
        mark_ = step.end;
        lines_ = step.lines;
        if (step.widestBytes > widestBytes_) {
            widestLine_ = step.widestLine;
            widestBytes_ = step.widestBytes;
            widened = true;
        }
        if (!moved) {
            done = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    // Nothing new: no scroll bar or repaint work at all.
    if (!changed) {
        return done;
    }
    if (widened) {
        measureWidest();
    }
    // Lines that come in below the view change nothing on screen but the scroll bars.
    const bool inSight = *follow || shownBefore <= verticalScrollBar()->value() + linesPerPage();
    // While set, scrollContentsBy skips its immediate update, so the repaint goes through
    // repaintSoon's pacing.
    catchingUp_ = true;
    updateScrollBars();
    if (*follow) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->maximum());
        followedTo_ = bar->value();
    }
    catchingUp_ = false;
    if (inSight) {
        repaintSoon();
    }
    return done;
}

// Loops in one-second budgets until the mark has reached `offset` in the document's current
// generation, or catchUp reports nothing left to take.
void ReportView::catchUpTo(std::size_t offset) {
    if (source_ == nullptr) {
        return;
    }
    // A document cleared since the view took it in counts as not taken in at all.
    while (mark_.generation != source_->end().generation || mark_.offset < offset) {
        if (catchUp(std::chrono::milliseconds(1000))) {
            return;
        }
    }
}

void ReportView::measureWidest() {
    // The line of the most bytes stands for the widest: close enough for a report's columns,
    // and measured as drawn, tabs and all.
    const std::optional<ReportLine> widest = shownLine(widestLine_);
    widestPixels_ = 0;
    if (widest) {
        QTextLayout layout;
        layOut(*widest, layout);
        if (layout.lineCount() > 0) {
            widestPixels_ = static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth()));
        }
    }
}

// Only lines within what the view has taken in (up to mark_) are returned, so text the document
// gained since does not appear before catchUp counts it.
std::optional<ReportLine> ReportView::shownLine(int n) const {
    if (source_ == nullptr || n < 0 || n >= lines_) {
        return std::nullopt;
    }
    std::vector<ReportLine> lines = source_->lines(n, 1, mark_);
    if (lines.empty()) {
        return std::nullopt;
    }
    return std::move(lines.front());
}

QString ReportView::lineText(int n) const {
    const std::optional<ReportLine> line = shownLine(n);
    return line ? fromReportText(line->slice.text) : QString();
}

// No length limit: every run of the line gets its format.
QList<QTextLayout::FormatRange> ReportView::lineFormats(int n) const {
    const std::optional<ReportLine> line = shownLine(n);
    return line ? formatsOf(*line, std::numeric_limits<int>::max())
                : QList<QTextLayout::FormatRange>();
}

// Runs are turned from byte ranges into column ranges in order; the first run starting at or past
// `length` ends the list, and the one crossing it is clipped: with length 10, a run over columns 8
// to 14 becomes start 8, length 2.
QList<QTextLayout::FormatRange> ReportView::formatsOf(const ReportLine& line, int length) {
    const std::string_view text = line.slice.text;
    QList<QTextLayout::FormatRange> formats;
    for (const ReportRun& run : line.slice.runs) {
        QTextLayout::FormatRange range;
        range.start = columnOf(text, run.start);
        if (range.start >= length) {
            break;
        }
        range.length = std::min(columnOf(text, run.start + run.length), length) - range.start;
        range.format.setForeground(toQColor(run.colour));
        range.format.setFontUnderline(run.underline);
        formats.push_back(range);
    }
    return formats;
}

// A negative `columns` lays out the whole line; otherwise the text is cut to that many characters,
// and the return value tells whether it was. The line never wraps and sits at the layout's origin.
bool ReportView::layOut(const ReportLine& line, QTextLayout& layout, int columns) const {
    QString shown = fromReportText(line.slice.text);
    const bool cut = columns >= 0 && columns < shown.size();
    if (cut) {
        // Not between the two halves of a surrogate pair.
        shown.truncate(shown[columns - 1].isHighSurrogate() ? columns + 1 : columns);
    }
    const int length = static_cast<int>(shown.size());
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(formatsOf(line, length));
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
        textLine.setLineWidth(std::numeric_limits<int>::max() / 4);
        textLine.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return cut;
}

// Whole lines that fit below the top margin, at least 1: a 404-pixel viewport with 16-pixel lines
// gives (404 - 4) / 16 = 25.
int ReportView::linesPerPage() const {
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

void ReportView::updateScrollBars() {
    const int page = linesPerPage();
    QScrollBar* vertical = verticalScrollBar();
    // The maximum puts the last line at the bottom of the view: 100 lines with 25 per page give
    // 75.
    vertical->setRange(0, std::max(0, lines_ - page));
    vertical->setPageStep(page);
    vertical->setSingleStep(1);
    const int width = viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    // Room for the cursor after the widest line.
    horizontal->setRange(0, std::max(0, widestPixels_ + 2 * kMargin + 2 - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth()));
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Lines are drawn from the scroll bars' values in lineOrigin, so the whole viewport is repainted
// rather than its pixels moved.
void ReportView::scrollContentsBy(int, int) {
    // Following the growing report is repainted at the report's pace.
    if (!catchingUp_) {
        viewport()->update();
    }
}

// At most one paint per repaintPace_: with a 50 ms pace and the last paint 20 ms ago, a single
// timer is set for the remaining 30 ms, and calls before it fires change nothing.
void ReportView::repaintSoon() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPaint_ >= repaintPace_) {
        repaintTimer_.stop();
        viewport()->update();
    } else if (!repaintTimer_.isActive()) {
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(lastPaint_ + repaintPace_ - now);
        repaintTimer_.start(static_cast<int>(wait.count()), this);
    }
}

QPointF ReportView::lineOrigin(int n) const {
    return QPointF(kMargin - horizontalScrollBar()->value(),
                   kMargin + (n - verticalScrollBar()->value()) * lineHeight_);
}

void ReportView::paintEvent(QPaintEvent*) {
    // Recorded on every paint, even with no document, so the pacing in repaintSoon counts from
    // here.
    lastPaint_ = std::chrono::steady_clock::now();
    repaintTimer_.stop();
    if (source_ == nullptr) {
        return;
    }
    QPainter painter(viewport());
    const int first = verticalScrollBar()->value();
    // Two lines more than fit whole, for the partly shown lines at the top and bottom.
    const int count = std::min(lines_ - first, viewport()->height() / lineHeight_ + 2);
    const TextRange selected = selection();
    QTextCharFormat highlight;
    highlight.setBackground(palette().highlight());
    highlight.setForeground(palette().highlightedText());
    // With no focus no line matches -1, so no cursor is drawn.
    const auto [cursorLine, cursorColumn] =
        hasFocus() ? placeOf(cursor_) : std::pair<int, int>(-1, 0);
    // Report lines are often far wider than the view: each is laid out only as far as the
    // view's right edge, with some to spare, unless the characters turn out to be narrower
    // than the average and the part laid out does not reach the edge.
    const int reach = horizontalScrollBar()->value() + viewport()->width();
    // For example, reaching 800 pixels with an 8-pixel average character gives 100 * 5 / 4 + 8 =
    // 133 columns.
    const int columns = reach / std::max(1, QFontMetrics(font()).averageCharWidth()) * 5 / 4 + 8;
    int n = first;
    for (const ReportLine& line : source_->lines(first, count, mark_)) {
        QTextLayout layout;
        if (layOut(line, layout, columns) && layout.lineCount() > 0 &&
            layout.lineAt(0).naturalTextWidth() < reach) {
            layOut(line, layout);
        }
        QList<QTextLayout::FormatRange> selections;
        const std::string_view text = line.slice.text;
        const std::size_t end = line.start + text.size();
        // The part of the selection inside this line's byte range; a selection starting right at
        // the line's end gives an empty highlight there.
        if (selected.begin < selected.end && selected.begin <= end && selected.end > line.start) {
            QTextLayout::FormatRange range;
            range.start = columnOf(text, std::max(selected.begin, line.start) - line.start);
            range.length = columnOf(text, std::min(selected.end, end) - line.start) - range.start;
            range.format = highlight;
            selections.push_back(range);
        }
        const QPointF origin = lineOrigin(n);
        layout.draw(&painter, origin, selections);
        if (n == cursorLine) {
            layout.drawCursor(&painter, origin, cursorColumn);
        }
        ++n;
    }
}

// The line is clamped to the lines taken in; an offset before the line's start gives column 0.
std::pair<int, int> ReportView::placeOf(std::size_t offset) const {
    if (source_ == nullptr) {
        return {0, 0};
    }
    const int line = std::clamp(source_->lineOfOffset(offset), 0, lines_ - 1);
    const std::optional<ReportLine> shown = shownLine(line);
    if (!shown) {
        return {line, 0};
    }
    const std::size_t within = offset > shown->start ? offset - shown->start : 0;
    return {line, columnOf(shown->slice.text, within)};
}

// Line and column are both clamped, so a column past the end (as EndOfReport passes) gives the
// line's end; with no line to show, the end of what was taken in.
std::size_t ReportView::offsetOf(int line, int column) const {
    const std::optional<ReportLine> shown = shownLine(std::clamp(line, 0, lines_ - 1));
    if (!shown) {
        return mark_.offset;
    }
    const QString text = fromReportText(shown->slice.text);
    return shown->start + bytesOf(text, std::clamp(column, 0, static_cast<int>(text.size())));
}

std::size_t ReportView::offsetAt(QPoint point) const {
    // Floor, not truncation, so a point above the top margin counts as the line before the first
    // shown, which the clamp keeps at 0.
    const double row = std::floor(static_cast<double>(point.y() - kMargin) / lineHeight_);
    const int line =
        std::clamp(verticalScrollBar()->value() + static_cast<int>(row), 0, lines_ - 1);
    const std::optional<ReportLine> shown = shownLine(line);
    if (!shown) {
        return mark_.offset;
    }
    QTextLayout layout;
    layOut(*shown, layout);
    const int column =
        layout.lineCount() > 0 ? layout.lineAt(0).xToCursor(point.x() - lineOrigin(line).x()) : 0;
    return shown->start + bytesOf(layout.text(), column);
}

// Ordered whichever way the selection was made.
TextRange ReportView::selection() const {
    return TextRange{std::min(anchor_, cursor_), std::max(anchor_, cursor_)};
}

QString ReportView::selectedText() const {
    if (source_ == nullptr || !hasSelection()) {
        return {};
    }
    return fromReportText(withLfBreaks(source_->slice(selection()).text));
}

// Both ends are clamped to the mark in case catching up stopped short of the range.
void ReportView::select(TextRange range) {
    // A match may lie past what the view has taken in so far.
    catchUpTo(range.end);
    anchor_ = std::min(range.begin, mark_.offset);
    moveCursorTo(std::min(range.end, mark_.offset), true);
}

void ReportView::selectAll() {
    catchUpTo();
    anchor_ = 0;
    moveCursorTo(mark_.offset, true);
}

// Puts the selection on the clipboard twice: as plain text with LF breaks and as HTML with each
// run in a span carrying its colour and underline.
void ReportView::copy() const {
    if (source_ == nullptr || !hasSelection()) {
        return;
    }
    const ReportSlice slice = source_->slice(selection());
    // Pasted into a rich-text editor, the lines keep their colours, underline and font.
    QString html = QStringLiteral("<pre style=\"font-family:'%1'\">").arg(font().family());
    const std::string_view text = slice.text;
    for (const ReportRun& run : slice.runs) {
        html += QStringLiteral("<span style=\"color:%1%2\">")
                    .arg(toQColor(run.colour).name(),
                         run.underline ? QStringLiteral(";text-decoration:underline") : QString());
        html += fromReportText(withLfBreaks(text.substr(run.start, run.length))).toHtmlEscaped();
        html += QStringLiteral("</span>");
    }
    html += QStringLiteral("</pre>");
    auto data = std::make_unique<QMimeData>();
    data->setText(fromReportText(withLfBreaks(text)));
    data->setHtml(html);
    // The clipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void ReportView::moveCursorTo(std::size_t offset, bool keepAnchor) {
    cursor_ = offset;
    if (!keepAnchor) {
        anchor_ = offset;
    }
    ensureVisible(cursor_);
    selectionChanged();
    viewport()->update();
}

// copyAvailable is emitted only when having a selection changes, not on every move.
void ReportView::selectionChanged() {
    const bool has = hasSelection();
    if (has != hadSelection_) {
        hadSelection_ = has;
        emit copyAvailable(has);
    }
}

// Scrolls vertically by whole lines, then horizontally so the cursor's x in the laid-out line lies
// within the viewport less its margins.
void ReportView::ensureVisible(std::size_t offset) {
    const auto [line, column] = placeOf(offset);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value()) {
        vertical->setValue(line);
    } else if (line >= vertical->value() + linesPerPage()) {
        vertical->setValue(line - linesPerPage() + 1);
    }
    const std::optional<ReportLine> shown = shownLine(line);
    if (!shown) {
        return;
    }
    QTextLayout layout;
    layOut(*shown, layout);
    if (layout.lineCount() == 0) {
        return;
    }
    const int x = static_cast<int>(layout.lineAt(0).cursorToX(column));
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width() - 2 * kMargin;
    if (x < horizontal->value()) {
        horizontal->setValue(x);
    } else if (x > horizontal->value() + width) {
        horizontal->setValue(x - width);
    }
}

// Line moves keep the column count, which offsetOf clamps to the target line's length; page moves
// scroll the view by a page as well as the cursor. A line moved out of range is clamped by
// offsetOf.
void ReportView::moveCursor(Motion motion, bool keepAnchor) {
    auto [line, column] = placeOf(cursor_);
    const int length = static_cast<int>(lineText(line).size());
    switch (motion) {
    case Motion::NextCharacter:
        if (column < length) {
            ++column;
        } else if (line + 1 < lines_) {
            ++line;
            column = 0;
        }
        break;
    case Motion::PreviousCharacter:
        if (column > 0) {
            --column;
        } else if (line > 0) {
            --line;
            column = static_cast<int>(lineText(line).size());
        }
        break;
    case Motion::NextLine:
        ++line;
        break;
    case Motion::PreviousLine:
        --line;
        break;
    case Motion::StartOfLine:
        column = 0;
        break;
    case Motion::EndOfLine:
        column = length;
        break;
    case Motion::NextPage:
        line += linesPerPage();
        verticalScrollBar()->setValue(verticalScrollBar()->value() + linesPerPage());
        break;
    case Motion::PreviousPage:
        line -= linesPerPage();
        verticalScrollBar()->setValue(verticalScrollBar()->value() - linesPerPage());
        break;
    case Motion::StartOfReport:
        line = 0;
        column = 0;
        break;
    case Motion::EndOfReport:
        line = lines_ - 1;
        column = std::numeric_limits<int>::max();
        break;
    }
    moveCursorTo(offsetOf(line, column), keepAnchor);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    struct Key {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Motion motion;
    };
    // Each motion under its moving key and its selecting key; the selecting one keeps the anchor.
    static const Key keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::NextCharacter},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         Motion::PreviousCharacter},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::NextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::PreviousLine},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::StartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::EndOfLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PreviousPage},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         Motion::StartOfReport},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::EndOfReport},
    };
    for (const Key& key : keys) {
        if (event == key.move || event == key.select) {
            moveCursor(key.motion, event == key.select);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    dragPoint_ = event->position().toPoint();
    // With Shift held the anchor stays, so the click extends the selection.
    moveCursorTo(offsetAt(dragPoint_), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void ReportView::dragTo(QPoint point) {
    dragPoint_ = point;
    moveCursorTo(offsetAt(point), true);
    // Held past an edge, the view goes on scrolling and selecting.
    if (viewport()->rect().contains(point)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(50, this);
    }
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton) != 0) {
        dragTo(event->position().toPoint());
    }
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    autoScroll_.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has a selection clipboard, a finished drag puts the selected text on it.
    if (hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer.
    const auto [line, column] = placeOf(offsetAt(event->position().toPoint()));
    const QString text = lineText(line);
    // For example, in "foo bar" at column 5 the word grows left to 4 and right to 7, selecting
    // "bar"; on a non-word character with none beside it the selection is empty.
    int begin = std::min(column, static_cast<int>(text.size()));
    int end = begin;
    while (begin > 0 && isWordCharacter(text[begin - 1])) {
        --begin;
    }
    while (end < text.size() && isWordCharacter(text[end])) {
        ++end;
    }
    anchor_ = offsetOf(line, begin);
    moveCursorTo(offsetOf(line, end), true);
}

// Two timers share this handler: the paced repaint and the drag autoscroll.
void ReportView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == repaintTimer_.timerId()) {
        repaintTimer_.stop();
        viewport()->update();
        return;
    }
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QRect area = viewport()->rect();
    QScrollBar* vertical = verticalScrollBar();
    // One line per tick above or below the viewport, then the selection follows the held point.
    if (dragPoint_.y() < area.top()) {
        vertical->setValue(vertical->value() - 1);
    } else if (dragPoint_.y() > area.bottom()) {
        vertical->setValue(vertical->value() + 1);
    }
    moveCursorTo(offsetAt(dragPoint_), true);
}

// The cursor is drawn only with focus, so gaining or losing it repaints.
void ReportView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ReportView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace zentab
