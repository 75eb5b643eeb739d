/*
 * Checks that ReportDocument keeps its line index, colour runs and reader marks in step with text
 * appended in arbitrary pieces. Follower drives advance the way a view would, resetting itself
 * when a step reports a clear. ShownLines rebuilds what a view draws from lines, so runs can be
 * checked against the whole text. Clearing is tested as a new generation that invalidates old
 * marks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/report_document.h"

namespace zentab {
namespace {

// Pieces are appended in order. The expected lines keep their own break bytes, so their sizes add
// up to the text length.
struct LineCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
};

// A CR LF counts as one break even when its halves arrive in different pieces, while LF followed
// by CR is two breaks. A trailing break leaves an empty last line, and with no text there is still
// one empty line.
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
            // All pieces use colour 0 without underline, so only the line index is under test
            // here.
            document.append(piece, 0, false);
            all += piece;
        }
        ASSERT_EQ(document.lineCount(), static_cast<int>(c.lines.size()));
        EXPECT_EQ(document.text(), all);
        // Each line starts where the previous ones end. For "crlf", the lines "a\r\n" and "b"
        // start at 0 and 3.
        std::size_t offset = 0;
        for (int n = 0; n < document.lineCount(); ++n) {
            const std::string& expected = c.lines[static_cast<std::size_t>(n)];
            EXPECT_EQ(document.line(n), expected) << "line " << n;
            EXPECT_EQ(document.lineStart(n), offset) << "line " << n;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Every byte of a line maps back to that line, including its CR and LF.
                EXPECT_EQ(document.lineOfOffset(offset + i), n) << "offset " << offset + i;
            }
            offset += expected.size();
        }
        // An offset past the end maps to the last line rather than out of range.
        EXPECT_EQ(document.lineOfOffset(all.size() + 10), document.lineCount() - 1);
    }
}

// After clear the document is empty with one line and no runs, and new text is indexed from offset
// 0 again.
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

// Neighbouring appends merge only when colour and underline both match. "ab" and "cd" at 5 give
// {0,4}. The empty append at 7 adds no run and does not split them. "ef" differs by underline and
// starts {4,2}, and "gh" and "ij" merge into {6,4}.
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
    // The fields are given in the order start, length, colour, underline, as compared below.
    const ReportRun expected[] = {{0, 4, 5, false}, {4, 2, 5, true}, {6, 4, 7, true}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].start, expected[i].start) << i;
        EXPECT_EQ(runs[i].length, expected[i].length) << i;
        EXPECT_EQ(runs[i].colour, expected[i].colour) << i;
        EXPECT_EQ(runs[i].underline, expected[i].underline) << i;
    }
}

// A reader that follows the document by ReportDocument::advance: its mark, where each step
// ended inside the text of the time, and the widest line it was told of.
struct Follower {
    // The position the reader has reached, including the text generation it belongs to.
    ReportMark mark;
    // Starts at 1 because a document always has at least one line.
    int lines = 1;
    // Offsets where a step stopped short of the end of the text at the time.
    std::vector<std::size_t> cuts;
    int clears = 0;
    int widestLine = 0;
    std::size_t widestBytes = 0;

    // Calls advance until a step neither clears nor moves. Each step's end becomes the new mark
    // and its line count replaces the old one.
    void readAll(const ReportDocument& document, std::size_t maxBytes) {
        for (;;) {
            const ReportAdvance step = document.advance(mark, maxBytes);
            // A clear means the marks and widths gathered so far refer to text that is gone.
            if (step.cleared) {
                ++clears;
                cuts.clear();
                widestLine = 0;
                widestBytes = 0;
            }
            // After a clear the reader has moved even if the new offset equals the old one, for
            // example 0 to 0.
            const bool moved = step.cleared || step.end.offset != mark.offset;
            mark = step.end;
            lines = step.lines;
            // The comparison is strictly greater, so when two lines are equally wide the first one
            // seen is kept.
            if (step.widestBytes > widestBytes) {
                widestLine = step.widestLine;
                widestBytes = step.widestBytes;
            }
            EXPECT_EQ(lines, document.lineOfOffset(mark.offset) + 1);
            if (!moved) {
                return;
            }
            // Reaching the end is not a cut. Only stops inside the text are checked against line
            // breaks.
            if (mark.offset < document.end().offset) {
                cuts.push_back(mark.offset);
            }
        }
    }
};

// The lines as a view takes them from the document, with their runs put back together and
// counted from the start of the text.
struct ShownLines {
    std::vector<std::string> texts;
    std::vector<ReportRun> runs;
};

// lines returns each line's text without its break, with runs relative to the line. Adding
// line.start turns them into document offsets so they can be compared with runs over the whole
// text.
ShownLines shownLines(const ReportDocument& document, ReportMark upTo) {
    ShownLines shown;
    for (const ReportLine& line : document.lines(0, document.lineCount(), upTo)) {
        shown.texts.push_back(line.slice.text);
        for (ReportRun run : line.slice.runs) {
            EXPECT_GT(run.length, 0u) << "a run over nothing in line " << shown.texts.size();
            run.start += line.start;
            // A run that spans a break comes back as one piece per line. Extending the previous
            // run to the end of this one covers the break bytes too. For example, {0,1} and a run
            // at 3 of length 1 become {0,4}.
            if (!shown.runs.empty() && shown.runs.back().colour == run.colour &&
                shown.runs.back().underline == run.underline) {
                // A line break between two lines of one run.
                shown.runs.back().length = run.start + run.length - shown.runs.back().start;
            } else {
                shown.runs.push_back(run);
            }
        }
    }
    return shown;
}

// Strips every trailing CR and LF, which turns the LineCase lines into the form lines returns.
std::string withoutBreak(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

TEST(ReportDocumentAdvance, AReaderStepsToLineBreaksAndLearnsTheLinesAndTheWidest) {
    // Two-byte characters, a CR LF split over two pieces, lone breaks, a line longer than a
    // step, and runs that change inside a line.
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
    // With maxBytes 1 a step still runs to the next break, because no cut may fall inside a line.
    // With 4096 each read reaches the end in one step and leaves no cut.
    for (std::size_t maxBytes :
         {std::size_t{1}, std::size_t{5}, std::size_t{17}, std::size_t{4096}}) {
        SCOPED_TRACE(maxBytes);
        ReportDocument document;
        Follower reader;
        // Read after every piece as well as at the end: the document grows under the reader.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Pieces 1 and 4 are underlined, so runs change inside a line.
            document.append(pieces[i].first, pieces[i].second, i % 3 == 1);
            // Reads happen after pieces 0, 2, 4 and 6. After piece 2 the text ends in the CR of a
            // split CR LF.
            if (i % 2 == 0) {
                reader.readAll(document, maxBytes);
            }
        }
        reader.readAll(document, maxBytes);
        EXPECT_EQ(reader.clears, 0);
        EXPECT_EQ(reader.mark.offset, document.end().offset);
        EXPECT_EQ(reader.lines, document.lineCount());
        EXPECT_EQ(reader.widestLine, 4);
        // 42 is the 40 w's plus CR LF, so the width counts break bytes.
        EXPECT_EQ(reader.widestBytes, 42u);
        const std::string text = document.text();
        EXPECT_EQ(reader.cuts.empty(), maxBytes == 4096);
        for (std::size_t cut : reader.cuts) {
            // Inside the text a step ends only after a whole line break.
            EXPECT_TRUE(text[cut - 1] == '\r' || text[cut - 1] == '\n') << cut;
            // A cut between CR and LF would split one break into two.
            EXPECT_FALSE(text[cut - 1] == '\r' && text[cut] == '\n') << cut;
        }
    }
}

TEST(ReportDocumentAdvance, AClearStartsTheReaderAgainFromTheNewText) {
    ReportDocument document;
    Follower reader;
    document.append("old report line\r\nmore", 1, false);
    // The reader holds a mark in the old text when the document is cleared and refilled.
    reader.readAll(document, 4);
    document.append(" of it", 1, false);
    document.clear();
    document.append("new\r\n", 2, true);
    document.append("report", 3, false);

    reader.readAll(document, 4);
    EXPECT_EQ(reader.clears, 1);
    EXPECT_EQ(reader.mark.offset, document.end().offset);
    // The mark takes the document's current generation, so later steps are not taken as clears.
    EXPECT_EQ(reader.mark.generation, document.end().generation);
    EXPECT_EQ(reader.lines, 2);
    EXPECT_EQ(reader.widestLine, 1);
    EXPECT_EQ(reader.widestBytes, 6u);

    // Cleared and left empty: the reader empties too, and then follows the new text.
    document.clear();
    reader.readAll(document, 4);
    EXPECT_EQ(reader.clears, 2);
    EXPECT_EQ(reader.mark.offset, 0u);
    EXPECT_EQ(reader.lines, 1);
    document.append("x", 4, false);
    // Following new text after a clear reports no further clear.
    reader.readAll(document, 4);
    EXPECT_EQ(reader.clears, 2);
    EXPECT_EQ(reader.mark.offset, 1u);
}

TEST(ReportDocumentLinesUpTo, LinesComeWithoutBreaksWithTheirRunsAndStopAtTheMark) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.name);
        ReportDocument document;
        int piece = 0;
        for (const std::string& text : c.pieces) {
            ++piece;
            // Colour cycles 1, 2, 0 and underline alternates, so no two neighbouring pieces merge.
            document.append(text, static_cast<Rgb>(piece % 3), piece % 2 == 0);
        }
        const ShownLines shown = shownLines(document, document.end());
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) {
            expected.push_back(withoutBreak(line));
        }
        EXPECT_EQ(shown.texts, expected);
        // Every run over text of a line comes back, its line breaks aside.
        std::string text = document.text();
        for (const ReportRun& run : shown.runs) {
            for (std::size_t at = run.start; at < run.start + run.length; ++at) {
                text[at] = '#';
            }
        }
        // Only break bytes may stay uncovered, which shows that runs reach all the text of every
        // line.
        EXPECT_EQ(text.find_first_not_of("#\r\n"), std::string::npos) << text;
    }

    ReportDocument document;
    document.append("first\r\nsecond line", 1, false);
    const ReportMark early = document.end();
    document.append(" goes on\r", 2, true);
    // A mark between the CR and its LF.
    const ReportMark atCr = document.end();
    document.append("\nthird", 3, false);
    // A reader's lines end where its mark does, also before the LF of a CR LF.
    EXPECT_EQ(shownLines(document, early).texts,
              (std::vector<std::string>{"first", "second line"}));
    EXPECT_EQ(shownLines(document, atCr).texts,
              (std::vector<std::string>{"first", "second line goes on"}));
    const std::vector<ReportLine> last = document.lines(1, 5, document.end());
    ASSERT_EQ(last.size(), 2u);
    // "first\r\n" is 7 bytes.
    EXPECT_EQ(last[0].start, 7u);
    ASSERT_EQ(last[0].slice.runs.size(), 2u);
    // The underlined piece starts at offset 18, which is 7 + 11 within the line. Its length 8 is "
    // goes on" without the CR.
    EXPECT_EQ(last[0].slice.runs[1].start, 11u);
    EXPECT_EQ(last[0].slice.runs[1].length, 8u);
    EXPECT_TRUE(last[0].slice.runs[1].underline);
    EXPECT_EQ(last[1].slice.text, "third");

    // Lines of a text cleared since the mark are gone.
    document.clear();
    document.append("new", 1, false);
    // The mark belongs to the generation before the clear, so no lines are returned for it.
    EXPECT_TRUE(document.lines(0, 5, early).empty());
}

TEST(ReportDocumentSlice, ARangeComesWithItsRunsClippedToTheText) {
    ReportDocument document;
    document.append("abc", 1, false);
    document.append("def", 2, true);
    // Slice runs count from the slice start. "c" is the first run and "de" the second, at 1 with
    // length 2.
    const ReportSlice inside = document.slice({2, 5});
    EXPECT_EQ(inside.text, "cde");
    ASSERT_EQ(inside.runs.size(), 2u);
    EXPECT_EQ(inside.runs[0].length, 1u);
    EXPECT_EQ(inside.runs[1].start, 1u);
    EXPECT_EQ(inside.runs[1].length, 2u);
    // An end past the text is clamped, and a range starting past the text gives nothing.
    EXPECT_EQ(document.slice({4, 99}).text, "ef");
    EXPECT_EQ(document.slice({99, 100}).text, "");
}

TEST(ReportDocumentFind, MatchCaseWholeWordAndStart) {
    ReportDocument document;
    // The offsets are Orders 0, orders_old 7, ORDERS 19, xorders 26 and order 34.
    document.append("Orders orders_old\r\nORDERS xorders order", 0, false);
    struct Case {
        const char* what;
        std::size_t from;
        bool matchCase;
        bool wholeWord;
        long begin; // -1: no match
    };
    // The wholeWord search from 1 skips 7 because '_' continues the word. From 20, "orders" is
    // found only inside xorders at 27, so the whole-word search finds nothing. "order" as a word
    // skips Orders and ends at 34. An empty pattern never matches.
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
