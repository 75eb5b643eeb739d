#include "ui/report_view.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "settings/preferences.h"
#include "ui/qt_host.h"

namespace zentab {
namespace {

// A font the report's fixed-width columns line up in. The platform's fixed font is not always
// one: "monospace" may resolve to a family that fontconfig does not mark as fixed pitch, so
// each candidate is checked by what it resolves to, not by its name.
QFont fixedPitchFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch()) {
        return system;
    }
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

} // namespace

ReportView::ReportView(const ReportFont& font, QWidget* parent)
    : QPlainTextEdit(parent), font_(font) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    applyFont();
    // The range also grows with no text coming in, when a horizontal scroll bar appears and
    // takes a line: a view that follows the end keeps it in sight.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        QScrollBar* bar = verticalScrollBar();
        if (followedTo_ >= 0 && bar->value() == followedTo_) {
            bar->setValue(maximum);
            followedTo_ = bar->value();
        }
    });
}

void ReportView::applyFont() {
    const QFont font = toQFont(font_);
    setFont(font);
    document()->setDefaultFont(font);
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
    result.setPointSizeF(font.height > 0 ? font.height / 20.0 : 8.5);
    return result;
}

// One edit of the view's document for everything inserted while it lasts, so that the view
// lays out and repaints once rather than once a piece. The view follows the end of the report
// unless the user has scrolled away from it to read.
class ReportView::Insertion {
public:
    explicit Insertion(ReportView& view) : view_(view), cursor_(view.document()) {
        // Where following the end last scrolled to counts as the end too.
        const QScrollBar* bar = view.verticalScrollBar();
        follow_ = bar->value() == bar->maximum() || bar->value() == view.followedTo_;
        cursor_.movePosition(QTextCursor::End);
        cursor_.beginEditBlock();
    }
    ~Insertion() {
        cursor_.endEditBlock();
        if (follow_) {
            QScrollBar* bar = view_.verticalScrollBar();
            bar->setValue(bar->maximum());
            view_.followedTo_ = bar->value();
        }
    }
    Insertion(const Insertion&) = delete;
    Insertion& operator=(const Insertion&) = delete;

    void insert(std::string_view text, Rgb colour, bool underline) {
        const QString converted = view_.blockText(text);
        if (converted.isEmpty()) {
            return;
        }
        cursor_.insertText(converted, format(colour, underline));
    }

private:
    // The report has five colours: their formats are made once per insertion, not once a run.
    const QTextCharFormat& format(Rgb colour, bool underline) {
        for (const Format& known : formats_) {
            if (known.colour == colour && known.underline == underline) {
                return known.format;
            }
        }
        QTextCharFormat format;
        format.setForeground(QColor(static_cast<int>(redOf(colour)),
                                    static_cast<int>(greenOf(colour)),
                                    static_cast<int>(blueOf(colour))));
        format.setFontUnderline(underline);
        formats_.push_back(Format{colour, underline, format});
        return formats_.back().format;
    }

    struct Format {
        Rgb colour;
        bool underline;
        QTextCharFormat format;
    };

    ReportView& view_;
    QTextCursor cursor_;
    bool follow_ = false;
    std::deque<Format> formats_; // stable: a format is handed out by reference
};

QString ReportView::blockText(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const std::size_t from = pendingCr_ && text.front() == '\n' ? 1 : 0;
    pendingCr_ = text.back() == '\r';
    return fromReportText(text.substr(from));
}

void ReportView::appendPiece(std::string_view text, Rgb colour, bool underline) {
    Insertion(*this).insert(text, colour, underline);
}

void ReportView::mirror(const ReportDocument& document) {
    source_ = &document;
    clearReport();
}

bool ReportView::catchUp(std::chrono::milliseconds budget) {
    return mirrorUntil(std::chrono::steady_clock::now() + budget, std::string::npos);
}

void ReportView::catchUpTo(std::size_t offset) {
    mirrorUntil(std::chrono::steady_clock::time_point::max(), offset);
}

bool ReportView::mirrorUntil(std::chrono::steady_clock::time_point deadline, std::size_t upTo) {
    if (source_ == nullptr) {
        return true;
    }
    // Portions small enough to look at the clock often, large enough that taking one (under
    // the document's lock) costs next to nothing per line.
    constexpr std::size_t kPortionBytes = 64 * 1024;
    std::optional<Insertion> insertion;
    for (;;) {
        const ReportTail tail = source_->after(mark_, kPortionBytes);
        if (tail.cleared) {
            insertion.reset();
            clearReport();
        }
        mark_ = tail.end;
        if (tail.text.empty()) {
            return true;
        }
        if (!insertion) {
            insertion.emplace(*this);
        }
        const std::string_view text = tail.text;
        for (const ReportRun& run : tail.runs) {
            insertion->insert(text.substr(run.start, run.length), run.colour, run.underline);
        }
        // Whether more is left is for the next call to find out.
        if (mark_.offset >= upTo || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

int ReportView::viewPosition(const ReportDocument& document, std::size_t offset) const {
    const int line = document.lineOfOffset(offset);
    const QTextBlock block = this->document()->findBlockByNumber(line);
    if (!block.isValid()) {
        return this->document()->characterCount() - 1;
    }
    std::string text = document.line(line);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.pop_back();
    }
    // An offset inside the line break is the end of the block.
    const std::size_t column = std::min(offset - document.lineStart(line), text.size());
    const int inBlock =
        static_cast<int>(fromReportText(std::string_view(text).substr(0, column)).size());
    return block.position() + std::min(inBlock, block.length() - 1);
}

std::size_t ReportView::documentOffset(const ReportDocument& document, int position) const {
    const QTextBlock block = this->document()->findBlock(position);
    if (!block.isValid()) {
        return document.text().size();
    }
    const QString before = block.text().left(position - block.position());
    return document.lineStart(block.blockNumber()) + toReportText(before).size();
}

void ReportView::selectDocumentRange(const ReportDocument& document, TextRange range) {
    // A match may lie past what the view has taken in so far.
    if (&document == source_) {
        catchUpTo(range.end);
    }
    QTextCursor cursor(this->document());
    cursor.setPosition(viewPosition(document, range.begin));
    cursor.setPosition(viewPosition(document, range.end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

std::size_t ReportView::selectionEndOffset(const ReportDocument& document) const {
    return documentOffset(document, textCursor().selectionEnd());
}

void ReportView::clearReport() {
    clear();
    pendingCr_ = false;
    followedTo_ = -1;
    // A mirrored document is shown again from its start.
    mark_.offset = 0;
    applyFont();
}

} // namespace zentab
