// Copying a selection: the text as it stands and the HTML fragment with its paragraphs, style
// tags and escapes.
#include <gtest/gtest.h>

#include "support/qtprint.h"
#include "viewer/copy.h"
#include "viewer/document.h"

namespace kodex::viewer {
namespace {

// " " + a justified paragraph with characters to escape, then a centred paragraph whose
// middle word is bold; the first run spans the paragraph break.
struct tsample {
    tdocument document;
    qint32 boldStart = 0;
    qint32 boldEnd = 0;

    tsample() {
        // Positions: the leading space is 0, "Druhý" starts at 18, "tučně" covers 33 to 37, and
        // the last character, the final "c", is 43, so the sample is 44 characters long.
        document.text = QStringLiteral(" Zákon \"A\" & <B>\r\nDruhý odstavec tučně konec");
        const qint32 second = qint32(document.text.indexOf(QStringLiteral("Druhý")));
        boldStart = qint32(document.text.indexOf(QStringLiteral("tučně")));
        // Inclusive end: 33 + 4 = 37 is the last letter of the five-letter word, so the plain run
        // after it starts one past, at 38.
        boldEnd = boldStart + 4;
        tparagraph justified;
        justified.start = 1;
        justified.align = kAlignJustify;
        // The expected HTML divides these values by 20 (120 gives 6pt, 60 gives 3pt) and derives a
        // 10pt text-indent, 200 units, from indentA 400 and indentC 200.
        justified.spaceBefore = 120;
        justified.spaceAfter = 60;
        justified.indentA = 400;
        justified.indentC = 200;
        document.appendParagraph(justified);
        tparagraph centred;
        centred.start = second;
        centred.align = kAlignCenter;
        document.appendParagraph(centred);
        trun plain;
        plain.start = 1;
        // Paragraph index 1 is the justified record, because index 0 is the document's initial
        // paragraph; the centred record is therefore index 2.
        plain.para = 1;
        document.appendRun(plain);
        trun bold;
        bold.start = boldStart;
        bold.style = kStyleBold;
        bold.para = 2;
        document.appendRun(bold);
        trun after;
        after.start = boldEnd + 1;
        after.para = 2;
        document.appendRun(after);
    }
};

TEST(CopySelection, WholeTextKeepsParagraphsStylesAndEscapes) {
    const tsample s;
    // Ranges are inclusive at both ends: 1 to 43 covers everything after the leading space, as the
    // mid(1) comparison shows.
    const qint32 last = s.document.textLength() - 1;
    EXPECT_EQ(selectionText(s.document, 1, last), s.document.text.mid(1));
    // Each paragraph opens its own p with alignment, margins and indent. The stored CR LF stays
    // inside the first p, the bold run gets b and /b, and the quote, ampersand and angle brackets
    // become entities.
    EXPECT_EQ(selectionHtml(s.document, 1, last),
              QStringLiteral("<p style='text-align:justify;margin-top:6pt;margin-bottom:3pt;"
                             "text-indent:10pt'>\r\n"
                             "Zákon &quot;A&quot; &amp; &lt;B&gt;\r\n"
                             "</p>\r\n"
                             "<p style='text-align:center;margin-top:0pt;margin-bottom:0pt;"
                             "text-indent:0pt'>\r\n"
                             "Druhý odstavec <b>tučně</b> konec"
                             "</p>\r\n"));
}

TEST(CopySelection, EndingInsideABoldRunClosesOnlyTheParagraph) {
    const tsample s;
    // Selects 30 to 35, "ec tuč", which stops two letters short of the bold run's end at 37.
    const QString html = selectionHtml(s.document, s.boldStart - 3, s.boldStart + 2);
    EXPECT_TRUE(html.endsWith(QStringLiteral("ec tuč</p>\r\n"))) << html.toStdString();
    // The b tag opened inside the selection is left unclosed; only the paragraph is closed.
    EXPECT_FALSE(html.contains(QStringLiteral("</b>")));
}

TEST(CopySelection, StartingInABoldRunOpensItsTags) {
    const tsample s;
    // Even a selection that ends on the run's last letter, 37, leaves b unclosed. The paragraph
    // still gets the full p from the centred record, although the selection starts mid-paragraph.
    EXPECT_EQ(selectionHtml(s.document, s.boldStart, s.boldEnd),
              QStringLiteral("<p style='text-align:center;margin-top:0pt;margin-bottom:0pt;"
                             "text-indent:0pt'>\r\n<b>tučně</p>\r\n"));
}

TEST(CopySelection, TheDocumentsFirstRunAndEmptyRangesGiveNothing) {
    const tsample s;
    // Starting at 0, the leading space held by the document's first run, gives empty HTML although
    // 1 to 5 holds text.
    EXPECT_TRUE(selectionHtml(s.document, 0, 5).isEmpty());
    // A start after the end is an empty range for both functions.
    EXPECT_TRUE(selectionHtml(s.document, 5, 4).isEmpty());
    EXPECT_TRUE(selectionText(s.document, 5, 4).isEmpty());
    // A range past the end is cut at the text's end.
    EXPECT_EQ(selectionText(s.document, s.document.textLength() - 5, 1000000),
              QStringLiteral("konec"));
}

}  // namespace
}  // namespace kodex::viewer
