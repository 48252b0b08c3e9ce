// Copying a viewer's selection; see copy.h.
#include "viewer/copy.h"

#include <algorithm>

#include "viewer/document.h"

namespace kodex::viewer {

namespace {

// Binary search for the last run whose start is at or before position; runs must be sorted by
// start. Example: runs start at 0, 1 and 10, position 5: upper_bound stops at index 2, so the
// result is 1. A position before every start gives 0.
qint32 runAt(const tdocument& document, qint32 position) {
    const auto& runs = document.runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), position,
                                        [](qint32 p, const trun& run) { return p < run.start; });
    return std::max<qint32>(0, qint32(after - runs.begin()) - 1);
}

// The same search as runAt, over the paragraph starts: the index of the last paragraph starting at
// or before position, or 0.
qint32 paragraphAt(const tdocument& document, qint32 position) {
    const auto& paragraphs = document.paragraphs;
    const auto after =
        std::upper_bound(paragraphs.begin(), paragraphs.end(), position,
                         [](qint32 p, const tparagraph& paragraph) { return p < paragraph.start; });
    return std::max<qint32>(0, qint32(after - paragraphs.begin()) - 1);
}

// The last position of run r: the next run's start - 1, or the end of the text.
qint32 runEnd(const tdocument& document, qint32 r) {
    if (r + 1 < document.runCount()) return document.runs[size_t(r + 1)].start - 1;
    return document.textLength() - 1;
}

// Maps the model's kAlign values to CSS text-align names; kAlignLeft and any unknown value give
// "left".
const char* alignName(quint8 align) {
    switch (align) {
        case kAlignRight:
            return "right";
        case kAlignCenter:
            return "center";
        case kAlignJustify:
            return "justify";
        default:
            return "left";
    }
}

QString paragraphOpening(const tparagraph& p) {
    // The first-line indent in points is how far indentA exceeds indentC; it is never negative.
    // Example: indentA 400 and indentC 100 twips give 300 / 20 = 15pt. Spacing is also twips / 20,
    // truncated.
    const int indent = p.indentC < p.indentA ? (p.indentA - p.indentC) / 20 : 0;
    return QStringLiteral(
               "<p style='text-align:%1;margin-top:%2pt;margin-bottom:%3pt;text-indent:%4pt'>\r\n")
        .arg(QLatin1String(alignName(p.align)))
        .arg(p.spaceBefore / 20)
        .arg(p.spaceAfter / 20)
        .arg(indent);
}

// Tags for the style bits in `bits`, in the order bold, italic, underline, strike-out.
QString styleTags(quint8 bits, bool closing) {
    // Opening and closing tags both follow this fixed order.
    static const std::pair<quint8, const char*> kTags[] = {
        {kStyleBold, "b"}, {kStyleItalic, "i"}, {kStyleUnderline, "u"}, {kStyleStrikeOut, "s"}};
    QString tags;
    for (const auto& [bit, name] : kTags) {
        if (bits & bit)
            tags += (closing ? QStringLiteral("</%1>") : QStringLiteral("<%1>"))
                        .arg(QLatin1String(name));
    }
    return tags;
}

// Normal script, and any value other than super or sub, gives an empty string.
QString scriptTag(quint8 script, bool closing) {
    if (script == kScriptSuper) return closing ? QStringLiteral("</sup>") : QStringLiteral("<sup>");
    if (script == kScriptSub) return closing ? QStringLiteral("</sub>") : QStringLiteral("<sub>");
    return {};
}

// Only the four HTML-special characters are replaced; everything else, CR LF included, is copied
// unchanged.
void appendEscaped(QString& html, QStringView text) {
    for (QChar ch : text) {
        switch (ch.unicode()) {
            case u'"':
                html += QLatin1String("&quot;");
                break;
            case u'&':
                html += QLatin1String("&amp;");
                break;
            case u'<':
                html += QLatin1String("&lt;");
                break;
            case u'>':
                html += QLatin1String("&gt;");
                break;
            default:
                html += ch;
        }
    }
}

}  // namespace

// Example: a = -3 with c past the end gives the whole text, including the blank at position 0.
QString selectionText(const tdocument& document, qint32 a, qint32 c) {
    a = std::max<qint32>(a, 0);
    c = std::min<qint32>(c, document.textLength() - 1);
    if (a > c) return {};
    return document.text.mid(a, c - a + 1);
}

QString selectionHtml(const tdocument& document, qint32 a, qint32 c) {
    c = std::min<qint32>(c, document.textLength() - 1);
    if (a < 0 || a > c) return {};
    // A range starting in run 0 (the document's leading blank) yields nothing.
    if (runAt(document, a) == 0) return {};
    QString html;
    // Each pass writes one chunk d..e and moves d past it, so every character is written exactly
    // once.
    for (qint32 d = a; d <= c;) {
        const qint32 r = runAt(document, d);
        const trun& run = document.runs[size_t(r)];
        const trun& previous = document.runs[size_t(std::max<qint32>(r - 1, 0))];
        const qint32 end = runEnd(document, r);
        // The chunk ends with the first paragraph break inside the run (its LF included), or
        // with the run, and never after c.
        qint32 e = end;
        for (qint32 p = d; p < end; ++p) {
            if (document.isParagraphBreak(p)) {
                e = p + 1;
                break;
            }
        }
        e = std::min(e, c);
        // Style and script tags are written only for a chunk that reaches its run's end. A chunk
        // that ends at a paragraph break inside a run writes none.
        const bool reachesRunEnd = e >= end;
        // The chunk starts a new paragraph: the CR is at d-2 and the LF at d-1.
        const bool afterBreak = d >= 2 && document.isParagraphBreak(d - 2);
        if (d != a) {
            if (reachesRunEnd) {
                // Closes only the styles the previous run had and this run lacks. Example:
                // previous bold|italic (3), run italic (2): 3 & ~2 = 1 closes just "b".
                html += styleTags(quint8(previous.style & ~run.style), true);
                if (previous.script != run.script) html += scriptTag(previous.script, true);
            }
            if (afterBreak) html += QLatin1String("</p>\r\n");
        }
        if (d == a || afterBreak) {
            // The paragraph that holds d: a run may go on across paragraph breaks.
            html += paragraphOpening(document.paragraphs[size_t(paragraphAt(document, d))]);
        }
        if (reachesRunEnd) {
            // The first chunk opens all of its run's styles; later chunks open only the bits the
            // previous run lacked.
            html += styleTags(d == a ? run.style : quint8(run.style & ~previous.style), false);
            if (d == a || previous.script != run.script) html += scriptTag(run.script, false);
        }
        appendEscaped(html, QStringView(document.text).mid(d, e - d + 1));
        d = e + 1;
    }
    // The last paragraph is always closed here, because the loop only closes a paragraph when a
    // new one follows it.
    html += QLatin1String("</p>\r\n");
    return html;
}

}  // namespace kodex::viewer
