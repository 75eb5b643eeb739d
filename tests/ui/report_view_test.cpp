// The report view draws the engine's document: same lines, colours byte-for-byte on screen,
// the report font, the end of a growing report kept in sight, selection by mouse and keys,
// Copy with the colours; and the program's file filters become Qt name filters.

#include <QClipboard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/report_document.h"
#include "settings/preferences.h"
#include "ui/qt_host.h"
#include "ui/report_view.h"

namespace zentab::test {
namespace {

// Reads each document line and strips every trailing CR and LF, so the lines can be compared with
// the view's lines, which hold no break characters.
std::vector<std::string> documentLines(const ReportDocument& document) {
    std::vector<std::string> lines;
    for (int n = 0; n < document.lineCount(); ++n) {
        std::string line = document.line(n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Converts each displayed line back to the report's text type through toReportText, which gives
// the same form that documentLines produces.
std::vector<std::string> viewLines(const ReportView& view) {
    std::vector<std::string> lines;
    for (int n = 0; n < view.lineCount(); ++n) {
        lines.push_back(toReportText(view.lineText(n)));
    }
    return lines;
}

// A view showing its own document, the way the window shows the session's report.
class ShownReport {
public:
    // Members are initialised in declaration order, so font_ and then document exist before view
    // is built from font_; mirror then ties the view to this document.
    explicit ShownReport(const ReportFont& font = ReportFont()) : font_(font), view(font_) {
        view.mirror(document);
    }
    // catchUpTo runs after every append, so any check that follows sees the view brought up to the
    // document; colour 0 with no underline is the default.
    void append(std::string_view text, Rgb colour = 0, bool underline = false) {
        document.append(text, colour, underline);
        view.catchUpTo();
    }

private:
    ReportFont font_;

public:
    ReportDocument document;
    ReportView view;
};

// Each case puts its line breaks somewhere different, such as inside a piece, across two pieces,
// or around an empty piece. The view must split the text exactly as the document does.
TEST(ReportView, LineNIsLineNOfTheDocument) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"CR LF inside a piece", {"a\r\nb", "\r\n\r\nc"}},
        {"CR LF split over two pieces", {"a\r", "\nb\r", "\n"}},
        {"empty piece between CR and LF", {"a\r", "", "\nb"}},
        {"lone CR and lone LF", {"a\rb\nc", "\r", "d"}},
        {"LF CR is two breaks", {"a\n\rb"}},
        {"trailing break gives an empty last line", {"header\r\n"}},
        {"two-byte characters",
         {"gr\xC3\xB6\xC3\x9F"
          "e\r\n",
          "\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        ShownReport report;
        // Taken in piece by piece, as a run shows it.
        for (const std::string& piece : c.pieces) {
            report.append(piece);
        }
        // documentLines strips the breaks, so a CR or LF left inside a view line fails this
        // comparison.
        EXPECT_EQ(viewLines(report.view), documentLines(report.document)) << c.name;
        report.document.clear();
        // After clear, the view has to pick up the emptied document too, and that shows up as a
        // single empty line.
        report.view.catchUp(std::chrono::milliseconds(100));
        EXPECT_EQ(viewLines(report.view), std::vector<std::string>{""}) << c.name;
    }
}

// Colours go in through makeRgb and must come back as QColor values with the same red, green and
// blue components.
TEST(ReportView, LinesKeepTheirColoursWithRedInTheLowByteAndUnderlineOnScreen) {
    ShownReport report;
    report.append("blue-ish ", makeRgb(42, 42, 255));
    report.append("under", makeRgb(130, 8, 54), true);
    report.append(" plain\r\n", makeRgb(0, 0, 0));
    report.append("\xC3\xA9\xC3\xA9 red", makeRgb(255, 0, 0));

    struct Case {
        int line;
        int start;
        int length;
        QColor colour;
        bool underline;
    } cases[] = {{0, 0, 9, QColor(42, 42, 255), false},
                 {0, 9, 5, QColor(130, 8, 54), true},
                 {0, 14, 6, QColor(0, 0, 0), false},
                 // Counted in characters, not bytes.
                 {1, 0, 6, QColor(255, 0, 0), false}};
    for (const Case& c : cases) {
        const QList<QTextLayout::FormatRange> formats = report.view.lineFormats(c.line);
        const auto found = std::find_if(formats.begin(), formats.end(),
                                        [&](const auto& range) { return range.start == c.start; });
        ASSERT_NE(found, formats.end()) << c.line << ":" << c.start;
        EXPECT_EQ(found->length, c.length) << c.line << ":" << c.start;
        EXPECT_EQ(found->format.foreground().color(), c.colour) << c.line << ":" << c.start;
        EXPECT_EQ(found->format.fontUnderline(), c.underline) << c.line << ":" << c.start;
    }

    // And the colour reaches the screen.
    report.view.resize(400, 120);
    report.view.show();
    // grab renders the viewport into a pixmap, so this check looks at what is painted and not at
    // the formats.
    const QImage shown = report.view.viewport()->grab().toImage();
    // Looks for any strongly red pixel and stops at the first one. The loose thresholds accept
    // pixels that are not exactly 255,0,0.
    bool red = false;
    for (int y = 0; y < shown.height() && !red; ++y) {
        for (int x = 0; x < shown.width() && !red; ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            red = pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
        }
    }
    EXPECT_TRUE(red);
}

// Scrolling to the end follows the text only while the bar sits at its maximum. Once the user
// moves it, added text must leave the value alone.
TEST(ReportView, FollowsTheEndOfAGrowingReportUntilTheUserScrollsAway) {
    ShownReport report;
    report.view.resize(300, 150);
    report.view.show();
    QScrollBar* bar = report.view.verticalScrollBar();
    int line = 0;
    auto grow = [&] {
        // Lines wider than the view: the horizontal scroll bar comes and takes room.
        for (int i = 0; i < 20; ++i, ++line) {
            report.append("\r\nline " + std::to_string(line) + std::string(80, '.'));
        }
        // processEvents lets the layout and scroll-bar updates run before the bar is read.
        QCoreApplication::processEvents();
    };
    // Three rounds check that the view stays at the end each time the range grows, including after
    // the horizontal bar has taken room.
    for (int round = 0; round < 3; ++round) {
        grow();
        EXPECT_GT(bar->maximum(), 0) << round;
        EXPECT_EQ(bar->value(), bar->maximum()) << round;
    }
    EXPECT_GT(report.view.horizontalScrollBar()->maximum(), 0);
    // Moving the value away from the maximum stands in for the user scrolling up.
    bar->setValue(bar->maximum() / 2); // the user reads further up
    const int reading = bar->value();
    grow();
    EXPECT_EQ(bar->value(), reading);
    bar->setValue(bar->maximum()); // and comes back to the end
    grow();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ReportView, CopyPutsTheSelectedTextOnTheClipboardWithItsColours) {
    ShownReport report;
    report.append("first\r\n", makeRgb(0, 0, 0));
    report.append("< second", makeRgb(42, 42, 255));
    report.append("\r\nthird <&>", makeRgb(255, 0, 0), true);
    // Offset 7 is just past "first\r\n" (five letters plus two break bytes), so the selection
    // starts at "< second" and runs to the document's end.
    report.view.select({7, report.document.end().offset});
    // selectedText turns the CR LF between the two lines into a single LF.
    EXPECT_EQ(report.view.selectedText(), "< second\nthird <&>");
    report.view.copy();

    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "< second\nthird <&>");
    // Pasted into a rich-text editor, the lines keep their colours.
    const QString html = copied->html();
    // #2a2aff is 42,42,255 written in hex, and the underlined red run must carry both its colour
    // and text-decoration.
    EXPECT_TRUE(html.contains("#2a2aff")) << html.toStdString();
    EXPECT_TRUE(html.contains("#ff0000;text-decoration:underline")) << html.toStdString();
    // The HTML form must escape <, & and >.
    EXPECT_TRUE(html.contains("third &lt;&amp;&gt;")) << html.toStdString();
}

TEST(ReportView, MouseAndKeysSelectTheDocumentsText) {
    ShownReport report;
    report.append("alpha beta_2 gamma\r\n\xC3\xA9t\xC3\xA9 line\r\nlast");
    ReportView& view = report.view;
    view.resize(500, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    bool available = false;
    // copyAvailable reports each change of whether there is a selection, and the later checks read
    // it from this flag.
    QObject::connect(&view, &ReportView::copyAvailable, [&](bool yes) { available = yes; });

    // A double click takes the word under the pointer, underscores and digits included.
    const QFontMetrics metrics(view.font());
    const int lineHeight = metrics.lineSpacing();
    // Points are 4 pixels in from the viewport plus the width of the text before them. This one
    // falls inside "be" of beta_2, half a line down.
    const QPoint inBeta(4 + metrics.horizontalAdvance("alpha be"), 4 + lineHeight / 2);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inBeta);
    EXPECT_EQ(view.selectedText(), "beta_2");
    EXPECT_TRUE(available);

    // Dragging from the start of the second line to the middle of the third.
    const QPoint secondLine(2, 4 + lineHeight + lineHeight / 2);
    // Lands after "la" on the third line, which starts 4 + 2 × lineHeight from the top.
    const QPoint thirdLine(4 + metrics.horizontalAdvance("la"), 4 + 2 * lineHeight + 2);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, secondLine);
    // The press alone clears the double-click selection, which copyAvailable reports as false.
    EXPECT_FALSE(available);
    // The move is sent as a raw event with LeftButton held among the buttons, so the viewport
    // treats it as a drag.
    QMouseEvent move(QEvent::MouseMove, thirdLine, view.viewport()->mapToGlobal(thirdLine),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, thirdLine);
    EXPECT_EQ(view.selectedText(), "\xC3\xA9t\xC3\xA9 line\nla");

    // Keys move the cursor by characters (not bytes) and lines, Shift selects.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(view.hasSelection());
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    // Two Shift+Right steps select two characters, which are three bytes here.
    EXPECT_EQ(view.selectedText(), "\xC3\xA9t");
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    // After Shift+End reaches the line's end, one more step crosses the break, which comes out as
    // a trailing LF.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), "\xC3\xA9t\xC3\xA9 line\n");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    // selection() is in document offsets, so select-all spans 0 to end().offset.
    EXPECT_EQ(view.selection().begin, 0u);
    EXPECT_EQ(view.selection().end, report.document.end().offset);
}

// Whether the machine has any font that fontconfig marks as fixed pitch: without one no
// program could show the report in fixed-width columns.
bool fixedPitchFamilyInstalled() {
    // QFontInfo reports the font actually matched for the family, not the one requested.
    for (const QString& family : QFontDatabase::families()) {
        if (QFontInfo(QFont(family)).fixedPitch()) {
            return true;
        }
    }
    return false;
}

// Heights are in twips: 240 / 20 gives 12 points and 170 / 20 gives 8.5. A missing face must still
// end up fixed pitch.
TEST(ReportView, ReportFontIsTwipsOverTwentyAndMonospacedWhenTheFaceIsMissing) {
    ReportFont missing;
    missing.faceName = "No Such Face For Zentab";
    missing.height = 240;
    const QFont font = ReportView::toQFont(missing);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 12.0);

    ReportFont standard; // "Courier New", 170 twips
    ReportView view(standard);
    const QFont applied = view.font();
    EXPECT_DOUBLE_EQ(applied.pointSizeF(), 8.5);

    // The fixed-pitch checks mean something only when some installed family is fixed pitch.
    if (!fixedPitchFamilyInstalled()) {
        GTEST_SKIP() << "no installed font is fixed pitch";
    }
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << font.family().toStdString();
    EXPECT_TRUE(QFontInfo(applied).fixedPitch()) << applied.family().toStdString();
}

TEST(ReportView, AnInstalledFaceIsKeptEvenWhenItIsProportional) {
    QString proportional;
    for (const QString& family : QFontDatabase::families()) {
        // Both the database flag and the matched font must say proportional, so a family that
        // resolves to a fixed-pitch face is not picked.
        if (!QFontDatabase::isFixedPitch(family) && !QFontInfo(QFont(family)).fixedPitch()) {
            proportional = family;
            break;
        }
    }
    if (proportional.isEmpty()) {
        GTEST_SKIP() << "no proportional font is installed";
    }
    ReportFont chosen;
    chosen.faceName = proportional.toStdString();
    chosen.height = 200;
    const QFont font = ReportView::toQFont(chosen);
    EXPECT_EQ(font.family(), proportional);
    // The family is kept as given, and 200 twips gives 10 points.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.0);
}

// Program filters are label|pattern pairs ended by "||". Only the labels are kept, and a bare
// label gets its patterns added in parentheses, with ';' turned into a space.
TEST(QtNameFilters, ProgramFiltersBecomeQtFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"RTF Format (*.rtf) | *.rtf|Text Format (*.txt) | *.txt||",
         {"RTF Format (*.rtf)", "Text Format (*.txt)"}},
        {"CSV Files (*.csv) | *.csv|All Files (*.*) | *.*||",
         {"CSV Files (*.csv)", "All Files (*.*)"}},
        {"Zentab Snapshot Files (*.zsn) | *.zsn||", {"Zentab Snapshot Files (*.zsn)"}},
        {"Configurations|*.zcf;*.ini||", {"Configurations (*.zcf *.ini)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtNameFilters(c.filter), c.expected) << c.filter;
    }
}

} // namespace
} // namespace zentab::test
