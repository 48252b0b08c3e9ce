// The tokenizer: where words start and end, how they are upper-cased, and the cap on the words
// of one word group.
#include <gtest/gtest.h>

#include <vector>

#include "search/wordtokens.h"

using namespace Qt::Literals::StringLiterals;

namespace kodex::search {
namespace {

// A word as the scanner reports it: its start offset and its text as written, not upper-cased. The
// defaulted == lets whole vectors be compared.
struct Span {
    qsizetype start;
    QString word;
    bool operator==(const Span&) const = default;
};

// Lets gtest print a Span in failure messages as start:word.
void PrintTo(const Span& span, std::ostream* os) {
    *os << span.start << ":" << span.word.toStdString();
}

// Collects every word the scanner finds, with the offset where it starts in the text.
std::vector<Span> spans(const QString& text) {
    std::vector<Span> result;
    WordScanner scanner(text);
    while (scanner.next()) result.push_back({scanner.start(), scanner.word().toString()});
    return result;
}

TEST(WordTokens, SplitsWordGroupsAsTheSearchDoes) {
    struct Case {
        QString text;
        QStringList words;
    };
    // groupWords returns the words upper-cased, while wordCount must give the same count as the
    // listed words.
    const Case cases[] = {
        {u"daň z příjmů"_s, {u"DAŇ"_s, u"Z"_s, u"PŘÍJMŮ"_s}},
        {u"Čl. 5"_s, {u"ČL"_s, u"5"_s}},
        {u"§5 odst. 1"_s, {u"§5"_s, u"ODST"_s, u"1"_s}},
        {u"§ 5"_s, {u"§"_s, u"5"_s}},
        {u"zákon č. 1/2005 Sb."_s, {u"ZÁKON"_s, u"Č"_s, u"1/2005"_s, u"SB"_s}},
        {u"„zákon“ ‚slovo‘"_s, {u"„ZÁKON“"_s, u"‚SLOVO‘"_s}},
        {u"a – b — c"_s, {u"A"_s, u"–"_s, u"B"_s, u"—"_s, u"C"_s}},
        {u"anglo-americký O'Brien 50% 3+4=7 e-mail@adresa.cz"_s,
         {u"ANGLO-AMERICKÝ"_s, u"O'BRIEN"_s, u"50%"_s, u"3+4=7"_s, u"E-MAIL@ADRESA"_s, u"CZ"_s}},
        {u"(a)[b]{c}d;e:f?g,h!i\"j.k"_s,
         {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s, u"I"_s, u"J"_s, u"K"_s}},
        {u"a\tb\r\nc\x01"
         "d"_s,
         {u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
        {u"žluťoučký kůň úpěl ďábelské ódy"_s,
         {u"ŽLUŤOUČKÝ"_s, u"KŮŇ"_s, u"ÚPĚL"_s, u"ĎÁBELSKÉ"_s, u"ÓDY"_s}},
        {u"łódź śląsk ľan ŕba"_s, {u"ŁÓDŹ"_s, u"ŚLĄSK"_s, u"ĽAN"_s, u"ŔBA"_s}},
        // Letters without a capital in the code page, and characters outside it, stay as
        // they are.
        {u"straße µm ÿ жук"_s, {u"STRAßE"_s, u"µM"_s, u"ÿ"_s, u"жук"_s}},
        // A no-break space lies above 0x7F, so it joins what it stands between.
        {u"§\u00A05 odst."_s, {u"§\u00A05"_s, u"ODST"_s}},
        {u"..."_s, {}},
        {u""_s, {}},
        {u" ,;: "_s, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupWords(c.text), c.words) << c.text.toStdString();
        EXPECT_EQ(wordCount(c.text), c.words.size()) << c.text.toStdString();
    }
}

TEST(WordTokens, ReportsWhereEachWordStands) {
    // Offsets count from 0: two spaces put "Čl" at 2; ". " puts "5" at 6; "\r\n(" puts "1" at 10;
    // ") " puts "Daň" at 13.
    EXPECT_EQ(spans(u"  Čl. 5\r\n(1) Daň"_s),
              (std::vector<Span>{{2, u"Čl"_s}, {6, u"5"_s}, {10, u"1"_s}, {13, u"Daň"_s}}));
    EXPECT_EQ(spans(u"slovo"_s), (std::vector<Span>{{0, u"slovo"_s}}));
}

TEST(WordTokens, SeparatorsAreExactlyTheListedCodes) {
    const QString listed = u"(),.:;?[]{}"_s;
    // Covers every code below 0x100: codes up to 0x22 (controls, space, '!' and '"') and the
    // listed punctuation are separators, and every other code is not.
    for (char16_t c = 0; c < 0x100; ++c) {
        const bool expected = c <= 0x22 || listed.contains(QChar(c));
        EXPECT_EQ(isWordSeparator(c), expected) << int(c);
    }
}

TEST(WordTokens, AGroupKeepsItsFirst255Words) {
    QString group;
    for (int i = 1; i <= 300; ++i) group += QStringLiteral("w%1 ").arg(i);
    const QStringList words = groupWords(group);
    // 300 words are cut to kMaxGroupWords, whose first and last kept words the checks below show
    // as W1 and W255.
    ASSERT_EQ(words.size(), kMaxGroupWords);
    EXPECT_EQ(words.front(), u"W1"_s);
    EXPECT_EQ(words.back(), u"W255"_s);
    // The cap applies to the kept words only: wordCount still counts all 300.
    EXPECT_EQ(wordCount(group), 300);
}

}  // namespace
}  // namespace kodex::search
