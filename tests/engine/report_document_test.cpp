#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/report_document.h"

namespace zentab {
namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
};

const LineCase lineCases[] = {
    {"empty", {}, {""}},
    {"no break", {"abc"}, {"abc"}},
    {"crlf", {"a\r\nb"}, {"a\r\n", "b"}},
    {"trailing break", {"a\r\n"}, {"a\r\n", ""}},
    {"blank lines", {"\r\n\r\n\r\nx"}, {"\r\n", "\r\n", "\r\n", "x"}},
    {"crlf split over pieces", {"a\r", "\nb", "\r", "\n"}, {"a\r\n", "b\r\n", ""}},
    {"lone lf and cr", {"a\nb\rc"}, {"a\n", "b\r", "c"}},
    {"lf cr is two breaks", {"a\n\rb"}, {"a\n", "\r", "b"}},
    {"many pieces one line",
     {"< DATABASE 1:  ", "one", " and ", "two"},
     {"< DATABASE 1:  one and two"}},
};

TEST(ReportDocumentLines, IndexFollowsEveryAppend) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.name);
        ReportDocument document;
        std::string all;
        for (const std::string& piece : c.pieces) {
            document.append(piece, 0, false);
            all += piece;
        }
        ASSERT_EQ(document.lineCount(), static_cast<int>(c.lines.size()));
        EXPECT_EQ(document.text(), all);
        std::size_t offset = 0;
        for (int n = 0; n < document.lineCount(); ++n) {
            const std::string& expected = c.lines[static_cast<std::size_t>(n)];
            EXPECT_EQ(document.line(n), expected) << "line " << n;
            EXPECT_EQ(document.lineStart(n), offset) << "line " << n;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(document.lineOfOffset(offset + i), n) << "offset " << offset + i;
            }
            offset += expected.size();
        }
        EXPECT_EQ(document.lineOfOffset(all.size() + 10), document.lineCount() - 1);
    }
}

TEST(ReportDocumentLines, ClearLeavesOneEmptyLine) {
    ReportDocument document;
    document.append("a\r\nb\r\n", 1, true);
    document.clear();
    EXPECT_TRUE(document.empty());
    EXPECT_EQ(document.lineCount(), 1);
    EXPECT_TRUE(document.runs().empty());
    document.append("c\r\n", 1, false);
    EXPECT_EQ(document.lineCount(), 2);
    EXPECT_EQ(document.line(0), "c\r\n");
}

TEST(ReportDocumentRuns, EqualNeighboursMerge) {
    ReportDocument document;
    document.append("ab", 5, false);
    document.append("cd", 5, false);
    document.append("", 7, true); // nothing to colour: no run
    document.append("ef", 5, true);
    document.append("gh", 7, true);
    document.append("ij", 7, true);
    const std::vector<ReportRun> runs = document.runs();
    ASSERT_EQ(runs.size(), 3u);
    const ReportRun expected[] = {{0, 4, 5, false}, {4, 2, 5, true}, {6, 4, 7, true}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].start, expected[i].start) << i;
        EXPECT_EQ(runs[i].length, expected[i].length) << i;
        EXPECT_EQ(runs[i].colour, expected[i].colour) << i;
        EXPECT_EQ(runs[i].underline, expected[i].underline) << i;
    }
}

// A reader that follows the document by ReportDocument::after: the text and runs it has put
// together, its mark, and where each portion it read ended inside the text of the time.
struct Follower {
    ReportMark mark;
    std::string text;
    std::vector<ReportRun> runs;
    std::vector<std::size_t> cuts;
    int clears = 0;

    void readAll(const ReportDocument& document, std::size_t maxBytes) {
        for (;;) {
            ReportTail tail = document.after(mark, maxBytes);
            if (tail.cleared) {
                ++clears;
                text.clear();
                runs.clear();
                cuts.clear();
            }
            mark = tail.end;
            if (tail.text.empty()) {
                return;
            }
            for (ReportRun run : tail.runs) {
                run.start += text.size();
                // A portion may end inside a run: put the run back together.
                if (!runs.empty() && runs.back().colour == run.colour &&
                    runs.back().underline == run.underline &&
                    runs.back().start + runs.back().length == run.start) {
                    runs.back().length += run.length;
                } else {
                    runs.push_back(run);
                }
            }
            text += tail.text;
            EXPECT_EQ(mark.offset, text.size());
            if (mark.offset < document.end().offset) {
                cuts.push_back(mark.offset);
            }
        }
    }
};

bool sameRuns(const std::vector<ReportRun>& a, const std::vector<ReportRun>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ReportRun& x, const ReportRun& y) {
                          return x.start == y.start && x.length == y.length &&
                                 x.colour == y.colour && x.underline == y.underline;
                      });
}

TEST(ReportDocumentAfter, AReaderGetsEveryRunInPortionsEndingAfterALineBreak) {
    // Two-byte characters, a CR LF split over two pieces, lone breaks, a line longer than a
    // portion, and runs that change inside a line.
    const std::vector<std::pair<std::string, Rgb>> pieces = {
        {"< DATABASE 1:  one\r\n", 1},
        {"gr\xC3\xB6\xC3\x9F"
         "e ",
         2},
        {"\xC3\xA9\xC3\xA9\r", 2},
        {"\nx\ry\n", 3},
        {std::string(40, 'w'), 3},
        {"\r\n\r\n", 4},
        {"tail", 5},
    };
    for (std::size_t maxBytes :
         {std::size_t{1}, std::size_t{5}, std::size_t{17}, std::size_t{4096}}) {
        SCOPED_TRACE(maxBytes);
        ReportDocument document;
        Follower reader;
        // Read after every piece as well as at the end: the document grows under the reader.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            document.append(pieces[i].first, pieces[i].second, i % 3 == 1);
            if (i % 2 == 0) {
                reader.readAll(document, maxBytes);
            }
        }
        reader.readAll(document, maxBytes);
        EXPECT_EQ(reader.clears, 0);
        EXPECT_EQ(reader.text, document.text());
        EXPECT_TRUE(sameRuns(reader.runs, document.runs()));
        const std::string& text = reader.text;
        EXPECT_EQ(reader.cuts.empty(), maxBytes == 4096);
        for (std::size_t cut : reader.cuts) {
            // Inside the text a portion ends only after a whole line break.
            EXPECT_TRUE(text[cut - 1] == '\r' || text[cut - 1] == '\n') << cut;
            EXPECT_FALSE(text[cut - 1] == '\r' && text[cut] == '\n') << cut;
        }
    }
}

TEST(ReportDocumentAfter, AClearStartsTheReaderAgainFromTheNewText) {
    ReportDocument document;
    Follower reader;
    document.append("old report\r\nmore", 1, false);
    reader.readAll(document, 4);
    document.append(" of it", 1, false);
    document.clear();
    document.append("new\r\n", 2, true);
    document.append("report", 3, false);

    reader.readAll(document, 4);
    EXPECT_EQ(reader.clears, 1);
    EXPECT_EQ(reader.text, "new\r\nreport");
    EXPECT_TRUE(sameRuns(reader.runs, document.runs()));
    EXPECT_EQ(reader.mark.offset, document.end().offset);
    EXPECT_EQ(reader.mark.generation, document.end().generation);

    // Cleared and left empty: the reader empties too, and then follows the new text.
    document.clear();
    reader.readAll(document, 4);
    EXPECT_EQ(reader.clears, 2);
    EXPECT_EQ(reader.text, "");
    document.append("x", 4, false);
    reader.readAll(document, 4);
    EXPECT_EQ(reader.clears, 2);
    EXPECT_EQ(reader.text, "x");
}

TEST(ReportDocumentFind, MatchCaseWholeWordAndStart) {
    ReportDocument document;
    document.append("Orders orders_old\r\nORDERS xorders order", 0, false);
    struct Case {
        const char* what;
        std::size_t from;
        bool matchCase;
        bool wholeWord;
        long begin; // -1: no match
    };
    const Case cases[] = {
        {"orders", 0, false, false, 0},    {"orders", 0, true, false, 7},
        {"orders", 1, false, false, 7},    {"orders", 1, false, true, 19},
        {"ORDERS", 0, true, true, 19},     {"orders", 20, false, false, 27},
        {"orders", 20, false, true, -1},   {"order", 0, false, true, 34},
        {"order", 35, false, false, -1},   {"", 0, false, false, -1},
        {"orders_old", 0, false, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(c.from));
        auto match = document.find(c.what, c.from, c.matchCase, c.wholeWord);
        if (c.begin < 0) {
            EXPECT_FALSE(match.has_value());
            continue;
        }
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->begin, static_cast<std::size_t>(c.begin));
        EXPECT_EQ(match->end, match->begin + std::string(c.what).size());
    }
}

} // namespace
} // namespace zentab
