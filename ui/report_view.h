#pragma once
// The report window: a read-only view that draws the engine's report document straight from
// the document, in its colours and underline, line n of the view being line n of the document.
// Following a growing report costs the view its line count and its widest line, never a copy
// of the text, so a report of a million lines is on screen about as soon as it is written.
// Window thread only.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/report_document.h"

namespace zentab {

struct ReportFont;

class ReportView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // `font` is the preference the report font is taken from by applyFont.
    explicit ReportView(const ReportFont& font, QWidget* parent = nullptr);

    // Shows `document` and follows it as it grows or is cleared, through catchUp; the document
    // must stay as long as the view shows it.
    void mirror(const ReportDocument& document);
    const ReportDocument* mirrored() const { return source_; }
    // Takes in what was appended since the last call, a portion at a time, until `budget` is
    // spent, starting again from the top when the document was cleared since. True when
    // nothing is left to take in. Without a document to show, true at once.
    bool catchUp(std::chrono::milliseconds budget);
    // Takes in the document at least up to `offset` (to its end by default), whatever that
    // takes: for commands that need those lines in the view.
    void catchUpTo(std::size_t offset = std::string::npos);
    // How far the view has taken the document in.
    ReportMark mark() const { return mark_; }
    // The least time between two repaints for lines taken in (tests set none, to see one
    // after each catch-up); scrolling and selecting repaint at once.
    void setRepaintPace(std::chrono::milliseconds pace) { repaintPace_ = pace; }

    // Applies the report font preference to the whole report.
    void applyFont();
    // The Qt font for a report font preference: height in twips, a monospaced font when the
    // face is not installed.
    static QFont toQFont(const ReportFont& font);

    // What the view shows: the lines taken in so far (an empty report has one, empty), each
    // without its line break, and the colour and underline of each stretch of a line.
    int lineCount() const { return lines_; }
    QString lineText(int n) const;
    QList<QTextLayout::FormatRange> lineFormats(int n) const;

    // The selection, as offsets of the document; nothing is selected when it is empty.
    bool hasSelection() const { return anchor_ != cursor_; }
    TextRange selection() const;
    // The selected text with each line break made one LF.
    QString selectedText() const;
    // Selects `range` (the cursor at its end) and scrolls it into sight, taking the document
    // in as far as it reaches first.
    void select(TextRange range);
    void selectAll();
    // The selection to the clipboard, as text and as HTML in the report's colours.
    void copy() const;

signals:
    // Whether something is selected, each time that changes.
    void copyAvailable(bool available);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Motion;
    // A line of the document as far as the view has taken it in.
    std::optional<ReportLine> shownLine(int n) const;
    // The colour and underline of each stretch of `line` within its first `length` characters.
    static QList<QTextLayout::FormatRange> formatsOf(const ReportLine& line, int length);
    // Lays out `line` whole, or its first `columns` characters; true when it was cut short.
    bool layOut(const ReportLine& line, QTextLayout& layout, int columns = -1) const;
    void repaintSoon();
    // Empties the view: nothing taken in or selected, scrolled to the top.
    void reset();
    void measureWidest();
    void updateScrollBars();
    int linesPerPage() const;
    QPointF lineOrigin(int n) const;
    // The document offset under a point of the viewport.
    std::size_t offsetAt(QPoint point) const;
    // The line and column (in characters) of a document offset.
    std::pair<int, int> placeOf(std::size_t offset) const;
    std::size_t offsetOf(int line, int column) const;
    void moveCursorTo(std::size_t offset, bool keepAnchor);
    void moveCursor(Motion motion, bool keepAnchor);
    void ensureVisible(std::size_t offset);
    void selectionChanged();
    void dragTo(QPoint point);

    const ReportFont& font_;
    const ReportDocument* source_ = nullptr;
    ReportMark mark_;
    int lines_ = 1;
    int widestLine_ = 0;
    std::size_t widestBytes_ = 0;
    int widestPixels_ = 0;
    int lineHeight_ = 1;
    std::size_t anchor_ = 0;
    std::size_t cursor_ = 0;
    bool hadSelection_ = false;
    int followedTo_ = -1; // where following the end of the report last scrolled to
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScroll_; // keeps a drag past the edge selecting while the mouse is still
    bool catchingUp_ = false;
    // Following a fast-growing report needs no more repaints than the eye can take in.
    std::chrono::milliseconds repaintPace_{100};
    std::chrono::steady_clock::time_point lastPaint_;
    QBasicTimer repaintTimer_;
};

} // namespace zentab
