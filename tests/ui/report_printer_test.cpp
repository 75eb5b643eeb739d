// Printing the report, checked on the PDF it makes as poppler reads it back: all of the text in
// order, one inch clear of the printable area, in the report's colours; and a job that cannot be
// finished says why.

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/report_colour.h"
#include "engine/report_document.h"
#include "settings/preferences.h"
#include "support/temp_dir.h"
#include "ui/report_printer.h"
#include "ui/report_view.h"

namespace zentab::test {
namespace {

// Each test builds a ReportDocument from a list of `Line`s through `Report`, points a QPrinter at
// a PDF file with `toPdf`, calls `printReport`, and reads the file back with the poppler
// command-line tools through `run`. `pdftotext` gives the text in order (`nonEmptyLines`) and the
// box of each word (`words`). `pdfinfo` gives the page count and title, and `pdftoppm` gives a
// raster whose pixels `pixelsOf` counts by colour. Each test makes its own TempDir and QPrinter,
// so no state passes between tests. Word boxes come back in points, which is why margins are
// checked against multiples of `kInch`.
constexpr qreal kInch = 72.0; // PDF points

// A timeout after 60 seconds, a crash or a nonzero exit records a non-fatal gtest failure with the
// tool's stderr and returns an empty string. The caller goes on and fails on its own checks
// against that empty output.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One line of the report and the colour it is written in.
struct Line {
    std::string text;
    Rgb colour;
};

// A report of several pages in the four colours of a comparison, with one line beyond ASCII.
std::vector<Line> severalPages() {
    const ReportColours colours;
    const Rgb cycle[] = {colours.database1, colours.database2, colours.common, colours.text};
    std::vector<Line> lines;
    for (int n = 1; n <= 240; ++n) {
        lines.push_back({"Row " + std::to_string(n) + " of table CUSTOMER differs in column " +
                             std::to_string(n % 7),
                         cycle[n % 4]});
        if (n == 100) {
            // The error-coloured line comes right after row 100, partway through the report, for
            // 241 lines in all; it checks that text beyond ASCII comes back in its place in the
            // order.
            lines.push_back({"Größe naïve Ångström café", colours.error});
        }
    }
    return lines;
}

class Report {
public:
    // Each line gets "\r\n" so the document holds one report line per `Line`. The height defaults
    // to the report font's own, and `toQFont` turns the adjusted ReportFont into the QFont handed
    // to `printReport`.
    explicit Report(const std::vector<Line>& lines, int heightTwips = ReportFont().height)
        : font_(ReportView::toQFont(withHeight(heightTwips))) {
        for (const Line& line : lines) {
            document_.append(line.text + "\r\n", line.colour, false);
        }
    }
    const ReportDocument& document() const { return document_; }
    const QFont& font() const { return font_; }

private:
    static ReportFont withHeight(int twips) {
        ReportFont font;
        font.height = twips;
        return font;
    }
    QFont font_;
    ReportDocument document_;
};

// These margins are the printer's own, in inches, on all four sides of an A4 page; the tests
// expect the report's inch on top of them.
void toPdf(QPrinter& printer, const std::string& path, qreal marginInches = 0) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(marginInches, marginInches, marginInches, marginInches),
                           QPageLayout::Inch);
}

// Splits on newlines and on the form feeds pdftotext puts between pages, drops blank lines and
// collapses whitespace. The `-layout` padding then does not matter, and the result compares line
// for line with the simplified report text.
std::vector<QString> nonEmptyLines(const QString& text) {
    std::vector<QString> lines;
    for (const QString& line : text.split(QRegularExpression("[\n\f]"))) {
        if (!line.trimmed().isEmpty()) {
            lines.push_back(line.simplified());
        }
    }
    return lines;
}

struct Word {
    int page;
    qreal xMin, yMin, xMax, yMax;
    qreal pageWidth, pageHeight;
    QString text;
};

// The words of `pdftotext -bbox`, page by page, with the size of the page each is on.
std::vector<Word> words(const std::string& pdf) {
    // The loop relies on `-bbox` output putting each page and word tag on a line of its own.
    // `page` starts at -1 so the first page tag makes it 0; a word seen before any page tag would
    // get page -1 and a zero page size.
    const QString html = run("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
    const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    const QRegularExpression wordTag(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> result;
    int page = -1;
    qreal width = 0;
    qreal height = 0;
    for (const QString& line : html.split('\n')) {
        if (const auto match = pageTag.match(line); match.hasMatch()) {
            ++page;
            width = match.captured(1).toDouble();
            height = match.captured(2).toDouble();
        } else if (const auto match = wordTag.match(line); match.hasMatch()) {
            result.push_back({page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                              match.captured(3).toDouble(), match.captured(4).toDouble(), width,
                              height, match.captured(5)});
        }
    }
    return result;
}

int pageCount(const std::string& pdf) {
    const QString info = run("pdfinfo", {QString::fromStdString(pdf)});
    const auto match = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    // Gives 0 when pdfinfo fails or prints no Pages line, which fails the `> 1` check.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

TEST(ReportPrinter, PrintsEveryLineInOrderOneInchInsideThePrintableArea) {
    const std::vector<Line> lines = severalPages();
    const Report report(lines);
    // The default report font's size in points, against which each word box's height is checked
    // below.
    const qreal pointSize = ReportView::toQFont(ReportFont()).pointSizeF();
    // The printer's own margins come on top of the inch.
    for (const qreal printerMargin : {0.0, 0.5}) {
        SCOPED_TRACE(printerMargin);
        TempDir dir;
        const std::string pdf = dir.file("report.pdf");
        // HighResolution makes the check below meaningful: the text must keep its point size
        // rather than scale with the device's resolution.
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, pdf, printerMargin);
        ASSERT_EQ(printReport(report.document(), report.font(), printer), PrintFailure::None);

        EXPECT_GT(pageCount(pdf), 1);
        EXPECT_TRUE(run("pdfinfo", {QString::fromStdString(pdf)})
                        .contains(QRegularExpression("Title:\\s+Zentab\n")));

        std::vector<QString> expected;
        for (const Line& line : lines) {
            expected.push_back(QString::fromStdString(line.text).simplified());
        }
        EXPECT_EQ(nonEmptyLines(run("pdftotext", {"-layout", QString::fromStdString(pdf), "-"})),
                  expected);

        const std::vector<Word> all = words(pdf);
        ASSERT_FALSE(all.empty());
        // With no printer margin, words must stay 72 points from every edge; with half an inch,
        // 108 points.
        const qreal clear = kInch * (1 + printerMargin);
        // Both minima start at the page size so that any word replaces them. Only first-page words
        // count for `top`, since later pages are checked by the per-word bounds alone.
        qreal left = all.front().pageWidth;
        qreal top = all.front().pageHeight;
        for (const Word& word : all) {
            SCOPED_TRACE(word.text.toStdString() + " on page " + std::to_string(word.page + 1));
            EXPECT_GE(word.xMin, clear);
            EXPECT_GE(word.yMin, clear);
            EXPECT_LE(word.xMax, word.pageWidth - clear);
            EXPECT_LE(word.yMax, word.pageHeight - clear);
            // Printed in the report's size, not scaled to the printer's resolution or the page.
            EXPECT_GT(word.yMax - word.yMin, 0.9 * pointSize);
            EXPECT_LT(word.yMax - word.yMin, 1.6 * pointSize);
            left = std::min(left, word.xMin);
            if (word.page == 0) {
                top = std::min(top, word.yMin);
            }
        }
        // And no further in than the inch.
        EXPECT_LT(left, clear + 2);
        EXPECT_LT(top, clear + 2);
    }
}

TEST(ReportPrinter, WrapsALineWiderThanThePageWithinTheMargins) {
    std::string wide;
    // "w1 " to "w120 " make 27 + 360 + 105 = 492 characters on one line, far wider than an A4 line
    // in the report font, so it must wrap.
    for (int n = 1; n <= 120; ++n) {
        wide += "w" + std::to_string(n) + " ";
    }
    const Report report({{"first", 0}, {wide, 0}, {"last", 0}});
    TempDir dir;
    const std::string pdf = dir.file("wide.pdf");
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, pdf);
    ASSERT_EQ(printReport(report.document(), report.font(), printer), PrintFailure::None);

    // Every word in order, with none lost at the wrap points; each must also end left of the
    // right-hand inch.
    QStringList expected =
        QString::fromStdString("first " + wide + "last").split(' ', Qt::SkipEmptyParts);
    QStringList printed;
    for (const Word& word : words(pdf)) {
        printed << word.text;
        EXPECT_LE(word.xMax, word.pageWidth - kInch) << word.text.toStdString();
    }
    EXPECT_EQ(printed, expected);
}

// How many pixels of `image` are `colour`, give or take the rasteriser's rounding.
int pixelsOf(const QImage& image, Rgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A tolerance of 8 per channel allows for antialiasing and colour rounding.
            if (std::abs(pixel.red() - static_cast<int>(redOf(colour))) <= 8 &&
                std::abs(pixel.green() - static_cast<int>(greenOf(colour))) <= 8 &&
                std::abs(pixel.blue() - static_cast<int>(blueOf(colour))) <= 8) {
                ++count;
            }
        }
    }
    return count;
}

TEST(ReportPrinter, PrintsInTheReportColours) {
    const ReportColours colours;
    // Large enough for glyph stems that are solid pixels at a low resolution.
    const Report report({{"Only in database 1: ORDERS", colours.database1},
                         {"Only in database 2: INVOICES", colours.database2}},
                        480);
    TempDir dir;
    const std::string pdf = dir.file("colours.pdf");
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, pdf);
    ASSERT_EQ(printReport(report.document(), report.font(), printer), PrintFailure::None);

    const QString prefix = QString::fromStdString(dir.file("page"));
    // At 72 dpi one pixel is one point. `-singlefile` renders only the first page and writes
    // `prefix + ".png"` with no page number, which is the name loaded next.
    run("pdftoppm", {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf), prefix});
    const QImage page(prefix + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(pixelsOf(page, colours.database1), 20);
    EXPECT_GT(pixelsOf(page, colours.database2), 20);
    // No line uses the common colour, so finding none shows that the count picks out the colours
    // printed rather than any pixel.
    EXPECT_EQ(pixelsOf(page, colours.common), 0);
}

TEST(ReportPrinter, TellsTheCauseOfAFailedJobAndNothingWhenCancelled) {
    struct Case {
        PrintFailure failure;
        const char* message;
    } cases[] = {
        {PrintFailure::None, nullptr},
        {PrintFailure::Cancelled, nullptr},
        {PrintFailure::OutOfMemory, "Your computer is out of memory, shut down some applications "
                                    "and/or some windows and try again."},
        {PrintFailure::OutOfDisk,
         "The print spooler is out of disk space, free up some disk space and try again."},
        {PrintFailure::General, "There was a general printing error, please check printer is "
                                "working properly, connected, on line etc."},
    };
    for (const Case& c : cases) {
        // None and Cancelled give no message at all, so nothing is shown for a job that succeeded
        // or that the user ended.
        const char* message = printFailureMessage(c.failure);
        if (c.message == nullptr) {
            EXPECT_EQ(message, nullptr);
        } else {
            EXPECT_STREQ(message, c.message);
        }
    }
}

TEST(ReportPrinter, AJobThatCannotBeFinishedEndsWithItsCause) {
    TempDir dir;
    // Returning false for page 1 must end the job as Cancelled. Throwing bad_alloc at the same
    // page must come back as OutOfMemory rather than escape `printReport`.
    const PrintProgress stopAtSecondPage = [](int page) { return page < 1; };
    const PrintProgress memoryRunsOut = [](int page) {
        if (page == 1) {
            throw std::bad_alloc();
        }
        return true;
    };
    struct Case {
        const char* name;
        std::string path;
        PrintProgress proceed;
        PrintFailure expected;
    } cases[] = {
        {"disk full", "/dev/full", {}, PrintFailure::OutOfDisk},
        {"folder missing", dir.file("missing/report.pdf"), {}, PrintFailure::General},
        {"cancelled", dir.file("cancelled.pdf"), stopAtSecondPage, PrintFailure::Cancelled},
        {"out of memory", dir.file("memory.pdf"), memoryRunsOut, PrintFailure::OutOfMemory},
    };
    // Several pages, so that page 1 exists for the callbacks to act on.
    const Report report(severalPages());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, c.path);
        EXPECT_EQ(printReport(report.document(), report.font(), printer, c.proceed), c.expected);
        // No first pages left behind to be taken for the whole report.
        if (c.path.starts_with(dir.path().string())) {
            EXPECT_FALSE(std::filesystem::exists(c.path));
        }
    }
}

} // namespace
} // namespace zentab::test
