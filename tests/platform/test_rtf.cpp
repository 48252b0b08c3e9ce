// The RTF reader and writer: documents of every kept format written and read back, RTF of the
// shapes word processors write (tables of fonts, colours, styles and lists, ignorable and other
// non-text destinations, escapes, nested groups), damaged input and what the writer emits.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "platform/rtf.h"
#include "support/qtprint.h"

using namespace kodex;

namespace {

// Text documents with fonts need a GUI application. One is made before the first test unless one
// already exists, on the offscreen platform when QT_QPA_PLATFORM is unset or empty, so no display
// is needed. argc and argv are static because the application keeps referring to them for its
// lifetime; it is never deleted and lives until the process ends.
class tapplication : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QGuiApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
};
// Registering in a namespace-scope initializer runs before main's tests start; Google Test takes
// ownership of the environment.
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new tapplication);

// What a fragment keeps, as one comparable text.
QString describe(const QTextCharFormat& f) {
    QStringList parts;
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    // Only the first family counts, so a reader that adds fallback families still compares equal.
    parts << (families.isEmpty() ? QString() : families.first());
    parts << QString::number(f.fontPointSize());
    // Any weight from DemiBold up counts as bold, so 600 and 700 both give "b".
    if (f.fontWeight() >= QFont::DemiBold) parts << QStringLiteral("b");
    if (f.fontItalic()) parts << QStringLiteral("i");
    if (f.fontUnderline()) parts << QStringLiteral("u");
    if (f.fontStrikeOut()) parts << QStringLiteral("s");
    // A colour shows only when its brush is set, so an unset colour stays distinct from explicit
    // black.
    if (f.foreground().style() != Qt::NoBrush) parts << f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush)
        parts << QStringLiteral("bg") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) parts << QStringLiteral("sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) parts << QStringLiteral("sub");
    return parts.join(QLatin1Char(' '));
}

// Every block as "alignment|list style:indent|text" followed by its fragments.
QStringList describe(const QTextDocument& document) {
    QStringList out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        // Masked to the horizontal flags, so AlignLeft gives 1, AlignRight 2, AlignHCenter 4 and
        // AlignJustify 8, as in the expected "4||Nadpis" or "8||poslední".
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        QString line = QString::number(int(a)) + QLatin1Char('|');
        // A block outside any list leaves this part empty, e.g. "1||konec"; in a list it is style
        // and indent, e.g. "-1:1" for a disc list (ListDisc is -1) or "-4:1" for a decimal list
        // (ListDecimal is -4).
        if (b.textList())
            line += QString::number(int(b.textList()->format().style())) + QLatin1Char(':') +
                    QString::number(b.textList()->format().indent());
        line += QLatin1Char('|') + b.text();
        out << line;
        // One line for each fragment, a run of text with a single character format, so format
        // borders are compared as well as formats.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out << QStringLiteral("  [") + it.fragment().text() + QStringLiteral("] ") +
                       describe(it.fragment().charFormat());
    }
    return out;
}

QTextCharFormat format(const QString& family, double points) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    return f;
}

TEST(Rtf, EveryKeptFormatSurvivesWritingAndReading) {
    QTextDocument document;
    QTextCursor c(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Each block below takes a different alignment, so all four horizontal values go through the
    // writer.
    c.setBlockFormat(centred);
    QTextCharFormat title = format(QStringLiteral("Arial"), 16);
    title.setFontWeight(QFont::Bold);
    title.setForeground(QColor(0, 0, 128));
    c.insertText(QStringLiteral("Nadpis poznámky"), title);

    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setLeftMargin(24);
    justified.setTextIndent(12);
    justified.setTopMargin(6);
    justified.setBottomMargin(4);
    c.insertBlock(justified);
    const QTextCharFormat normal = format(QStringLiteral("Times New Roman"), 10);
    c.insertText(QStringLiteral("Obyčejný text, "), normal);
    QTextCharFormat f = normal;
    f.setFontItalic(true);
    c.insertText(QStringLiteral("kurzíva"), f);
    f = normal;
    f.setFontUnderline(true);
    c.insertText(QStringLiteral(" podtržené"), f);
    f = normal;
    f.setFontStrikeOut(true);
    c.insertText(QStringLiteral(" přeškrtnuté"), f);
    f = normal;
    f.setBackground(QColor(255, 255, 0));
    f.setForeground(QColor(200, 0, 0));
    c.insertText(QStringLiteral(" zvýrazněné"), f);
    f = normal;
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("2"), f);
    f = normal;
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("x"), f);
    // One run with everything that needs escaping: a tab, braces, a backslash, characters inside
    // and outside code page 1250, a surrogate pair, a non-breaking space and a line separator.
    c.insertText(QStringLiteral("\tznaky {} \\ € Ω 😀 a\u00a0b\u2028nový řádek"), normal);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("Vpravo"), format(QStringLiteral("Courier New"), 9));

    c.insertBlock(QTextBlockFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    // createList turns the current block into the list's first item; the bare insertBlock further
    // down keeps the next block in the same list.
    c.createList(bullets);
    c.insertText(QStringLiteral("první odrážka"), normal);
    c.insertBlock();
    c.insertText(QStringLiteral("druhá odrážka"), normal);
    // A block with an empty format begins apart from the bullet list, so the numbered list is a
    // second list and not a continuation.
    c.insertBlock(QTextBlockFormat());
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    c.createList(numbers);
    c.insertText(QStringLiteral("číslovaná"), normal);
    c.insertBlock(QTextBlockFormat());
    c.setBlockFormat(QTextBlockFormat());
    c.insertText(QStringLiteral("Poslední"), normal);
    c.insertBlock(QTextBlockFormat(), normal);  // an empty last paragraph

    const QByteArray rtf = writeRtf(document);
    QTextDocument read;
    ASSERT_TRUE(readRtf(rtf, read));
    // On failure the written RTF is printed, so the differing bytes can be read next to the
    // difference.
    EXPECT_EQ(describe(read), describe(document)) << rtf.toStdString();
    EXPECT_EQ(read.blockCount(), document.blockCount());
    // Margins and first-line indent are not part of describe(), so the second block's values are
    // checked on their own.
    const QTextBlockFormat second = read.begin().next().blockFormat();
    EXPECT_EQ(second.leftMargin(), 24);
    EXPECT_EQ(second.textIndent(), 12);
    EXPECT_EQ(second.topMargin(), 6);
    EXPECT_EQ(second.bottomMargin(), 4);

    // Written twice, the same bytes: what notes store does not drift.
    EXPECT_EQ(writeRtf(read), rtf);
}

TEST(Rtf, WriterEmitsSevenBitBalancedRtf) {
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("Žluťoučký kůň } { \\ ∑"),
                                      format(QStringLiteral("Times New Roman"), 12));
    const QByteArray rtf = writeRtf(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const auto byte = static_cast<unsigned char>(rtf[i]);
        EXPECT_LT(byte, 0x80) << "at " << i;
        if (rtf[i] == '\\') {
            ++i;  // an escaped brace does not count
            continue;
        }
        if (byte == '{') ++depth;
        if (byte == '}') --depth;
        // The depth may never drop below zero on the way: a closing brace before its opening one
        // would fail even if the total came out even.
        EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(rtf.contains("\\u381\\'8e")) << "Ž with its code page 1250 byte";
    // ∑ is U+2211, 8721; with no byte in the code page, its fallback is a question mark.
    EXPECT_TRUE(rtf.contains("\\u8721?")) << "∑ has no byte in code page 1250";
    EXPECT_TRUE(rtf.contains("\\}")) << rtf.toStdString();
}

// RTF in the shapes word processors write.
TEST(Rtf, ReadsWhatWordProcessorsWrite) {
    struct tcase {
        const char* what;
        QByteArray rtf;
        QStringList expected;  // describe() of the read document
    };
    // A header like a word processor's: fonts with charsets 238, 0, 204 and 2 and destinations
    // around the names, a colour table whose first entry is empty, a style sheet, list and
    // override tables, and info and generator groups, none of which may add text.
    const QByteArray header =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset238{\\*\\panose 02020603050405020304}Times New "
        "Roman{\\*\\falt Times};}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset204 "
        "Courier;}{\\f3\\ftech\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        "{\\stylesheet{\\s0\\ql\\fs24 Normal;}{\\s1\\qc\\b\\f1\\fs32\\cf2 heading 1;}"
        "{\\*\\cs10\\i\\ul Emphasis;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 "
        "?;}{\\levelnumbers;}\\fi-360\\li720}{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}"
        "{\\levelnumbers\\'01;}}\\listid7}{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
        "\\listid8}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid8\\listoverridecount0\\ls2}}"
        "{\\info{\\title Pozn\\'e1mka}{\\author Nov\\'e1k}}{\\*\\generator Editor 1.0;}"
        "\\viewkind4\\uc1 ";
    // Font 0 is the default (\deff0), so a run with no \f of its own shows this family, and with
    // no \fs the size is 12.
    const QString tnr = QStringLiteral("Times New Roman");
    const tcase cases[] = {
        {"code page escapes and \\u with fallbacks",
         header + "\\pard\\plain\\f0\\fs20 P\\'f8\\'edli\\'9a \\u382\\'9elu\\uc2\\u357 xx"
                  "\\u-10179??\\u-8704??ou\\uc1\\u269?k\\'fd k\\u367\\'f9\\uc0\\u328 \\par}",
         {"1||Příliš žluť😀oučký kůň", "  [Příliš žluť😀oučký kůň] " + tnr + " 10"}},
        {"charset of the font decides the code page",
         header + "\\pard\\plain\\f2 \\'c4\\'e0\\f1  \\'e8\\f0  \\'e8\\par}",
         {"1||Да è č", "  [Да] Courier 12", "  [ è] Arial 12", "  [ č] " + tnr + " 12"}},
        {"nested groups, plain and character formats",
         header + "\\pard\\qr{\\b tu{\\i\\cf1 \\'e8n\\'e9}\\strike0 \\ul x}\\ulnone\\plain "
                  "y\\cb2 z\\par}",
         {"2||tučnéxyz", "  [tu] " + tnr + " 12 b", "  [čné] " + tnr + " 12 b i #ff0000",
          "  [x] " + tnr + " 12 b u", "  [y] " + tnr + " 12", "  [z] " + tnr + " 12 bg#008000"}},
        {"styles of the style sheet",
         header + "\\pard\\plain\\s1 Nadpis\\par\\pard\\plain\\s0 text {\\cs10 d\\'f9raz}\\par}",
         {"4||Nadpis", "  [Nadpis] Arial 16 b #008000", "1||text důraz", "  [text ] " + tnr + " 12",
          "  [důraz] " + tnr + " 12 i u"}},
        {"ignorable and other non-text destinations",
         header +
             "{\\*\\bkmkstart a}{\\header hlavi\\'e8ka\\par}{\\footnote pozn}"
             "{\\*\\unknowndest nic}{\\pict\\wmetafile8 0102ab}{\\field{\\*\\fldinst HYPERLINK "
             "\"x\"}{\\fldrslt odkaz}} a \\bin3 {}\\ b\\par}",
         {"1||odkaz a  b", "  [odkaz a  b] " + tnr + " 12"}},
        {"lists of the list table and old-style numbering",
         header + "{\\listtext\\f3 \\'b7\\tab}\\pard\\ls1\\fi-360\\li720 jedna\\par{\\listtext "
                  "\\'b7\\tab}dv\\'ec\\par\\pard\\ls2 prvn\\'ed\\par\\pard{\\pntext 1.\\tab}"
                  "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\li360 star\\'fd\\par"
                  "\\pard{\\*\\pn\\pnlvlblt\\pnf3{\\pntxtb\\'b7}}\\li720 odr\\'e1\\'9eka\\par"
                  "\\pard konec\\par}",
         {"1|-1:1|jedna", "  [jedna] " + tnr + " 12", "1|-1:1|dvě", "  [dvě] " + tnr + " 12",
          "1|-4:1|první", "  [první] " + tnr + " 12", "1|-4:1|starý", "  [starý] " + tnr + " 12",
          "1|-1:2|odrážka", "  [odrážka] " + tnr + " 12", "1||konec", "  [konec] " + tnr + " 12"}},
        {"tabs, line breaks, special characters, a last paragraph without \\par",
         header + "\\pard a\\tab b\\line c\\~d\\emdash e\\ldblquote f\\rdblquote\\bullet\\-g"
                  "\\par\r\n\\pard\\qj posledn\\'ed",
         {QStringLiteral("1||a\tb\u2028c\u00a0d\u2014e\u201cf\u201d\u2022\u00adg"),
          QStringLiteral("  [a\tb\u2028c\u00a0d\u2014e\u201cf\u201d\u2022\u00adg] ") + tnr + " 12",
          "8||poslední", "  [poslední] " + tnr + " 12"}},
        {"control characters are no text, however they come",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 a\\u2?b\\'01c\x13"
         "d\\u9?e\\u-4?\\par}",
         {"1||abcd\te", "  [abcd\te] Arial 12"}},
        {"a damaged document is read as far as it goes",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 za\\'e8\\'e1tek {\\b tu\\'e8n\\'e9\\par ko",
         {"1||za\u00e8\u00e1tek tu\u00e8n\u00e9", "  [za\u00e8\u00e1tek ] Arial 12",
          "  [tu\u00e8n\u00e9] Arial 12 b", "1||ko", "  [ko] Arial 12 b"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument document;
        // Each case must be taken as RTF even when damaged; only the resulting document differs.
        ASSERT_TRUE(readRtf(c.rtf, document));
        EXPECT_EQ(describe(document), c.expected);
    }
}

TEST(Rtf, TextThatIsNotRtfLeavesAnEmptyDocument) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("prostý text"),
                                    QByteArray("{\\rtx1 }"), QByteArray("{ \\rtf1}")}) {
        QTextDocument document;
        document.setPlainText(QStringLiteral("staré"));
        // Each input is refused and the old text is cleared: nothing, plain text, a wrong keyword,
        // and a space between the brace and \rtf1.
        EXPECT_FALSE(readRtf(bytes, document)) << bytes.toStdString();
        EXPECT_TRUE(document.isEmpty());
    }
    // Whitespace before the opening brace is allowed, unlike whitespace after it.
    EXPECT_TRUE(isRtf("\r\n  {\\rtf1 }"));
    // Groups nested deeper than any document are read without harm.
    QTextDocument deep;
    // The expected "ac" shows that text inside groups past the reader's depth limit is dropped,
    // and that reading goes on normally once those groups close.
    EXPECT_TRUE(readRtf(
        "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}", deep));
    EXPECT_EQ(deep.toPlainText(), QStringLiteral("ac"));
}

// Peak resident memory of the process so far, in kilobytes.
long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Peak resident size never falls, so a later reading minus an earlier one is what the process
    // grew by in between.
    return usage.ru_maxrss;
}

TEST(Rtf, DeepNestingKeepsTheGroupStackBounded) {
    // Eight million open groups: a reader that kept a state for each would need about a
    // gigabyte; one that only counts the groups past its depth limit needs the input alone.
    constexpr qsizetype kGroups = 8'000'000;
    // About sixteen megabytes of input, so a rise under 200,000 kilobytes leaves no room for a
    // per-group state.
    QByteArray input = "{\\rtf1 a" + QByteArray(kGroups, '{') + "b" + QByteArray(kGroups, '}');
    // Text after the deep groups, a bold group included, must still be read with its format, so
    // the count of groups past the limit must come back to zero.
    input += "c{\\b d}}";
    const long before = peakKilobytes();
    QTextDocument document;
    ASSERT_TRUE(readRtf(input, document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("acd"));
    EXPECT_LT(peakKilobytes() - before, 200'000) << "the group stack grew with the nesting";
}

}  // namespace
