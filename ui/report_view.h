#pragma once
// The report window: a read-only view mirroring the engine's report document, in its colours and
// underline, so that block n of the view is line n of the document. Window thread only.

#include <QFont>
#include <QPlainTextEdit>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/report_colour.h"
#include "engine/report_document.h"

namespace zentab {

struct ReportFont;

// A plain-text view, not a rich-text one: it lays out only the lines in sight, where a rich-text
// view lays out the whole report and took seven times as long to take in 50,000 lines.
class ReportView : public QPlainTextEdit {
    Q_OBJECT
public:
    // `font` is the preference the report font is taken from at every reset.
    explicit ReportView(const ReportFont& font, QWidget* parent = nullptr);

    // Shows `document` and follows it as it grows or is cleared, through catchUp; the document
    // must stay as long as the view is asked to catch up with it.
    void mirror(const ReportDocument& document);
    const ReportDocument* mirrored() const { return source_; }
    // Brings the view up to the document until `budget` is spent, inserting what was appended
    // since the last call and emptying the view first when the document was cleared since.
    // True when nothing is left to show. Without a document to mirror, true at once.
    bool catchUp(std::chrono::milliseconds budget);
    // Brings the view at least up to `offset` of the document (to its end by default),
    // whatever that takes: for commands that need those lines in the view.
    void catchUpTo(std::size_t offset = std::string::npos);
    // How far the view has followed the document.
    ReportMark mark() const { return mark_; }

    // Inserts a piece at the end in its colour (red in the low byte) and underline. Each line
    // break of the document (CR LF, also split over two pieces, or a lone CR or LF) becomes
    // one block break.
    void appendPiece(std::string_view text, Rgb colour, bool underline);
    // Empties the view and applies the report font; a mirrored document is shown again from
    // its start by the next catch-up.
    void clearReport();
    // Applies the report font preference to the whole report.
    void applyFont();

    // Between offsets of the document the view mirrors and positions of the view. A document
    // line is bytes of the 8-bit text ending in its line break; its block here is characters
    // with no break, so both sides are measured within the line.
    int viewPosition(const ReportDocument& document, std::size_t offset) const;
    std::size_t documentOffset(const ReportDocument& document, int position) const;
    // Selects `range` of the document and scrolls it into sight.
    void selectDocumentRange(const ReportDocument& document, TextRange range);
    // The document offset where the selection ends (the cursor when nothing is selected).
    std::size_t selectionEndOffset(const ReportDocument& document) const;

    // The Qt font for a report font preference: height in twips, a monospaced font when the
    // face is not installed.
    static QFont toQFont(const ReportFont& font);

private:
    class Insertion;
    bool mirrorUntil(std::chrono::steady_clock::time_point deadline, std::size_t upTo);
    // The text of a piece for insertion: QTextCursor::insertText already makes a block break of
    // each CR LF, lone CR or lone LF, so only the LF of a CR LF split over two pieces is left
    // out here.
    QString blockText(std::string_view text);

    const ReportFont& font_;
    bool pendingCr_ = false; // the last piece ended with CR: a leading LF is the same break
    int followedTo_ = -1;    // where following the end of the report last scrolled to
    const ReportDocument* source_ = nullptr;
    ReportMark mark_;
};

} // namespace zentab
