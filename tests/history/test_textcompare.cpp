// The word-level comparison of two texts: the kinds of its pairs, its cuts at word boundaries,
// its threshold schedule and its behaviour on texts beyond its tables.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "history/textcompare.h"

namespace kodex::history {
namespace {

// ---- generated pairs (begin)
// Pairs of texts made from a seed: sizes from nothing to 2,000 lines, lines of one word to
// 400, a few to most words changed (replaced, dropped, doubled, upper-cased, extended), lines
// inserted, removed, repeated and moved, blank lines, runs of blanks and tabs, bare CR or LF
// line ends, codes from 0x80 and above 255. Only std::mt19937's raw output is used, so the
// pairs are the same with every standard library.
namespace generated {

using tstring = std::u16string;

// Decodes one-, two- and three-byte UTF-8 sequences into UTF-16 by reading the lead byte's class.
// For example, "á" is 0xC3 0xA1, giving (0x03 << 6) | 0x21 = 0xE1. Continuation bytes are masked
// to their low six bits.
inline tstring fromUtf8(const std::string& s) {
    tstring out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0) {
            // A two-byte sequence keeps five bits of the lead byte and six of the next.
            out.push_back(char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
        } else {
            // A three-byte sequence keeps four bits of the lead byte and six of each of the next
            // two.
            out.push_back(
                char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
            i += 3;
        }
    }
    return out;
}

// 50 entries. The first 34 are words, the only ones longProvision draws from. The rest are
// numbers, marks, case variants and short pieces that makePair reaches when its vocabulary is 35
// or more.
inline const char* const kVocabulary[] = {"zákon",      "předpis",
                                          "ustanovení", "odstavec",
                                          "písmeno",    "osoba",
                                          "povinnost",  "právo",
                                          "orgán",      "řízení",
                                          "lhůta",      "den",
                                          "rozhodnutí", "podle",
                                          "který",      "nebo",
                                          "a",          "se",
                                          "v",          "na",
                                          "do",         "ministerstvo",
                                          "správní",    "úřad",
                                          "žádost",     "evidence",
                                          "obec",       "kraj",
                                          "stavba",     "zařízení",
                                          "vlastník",   "smlouva",
                                          "náklad",     "částka",
                                          "(1)",        "§",
                                          "5",          "12",
                                          "b)",         "Zákon",
                                          "ZÁKON",      "x",
                                          "xy",         "xyz",
                                          "abc",        "-",
                                          ",",          ".",
                                          ";",          "\"q\""};

// Draws words and lines for makePair; every pair depends on the exact order of its draws.
struct tgenerator {
    std::mt19937 random;
    unsigned vocabulary = 50;
    explicit tgenerator(unsigned seed) : random(seed) {}
    // Returns 0 for m == 0 instead of taking a modulo by zero, so empty ranges such as
    // below(maxLines) with zero lines stay valid.
    unsigned below(unsigned m) { return m != 0 ? unsigned(random() % m) : 0; }
    // 2 in 100 words are one character from 0x100 to 0x4FF, 2 in 100 are one character from 0x80
    // to 0xFF, and the rest are vocabulary entries among the first `vocabulary` ones.
    tstring word() {
        const unsigned k = below(100);
        if (k < 2) return tstring(1, char16_t(0x100 + below(0x400)));
        if (k < 4) return tstring(1, char16_t(0x80 + below(0x80)));
        return fromUtf8(kVocabulary[below(vocabulary)]);
    }
    // Builds a line of `words` words. One in 10 lines starts with two blanks; a separator is a tab
    // 1 time in 20, otherwise two blanks 1 time in 30, else one blank. One in 3 lines ends with
    // ".", and 1 in 15 ends with three blanks.
    tstring line(int words) {
        tstring l;
        if (below(10) == 0) l += u"  ";
        for (int w = 0; w < words; ++w) {
            if (w > 0) l += below(20) == 0 ? tstring(u"\t") : (below(30) == 0 ? u"  " : u" ");
            l += word();
        }
        if (below(3) == 0) l += u".";
        if (below(15) == 0) l += u"   ";
        return l;
    }
};

// Old text a and new text b of one generated comparison.
struct tpair {
    tstring a, b;
};

// maxLines caps the size so that a table of many pairs stays quick to compare.
inline tpair makePair(unsigned seed, int maxLines) {
    // Every draw below comes from g in a fixed order, so moving, adding or removing a draw changes
    // this pair and every digest built on it.
    tgenerator g(seed);
    const unsigned shape = g.below(10);
    // Shape 0 (1 in 10) gives 0 to 3 lines, shape 1 exactly one line, and any other shape 0 to
    // maxLines - 1 lines.
    int lines = shape == 0 ? int(g.below(4)) : shape == 1 ? 1 : int(g.below(unsigned(maxLines)));
    g.vocabulary = 5 + g.below(46);
    // One pair in 8 allows lines of up to 400 words. Its line count is then capped at maxLines /
    // 5, but at least 1; with maxLines 50 the cap is 10 lines.
    int maxWords = g.below(8) == 0 ? 400 : 4 + int(g.below(40));
    if (maxWords == 400) lines = std::min(lines, std::max(maxLines / 5, 1));
    // wordRate is the percent chance that a word in b is altered: 0–59 for one pair in 4, else
    // 0–14.
    const unsigned wordRate = g.below(4) == 0 ? g.below(60) : g.below(15);
    const unsigned inserted = g.below(10), removed = g.below(10), blank = g.below(10),
                   repeated = g.below(10);
    std::vector<tstring> a, b;
    for (int i = 0; i < lines; ++i) {
        // blank and repeated are percents (0–9). A blank line is empty or three blanks, and a
        // repeated line copies an earlier line of a, which needs a non-empty a.
        if (g.below(100) < blank) {
            a.push_back(g.below(2) != 0 ? tstring() : tstring(u"   "));
        } else if (!a.empty() && g.below(100) < repeated) {
            a.push_back(a[g.below(unsigned(a.size()))]);
        } else {
            a.push_back(g.line(1 + int(g.below(unsigned(maxWords)))));
        }
    }
    // b follows a line by line. A line is dropped with probability removed%, and a fresh line may
    // be put before it with probability inserted%.
    for (const tstring& l : a) {
        if (g.below(100) < removed) continue;
        if (g.below(100) < inserted) b.push_back(g.line(1 + int(g.below(unsigned(maxWords)))));
        tstring out;
        size_t i = 0;
        while (i < l.size()) {
            size_t j = i;
            while (j < l.size() && l[j] != u' ') ++j;
            tstring w = l.substr(i, j - i);
            if (!w.empty() && g.below(100) < wordRate) {
                // The five alterations are: replace the word, drop it (leaving its blanks), add a
                // blank and a new word, upper-case ASCII letters, or append "x".
                switch (g.below(5)) {
                    case 0:
                        w = g.word();
                        break;
                    case 1:
                        w.clear();
                        break;
                    case 2:
                        w += u" " + g.word();
                        break;
                    case 3:
                        for (char16_t& ch : w)
                            if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
                        break;
                    default:
                        w += u"x";
                        break;
                }
            }
            out += w;
            // The blank that ended the word is written back, so dropped words leave double blanks;
            // i = j + 1 steps past it.
            if (j < l.size()) out += u' ';
            i = j + 1;
        }
        b.push_back(out);
    }
    // A block of 1 to 5 lines is moved in one pair in 3 with more than 10 lines. Since from ≤ size
    // − 6, from + length stays inside b; with 11 lines, from ≤ 5 and from + length ≤ 10.
    if (b.size() > 10 && g.below(3) == 0) {
        const size_t from = g.below(unsigned(b.size() - 5)), length = 1 + g.below(5);
        const std::vector<tstring> block(b.begin() + long(from), b.begin() + long(from + length));
        b.erase(b.begin() + long(from), b.begin() + long(from + length));
        const size_t to = g.below(unsigned(b.size()));
        b.insert(b.begin() + long(to), block.begin(), block.end());
    }
    // lfOnly is drawn once, so both texts use bare LF together; otherwise each line ends with a
    // bare CR 1 time in 30, else CR LF.
    const bool lfOnly = g.below(10) == 0;
    // join draws from g too: a is joined before b, and the order of the two calls is part of the
    // pair. One text in 10 starts with three blanks.
    auto join = [&](const std::vector<tstring>& v) {
        tstring t;
        if (g.below(10) == 0) t += u"   ";
        for (const tstring& l : v)
            t += l + (lfOnly ? tstring(u"\n") : g.below(30) == 0 ? u"\r" : u"\r\n");
        return t;
    };
    tpair pair{join(a), join(b)};
    // Half of the one-line pairs are swapped, so the single line is tested as both the old and the
    // new text.
    if (shape == 1 && g.below(2) != 0) std::swap(pair.a, pair.b);
    return pair;
}

// A provision of 2,000 lines and the same with about every tenth word replaced.
inline tpair longProvision(unsigned seed) {
    // Lines numbered "(1) " to "(2000) ", each of 6 to 22 words from the first 34 vocabulary
    // entries, ending with "." and CR LF.
    std::mt19937 random(seed);
    tpair pair;
    for (int line = 0; line < 2000; ++line) {
        const int words = 6 + int(random() % 17);
        std::string la = "(" + std::to_string(line + 1) + ") ", lb = la;
        for (int k = 0; k < words; ++k) {
            const std::string word = kVocabulary[random() % 34];
            la += word;
            // One word in 10 of b is a new draw with "x" appended; the extra random() call happens
            // only then, so a and b share one interleaved stream.
            lb += random() % 10 == 0 ? kVocabulary[random() % 34] + std::string("x") : word;
            const char* const separator = k + 1 == words ? "." : " ";
            la += separator;
            lb += separator;
        }
        pair.a += fromUtf8(la) + u"\r\n";
        pair.b += fromUtf8(lb) + u"\r\n";
    }
    return pair;
}

// A digest of every field of every entry of a map.
template <class Map>
quint64 digest(const Map& map) {
    // Starts from a fixed basis and folds in each value as eight bytes, low byte first: xor the
    // byte into h, then multiply by the fixed prime. Any change to a field, the entry count or the
    // entry order changes the result.
    quint64 h = 1469598103934665603ull;
    auto mix = [&](qint64 v) {
        for (int k = 0; k < 8; ++k) {
            h ^= quint64(v >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    // The size goes in first, so an extra empty entry or a missing one still shows.
    mix(qint64(map.size()));
    for (const auto& e : map) {
        mix(e.startA);
        mix(e.lengthA);
        mix(e.startB);
        mix(e.lengthB);
        mix(e.kind);
    }
    return h;
}

}  // namespace generated
// ---- generated pairs (end)

struct tresult {
    // The compared texts are kept so that map entries can be cut back into their fragments.
    QString a, b;
    tsrovmapa map;
    int count = 0;

    // Fragment of the old text covered by an entry; an entry of length 0 gives an empty string.
    QString partA(const tsrovmapentry& e) const { return a.mid(e.startA, e.lengthA); }
    QString partB(const tsrovmapentry& e) const { return b.mid(e.startB, e.lengthB); }
    // True only when at least one entry exists and every entry is kPairEqual; an empty map counts
    // as not all equal.
    bool allEqual() const {
        for (const tsrovmapentry& e : map)
            if (e.kind != kPairEqual) return false;
        return !map.empty();
    }
};

tresult compareStrings(const QString& a, const QString& b) {
    tresult r;
    r.a = a;
    r.b = b;
    // Compares both whole texts from offset 0, with the QString buffers taken as char16_t. Returns
    // compareTexts' count and the filled map.
    r.count = compareTexts(reinterpret_cast<const char16_t*>(a.utf16()), 0, int(a.size()),
                           reinterpret_cast<const char16_t*>(b.utf16()), 0, int(b.size()), r.map);
    return r;
}

// Joins with CR LF and ends the last line with one too, as the provisions are stored.
QString lines(const QStringList& l) {
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Every pair lies inside its text, the pairs follow the text order, and no fragment starts or
// ends with a blank.
void expectWellFormed(const tresult& r) {
    // -1 lets the first entry start at 0. The ASSERTs leave the function at the first entry
    // outside its text, before any fragment is cut from it.
    int lastA = -1, lastB = -1;
    for (const tsrovmapentry& e : r.map) {
        ASSERT_GE(e.startA, 0);
        ASSERT_GE(e.lengthA, 0);
        ASSERT_LE(e.startA + e.lengthA, r.a.size());
        ASSERT_GE(e.startB, 0);
        ASSERT_GE(e.lengthB, 0);
        ASSERT_LE(e.startB + e.lengthB, r.b.size());
        // Starts may repeat (an insertion starts where the next equal fragment starts) but never
        // go back.
        EXPECT_GE(e.startA, lastA);
        EXPECT_GE(e.startB, lastB);
        lastA = e.startA;
        lastB = e.startB;
        // Empty sides of insertions and removals have no first or last character, so they are
        // skipped.
        for (const QString& part : {r.partA(e), r.partB(e)}) {
            if (part.isEmpty()) continue;
            EXPECT_FALSE(isCompareBlank(part.front().unicode())) << part.toStdString();
            EXPECT_FALSE(isCompareBlank(part.back().unicode())) << part.toStdString();
        }
    }
}

// Five lines: the heading, the title and paragraphs (1) to (3) at indexes 2 to 4.
const QStringList kProvision = {
    QStringLiteral("§ 5"),
    QStringLiteral("Povinnosti provozovatele"),
    QStringLiteral("(1) Provozovatel je povinen vést evidenci všech zařízení, která provozuje, a "
                   "uchovávat ji po dobu nejméně pěti let."),
    QStringLiteral(
        "(2) Evidence podle odstavce 1 obsahuje zejména označení zařízení, jeho umístění "
        "a datum uvedení do provozu."),
    QStringLiteral("(3) Provozovatel předloží evidenci na žádost orgánu dozoru."),
};

// Character classes as the comparison sees them. 0x8D is a blank, '(' separates words while '"' is
// only punctuation, characters above 255 have no class, and folding upper-cases ASCII and maps
// 0x81 to 0x9A while leaving 0xAF, 0xE1 and 0x10D as they are.
TEST(TextCompare, CharacterTablesFollowTheirClasses) {
    EXPECT_TRUE(isCompareBlank(0x20));
    EXPECT_TRUE(isCompareBlank(0x8D));
    EXPECT_FALSE(isCompareBlank(0x21));
    EXPECT_TRUE(isCompareControl(0x0D));
    EXPECT_FALSE(isCompareControl(0x20));
    EXPECT_TRUE(isWordSeparator(u'('));
    EXPECT_FALSE(isWordSeparator(u'"'));
    EXPECT_TRUE(isComparePunctuation(u'"'));
    EXPECT_TRUE(isComparePunctuation(u','));
    EXPECT_FALSE(isComparePunctuation(u' '));
    EXPECT_FALSE(isWordSeparator(0x2014));  // above 255: no class
    EXPECT_EQ(foldCompareCase(u'a'), u'A');
    EXPECT_EQ(foldCompareCase(0x81), char16_t(0x9A));
    EXPECT_EQ(foldCompareCase(0xAF), char16_t(0xAF));
    EXPECT_EQ(foldCompareCase(0xE1), char16_t(0xE1));
    EXPECT_EQ(foldCompareCase(0x10D), char16_t(0x10D));
}

// Identical texts give at least one pair, and all pairs are equal.
TEST(TextCompare, IdenticalTextsAreAllEqual) {
    const tresult r = compareStrings(lines(kProvision), lines(kProvision));
    ASSERT_GE(r.count, 1);
    EXPECT_TRUE(r.allEqual());
    expectWellFormed(r);
}

TEST(TextCompare, AddedLineIsOnePairWithAnEmptyOldUnit) {
    QStringList added = kProvision;
    // The line goes in at index 4, between (2) and (3). Each differing entry must be an insertion
    // of exactly that line, and the map must start and end equal.
    added.insert(4, QStringLiteral("(2a) Nový odstavec o oznamovací povinnosti vůči úřadu."));
    const tresult r = compareStrings(lines(kProvision), lines(added));
    expectWellFormed(r);
    int inserted = 0;
    for (const tsrovmapentry& e : r.map) {
        if (e.kind == kPairEqual) continue;
        EXPECT_EQ(e.kind, kPairInserted);
        EXPECT_EQ(e.lengthA, 0);
        EXPECT_EQ(r.partB(e), added[4]);
        ++inserted;
    }
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(r.map.front().kind, kPairEqual);
    EXPECT_EQ(r.map.back().kind, kPairEqual);
}

TEST(TextCompare, RemovedLineIsOnePairWithAnEmptyNewUnit) {
    QStringList removed = kProvision;
    // Index 3 is paragraph (2); its removal must be the only differing entry.
    removed.removeAt(3);
    const tresult r = compareStrings(lines(kProvision), lines(removed));
    expectWellFormed(r);
    int count = 0;
    for (const tsrovmapentry& e : r.map) {
        if (e.kind == kPairEqual) continue;
        EXPECT_EQ(e.kind, kPairRemoved);
        EXPECT_EQ(e.lengthB, 0);
        EXPECT_EQ(r.partA(e), kProvision[3]);
        ++count;
    }
    EXPECT_EQ(count, 1);
}

// Upper-casing three ASCII words of paragraph (1) leaves the texts equal after folding.
TEST(TextCompare, WordsDifferingInAsciiCaseAreEqual) {
    QStringList upper = kProvision;
    upper[2] = upper[2].replace(QStringLiteral("Provozovatel je povinen"),
                                QStringLiteral("PROVOZOVATEL JE POVINEN"));
    const tresult r = compareStrings(lines(kProvision), lines(upper));
    expectWellFormed(r);
    EXPECT_TRUE(r.allEqual());
}

// Words are told apart by their folded characters: a word and its folded form are equal at
// every length (short words, words up to sixteen characters, longer ones, words running over
// many blocks of the scan and past 255 characters), in mid-text and at the very end of it,
// and one changed character anywhere makes them differ.
TEST(TextCompare, WordsEqualAfterFoldingAtEveryLength) {
    // Lengths around 8, 16, 24, 32 and 64 characters and past 255, so each path through the word
    // scan is taken.
    const int lengths[] = {1,  2,  3,  4,  5,  7,  8,  9,  12, 15,  16,  17,  23,
                           24, 25, 31, 33, 40, 58, 59, 64, 65, 123, 130, 200, 300};
    for (const int len : lengths) {
        QString word, folded;
        for (int k = 0; k < len; ++k) {
            // Letters, a code of the upper half that folds, and one past 255.
            const char16_t c = k % 7 == 3    ? char16_t(0x81)
                               : k % 11 == 5 ? char16_t(0x10D)
                                             : char16_t(u'a' + k % 26);
            word += QChar(c);
            folded += QChar(foldCompareCase(c));
        }
        for (const bool atEnd : {false, true}) {
            // The blanks after the word differ, and what follows them must not count.
            const QString head = QStringLiteral("Slovo ");
            // In mid-text the texts differ only in blank against tab before "konec." At the end
            // the word is the last thing in both texts, without a line end.
            const QString tailA = atEnd ? QString() : QStringLiteral(" konec.\r\n");
            const QString tailB = atEnd ? QString() : QStringLiteral("\tkonec.\r\n");
            EXPECT_TRUE(compareStrings(head + word + tailA, head + folded + tailB).allEqual())
                << len << (atEnd ? " at the end" : "");
            for (const int at : {0, len / 2, len - 1}) {
                QString changed = folded;
                // The folded word may already hold 'Q' (from 'q' at k % 26 == 16), so 'Z' is used
                // there to make sure the character really changes.
                changed[at] = changed[at] == QChar(u'Q') ? QChar(u'Z') : QChar(u'Q');
                EXPECT_FALSE(compareStrings(head + word + tailA, head + changed + tailB).allEqual())
                    << len << " changed at " << at << (atEnd ? " at the end" : "");
            }
        }
    }
}

// The lines share a beginning up to "rozhodnutí" and then differ, so the map starts with one equal
// pair and ends with a differing one.
TEST(TextCompare, ChangedLineEndSplitsIntoEqualBeginningAndOpenEnd) {
    const QString a =
        QStringLiteral("Tato lhůta počíná běžet dnem doručení rozhodnutí účastníkovi řízení.\r\n");
    const QString b = QStringLiteral(
        "Tato lhůta počíná běžet dnem doručení rozhodnutí, nejpozději však uplynutím třiceti "
        "dnů.\r\n");
    const tresult r = compareStrings(a, b);
    expectWellFormed(r);
    ASSERT_GE(r.map.size(), 2u);
    EXPECT_EQ(r.map.front().kind, kPairEqual);
    // The equal fragment stops before the comma and blank, because fragments never end with a
    // blank.
    EXPECT_EQ(r.partA(r.map.front()),
              QStringLiteral("Tato lhůta počíná běžet dnem doručení rozhodnutí"));
    EXPECT_EQ(r.partA(r.map.front()), r.partB(r.map.front()));
    // The last pair ends at "dnů."; the CR LF after it lies outside the fragment.
    EXPECT_NE(r.map.back().kind, kPairEqual);
    EXPECT_TRUE(r.partB(r.map.back()).endsWith(QStringLiteral("dnů.")));
}

// Text padded with blanks, empty lines and blank-only lines must never give an entry that is empty
// on both sides.
TEST(TextCompare, BlanksAreNeverAloneInAFragment) {
    const QString a = QStringLiteral(
        "   (1)   Slovo   jedna   dva.  \r\n\r\n   \r\n  Další řádek textu zde.\r\n");
    const QString b = QStringLiteral("(1) Slovo tři dva.\r\n  Další   řádek textu tam.   \r\n");
    const tresult r = compareStrings(a, b);
    expectWellFormed(r);
    // An entry with both lengths 0 would be a fragment that only covered blanks.
    for (const tsrovmapentry& e : r.map) EXPECT_FALSE(e.lengthA == 0 && e.lengthB == 0);
}

// The schedule of the relaxing rounds: the start, one round at W 90 with S 99 and L less a
// twentieth, then W losing a tenth and L a quarter per round, and the final C sequence.
TEST(TextCompare, FollowsTheThresholdSchedule) {
    // Only paragraph (1) changes: "elektronickou" is inserted and "pěti" becomes "deseti".
    QStringList changed = kProvision;
    changed[2] = QStringLiteral(
        "(1) Provozovatel je povinen vést elektronickou evidenci všech "
        "zařízení, která provozuje, a uchovávat ji po dobu nejméně deseti let.");
    const QString a = lines(kProvision), b = lines(changed);
    ttextcompare comparer;
    // Tracing makes compare record each stage's pass and its w, s, l and c values, which trace()
    // returns afterwards.
    comparer.setTracing(true);
    tsrovmapa map;
    ASSERT_GE(comparer.compare(reinterpret_cast<const char16_t*>(a.utf16()), 0, int(a.size()),
                               reinterpret_cast<const char16_t*>(b.utf16()), 0, int(b.size()), map),
              1);
    const std::vector<tcomparestage>& trace = comparer.trace();
    ASSERT_GE(trace.size(), 3u);
    // L starts at the smaller three-quarter statistic of the two texts: half = (M + 1) / 2 of
    // the longest line M, three quarters = (half + M) / 2.
    auto threeQuarters = [](const QStringList& text) {
        qsizetype m = 0;
        for (const QString& line : text) m = std::max(m, line.size());
        const int half = int(m + 1) / 2;
        return (half + int(m)) / 2;
    };
    const int l0 = std::min(threeQuarters(kProvision), threeQuarters(changed));
    EXPECT_EQ(trace[0].pass, 1);
    EXPECT_EQ(trace[0].w, 100);
    EXPECT_EQ(trace[0].s, 100);
    EXPECT_EQ(trace[0].l, l0);
    EXPECT_EQ(trace[0].c, l0 / 2);
    // The second stage is pass 3; no stage of pass 2 is traced before it.
    EXPECT_EQ(trace[1].pass, 3);
    EXPECT_EQ(trace[1].w, 90);
    EXPECT_EQ(trace[1].s, 99);
    EXPECT_EQ(trace[1].l, l0 - l0 / 20);
    EXPECT_EQ(trace[1].c, (l0 - l0 / 20) / 2);
    std::vector<int> finalC;
    // Expected values of the second stage. Each later non-final stage takes w − w/10, l − l/4 and
    // s − 1 from the one before: w goes 90, 81, 73.
    int w = 90, l = l0 - l0 / 20;
    double s = 99;
    for (size_t k = 1; k < trace.size(); ++k) {
        // Pass-4 stages form the final C sequence; they are collected and do not step the
        // schedule.
        if (trace[k].pass == 4) {
            finalC.push_back(trace[k].c);
            continue;
        }
        EXPECT_EQ(trace[k].w, w);
        EXPECT_EQ(trace[k].l, l);
        // From the third stage on, c is l/3; the second stage's c, l/2, was checked above.
        if (k > 1) {
            EXPECT_EQ(trace[k].c, l / 3);
        }
        EXPECT_EQ(trace[k].s, s);
        w -= w / 10;
        l -= l / 4;
        s -= 1;
    }
    // The final C sequence is the same fixed list whatever the schedule reached.
    EXPECT_EQ(finalC, (std::vector<int>{40, 30, 22, 17, 13, 10, 7, 6, 4, 3, 3, 2, 2, 1}));
    // The changed line: its equal beginning, the inserted word, the open end.
    bool sawInsert = false;
    // The inserted word must be its own insertion pair on the new side.
    for (const tsrovmapentry& e : map)
        if (e.kind == kPairInserted && QStringView(b).mid(e.startB, e.lengthB) == u"elektronickou")
            sawInsert = true;
    EXPECT_TRUE(sawInsert);
}

// Bad input: nothing read outside the texts, and a map for whatever is given.
TEST(TextCompare, BadInputIsCompared) {
    // Inputs far beyond normal provisions or degenerate ones. Each must give a well-formed map of
    // at most kMaxAnchors entries.
    struct tcase {
        const char* name;
        QString a, b;
    };
    QString many, manyChanged;
    // 40,000 lines, with every seventh line changed in its last words.
    for (int i = 0; i < 40000; ++i) {
        many += QStringLiteral("Řádek %1 obsahuje text.\r\n").arg(i);
        manyChanged += QStringLiteral("Řádek %1 obsahuje %2.\r\n")
                           .arg(i)
                           .arg(i % 7 == 0 ? "jiný text" : "text");
    }
    QString enormous, enormousChanged;
    std::mt19937 random(7);
    // One line of 60,000 numbers with every fiftieth replaced by "x"; the seed is fixed, so the
    // text is the same on each run.
    for (int i = 0; i < 60000; ++i) {
        const QString word = QString::number(random() % 1000);
        enormous += word + u' ';
        enormousChanged += (i % 50 == 0 ? QStringLiteral("x") : word) + u' ';
    }
    QString wide;
    // 1280 characters from 0x100 to 0x5FF, none with a class in the tables.
    for (char16_t c = 0x100; c < 0x600; ++c) wide += QChar(c);
    const std::vector<tcase> cases = {
        {"40,000 lines", many, manyChanged},
        {"one enormous line", enormous, enormousChanged},
        {"blanks only", QStringLiteral("   \r\n \t \r\n"), QStringLiteral("\r\n      ")},
        {"blanks against text", QStringLiteral("   \r\n"), QStringLiteral("Text.\r\n")},
        {"mixed CR and LF", QStringLiteral("a b c\nd e f\r\rg h\r\n\ni j"),
         QStringLiteral("a b\rc\n\nd e f\r\ng h i j\n")},
        {"above 255", wide + QStringLiteral("\r\n") + wide, wide + QStringLiteral(" x\r\n")},
        {"empty", QString(), QStringLiteral("Text.")},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const tresult r = compareStrings(c.a, c.b);
        expectWellFormed(r);
        EXPECT_LE(r.map.size(), size_t(kMaxAnchors));
    }
    // Texts of nothing but blanks and line ends give no pairs, so the returned count is 0.
    EXPECT_EQ(compareStrings(QStringLiteral("  \r\n"), QStringLiteral("\r\n")).count, 0);
}

// Digests of the maps of generated pairs as the comparison made them when the table was
// written: the first for the long provision, then 200 pairs of up to 50 lines and 20 of up to
// 300 lines. What is marked as changed is what users see, so work on the comparison's speed
// must leave every map as it was; a digest that differs names its seed.
const quint64 kGeneratedDigests[] = {
    0x5dc1c4b8b178bc3dull, 0x47112908d5bc0e88ull, 0xaea775fa55485af3ull, 0x349d50235645832aull,
    0xfa96da738703e64eull, 0xe83cb9028f25b288ull, 0x27550b4b9eda3fc8ull, 0x2dd23e4160ed186full,
    0x9e93577a85c237c6ull, 0x47fe0d7eaf8e51e3ull, 0xe143d4a0e9a62445ull, 0x1877f30fbe127ac9ull,
    0x7cf7d1f406a695b4ull, 0xd005673848c44a10ull, 0x6de2395eea10354eull, 0xa7cae8450ef0a097ull,
    0x78baef95751dcc88ull, 0xfcc48b2512cad4c9ull, 0x88b0e3eaaba01adbull, 0xe18471aed35f6d84ull,
    0x4639f4fb64353f3full, 0xae946762c29c6d3eull, 0x94ae87ae25ba6b70ull, 0xfa9de9ceaa17913aull,
    0x541876df251e8aefull, 0x4df8789e74cc9054ull, 0x14a557c33e8b549full, 0xee74e3f3a764662dull,
    0x92de896115847ebfull, 0xbf3b6fa41874dd52ull, 0xcad39f20d468dc3eull, 0xddd618704de024d9ull,
    0x8980fd7682ba8abeull, 0xbf5720928222b348ull, 0x23a624d89536d3c8ull, 0x22b50bf194c45c45ull,
    0x33fc731f15a049a2ull, 0x405ec1f42985ecf3ull, 0x4f5ffbd10be3ac7eull, 0x6509dd9b59cb9515ull,
    0xb979c9e9fa5be964ull, 0xaf7bcc6d59dfcb50ull, 0xccef1c33337dd903ull, 0x90f7cf007e424958ull,
    0xfa3acc45a7cedee4ull, 0x521e1656939b11aaull, 0x47b8252bb2ca16dfull, 0x1c417bd84d2a0691ull,
    0x53af00349af3f62bull, 0xc3c91dbd4a4f2908ull, 0xa0df37d3f5b0ec6dull, 0xccdd075140461a36ull,
    0x8ef16a5166963530ull, 0x6f109bc4212ad80eull, 0x38e5d1f551fea008ull, 0x521d008d50c30fbdull,
    0xdffb35198d863bc3ull, 0xa8b6012a7fd79c09ull, 0x7811db3e5c7b1df5ull, 0x293fa3eefa21cdc3ull,
    0xe029116522b29930ull, 0x6da2667782e4d467ull, 0x15d204cf740363bcull, 0xdf05e71f96578dcaull,
    0x7c200ec130fef38full, 0x8cc17cc59c0ce7e2ull, 0x6d6fef5ef45d4af2ull, 0x1a246dad8ca3cebbull,
    0x8cca7e4ab18b4c10ull, 0x99b99c361a0f02c8ull, 0xde202a0d793a1aa7ull, 0xa8f82182dee7d01cull,
    0xecbb726b8b2e3a01ull, 0x719f7f4c4ba90b3bull, 0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull,
    0xe9c34de4c4c600f0ull, 0x16a15007920ddf8aull, 0x5334d42c5e036a9aull, 0xfde900777df9f1a9ull,
    0x1762365e5d1610d2ull, 0x618876be20b24725ull, 0x2e48f74e7e63ce48ull, 0xd28ec119b50cb4b9ull,
    0x45ad1f4aa4d8e0efull, 0x352a9b6dcf361452ull, 0xfe97a0087b5875c8ull, 0x3a885a068a780281ull,
    0xfbca64ab63e93050ull, 0xec279296bef1b86full, 0x3f1838d1a8422a05ull, 0x6432a5b28f45426bull,
    0xdb84c1e308e1e548ull, 0xd06b4f145baf433cull, 0xe8492b1e8096d288ull, 0x90adc3a7a6902fc8ull,
    0xf6830fd79e384f36ull, 0x582608f6d34fb10eull, 0xf5edb253adf55979ull, 0x92edce81faa25737ull,
    0x47fe0d7eaf8e51e3ull, 0xbc674b9c1ee00d6bull, 0x7d870f92a249cd12ull, 0x0678c5f0a859c163ull,
    0x6e868adca9e64717ull, 0x69a1aa93b7f7b1a9ull, 0xbd18fe164969f2a9ull, 0x00557f621a16d490ull,
    0x8dfbbea832467894ull, 0x0a1a11bd5eb0c097ull, 0x29026acc94c761abull, 0x47fe0d7eaf8e51e3ull,
    0x194ae64a9de39923ull, 0x179bf09ca32787d9ull, 0xe329fa3370e53959ull, 0x6af6270d2574a137ull,
    0x2e1629c65e38dec2ull, 0x9e8f4e0ddc39474aull, 0x00307c812f990a5cull, 0x3929b83359df8895ull,
    0x791c68d9130750a3ull, 0x988650ef05cccf2full, 0xe21d7729ad9b53acull, 0xe40f17e85640aa75ull,
    0xe9a1c8876b8721e0ull, 0x721819c449345e35ull, 0xce61fcd428ce9cf1ull, 0x5e443a121b49d7dfull,
    0x529f17dfa469de0bull, 0x32c4c0e6aab4e17eull, 0x184eb5f5960bbe9full, 0x0e319932e9751795ull,
    0x47fe0d7eaf8e51e3ull, 0xe47ff080869e6e34ull, 0x6ac56252b9f43dbaull, 0x3cf854e0f7bd5f6dull,
    0x6971b41064e1c067ull, 0x9b15addce04c5cc8ull, 0xdb9a8238498206bfull, 0x48ece575e8dcaffbull,
    0x5957e5fc3c00637bull, 0xb000ab4976c639f5ull, 0xc82e67e35bb68627ull, 0xe149a61d8a5a0a18ull,
    0x0ed244884fa11188ull, 0x0cb9ede1c6dba03full, 0xacb1d4396b3a149dull, 0x55fbae4ddfb3dfe5ull,
    0xdf3abda6c39711d1ull, 0xb7cf35f8b2b4f188ull, 0x50200cb81f8d574eull, 0x14373aab2e96bd5cull,
    0x109c7c4adfcf5227ull, 0x15bdb8f0345d56f9ull, 0xd41eef0cc40f92e0ull, 0x4bf35a246d3883ceull,
    0xc516ab566d796b6full, 0x2cbf86ca893855feull, 0x46f061528c39fb42ull, 0x5816bba1452f6395ull,
    0xdd575b9389c08fa1ull, 0x846529d0b7bf62a2ull, 0x9e12c172ca719a79ull, 0x66bcb82e71fbd190ull,
    0x5d2526596d9f5837ull, 0x0ba493970583f40aull, 0x8d18b5308e1c71e7ull, 0x74bfa6c4cdd2366bull,
    0x78605616484b384cull, 0x85909321a0a289cdull, 0xdcef17ce31e616d1ull, 0x5216b46fda46d7e5ull,
    0x98c27a44bdc24041ull, 0xd1aadeba09afc0cfull, 0x2188a85d1b6be127ull, 0x71cf7735fea54982ull,
    0xa928729f518e8d88ull, 0x531f988282d1c8f2ull, 0x39991613080f2c02ull, 0x219847be6a7713a9ull,
    0x546dc750178e0fc0ull, 0x86b95380bfa322a5ull, 0x63a0a1af17f54663ull, 0xbdccae671a4089a5ull,
    0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull, 0x99b411f8b99b34f9ull, 0xa02c2b6b7dd267baull,
    0xac64e3f0c3fc90ffull, 0x2d633a6a0c1b45afull, 0xdf683126d02a19adull, 0x184776a87ff18650ull,
    0x17cc5a5015d2adbbull, 0x4d06a919852ad75full, 0x0ced2ca191b9a227ull, 0x7068e488e33c5b4dull,
    0x929d752958404278ull, 0xe83cb9028f25b288ull, 0xec2e80fa9538320cull, 0xf2f2684e8eb86167ull,
    0xe7fc52837e8c0080ull, 0x8a1c793005f6eeedull, 0x848f91afa8eca2c4ull, 0xba8854bd3cf1b148ull,
    0x7ade5cd96aeb91a3ull, 0xb795e00253c34b0bull, 0x567313bb313e1347ull, 0x841f85caa42fc561ull,
    0x8ae7afd0cc196e55ull, 0xcf7ea6a7afb8bcb2ull, 0x3aba9108ba5647c7ull, 0xbe1f3a3deaf877dbull,
    0xd517a65ce5409cbbull, 0x9cf9d8500677936eull, 0x3b597b494956b828ull, 0xcc25b145030acb97ull,
    0x4e0a6096a752b7f9ull, 0x47fe0d7eaf8e51e3ull, 0xe916100a3fe9db5dull, 0x5e181698d9a6fd6bull,
    0x8cc9ecc3030e1f08ull,
};

TEST(TextCompare, GeneratedPairsKeepTheirMaps) {
    // Seed 0 is the long provision, seeds 1 to 200 are pairs of at most 50 lines, and the seeds
    // after them are pairs of at most 300 lines. The array's size sets how many seeds are
    // compared.
    for (unsigned seed = 0; seed < std::size(kGeneratedDigests); ++seed) {
        const generated::tpair pair = seed == 0 ? generated::longProvision(1)
                                                : generated::makePair(seed, seed <= 200 ? 50 : 300);
        tsrovmapa map;
        compareTexts(pair.a.data(), 0, int(pair.a.size()), pair.b.data(), 0, int(pair.b.size()),
                     map);
        const quint64 got = generated::digest(map);
        // The message names the seed, so a changed map can be rebuilt with makePair or
        // longProvision.
        EXPECT_EQ(got, kGeneratedDigests[seed]) << "seed " << seed;
    }
}

// Long and oversized pairs, with the digests their maps had before the comparison was made
// faster: provisions of 2,000 lines, generated pairs of up to 2,000 lines (among them pairs
// the comparison makes twice, having passed over pairs of lines that the work budget then
// could not have held), texts past the unit table and past the work budget, and a text of
// blanks, marks and short pieces.
TEST(TextCompare, LongPairsKeepTheirMaps) {
    // The same texts as the "40,000 lines" case of BadInputIsCompared, built as UTF-16 strings.
    auto manyLines = [] {
        generated::tpair pair;
        for (int i = 0; i < 40000; ++i) {
            const generated::tstring n = generated::fromUtf8(std::to_string(i));
            pair.a += u"Řádek " + n + u" obsahuje text.\r\n";
            pair.b +=
                u"Řádek " + n + (i % 7 == 0 ? u" obsahuje jiný text.\r\n" : u" obsahuje text.\r\n");
        }
        return pair;
    };
    auto enormousLine = [] {
        generated::tpair pair;
        std::mt19937 random(7);
        for (int i = 0; i < 60000; ++i) {
            const generated::tstring word = generated::fromUtf8(std::to_string(random() % 1000));
            pair.a += word + u" ";
            pair.b += (i % 50 == 0 ? generated::tstring(u"x") : word) + u" ";
        }
        return pair;
    };
    // Short lines and pieces of blanks, tabs, bare CR and marks: many units that trimming
    // empties, and lone units paired with empty ones.
    auto blanksAndMarks = [] {
        // 6000 characters drawn from 17 pieces, blanks weighted three to one. One character in 8
        // of b is redrawn, taking an extra random() call only then.
        generated::tpair pair;
        std::mt19937 random(11);
        static const char16_t kPieces[] = {u' ', u' ', u' ', u'\t',     u'\r',    u'.',
                                           u',', u'(', u')', u'a',      u'b',     u'c',
                                           u'x', u'1', u'-', u'\u00a0', u'\u00e1'};
        for (int i = 0; i < 6000; ++i) {
            const char16_t c = kPieces[random() % 17];
            pair.a += c;
            pair.b += random() % 8 == 0 ? kPieces[random() % 17] : c;
        }
        return pair;
    };
    // Words of every length: short ones, of 20 to 40 characters, of 50 to 80 and of 250 to
    // 300, in lines of a few words, about a tenth of them changed. Units with a long word take
    // other ways through the counting of lengths than units of short words only.
    auto longWords = [] {
        generated::tpair pair;
        std::mt19937 random(13);
        auto word = [&] {
            // Lengths: 6 in 10 words have 1 to 12 characters, 2 in 10 have 20 to 40, 1 in 10 has
            // 50 to 80 and 1 in 10 has 250 to 300.
            const unsigned kind = random() % 10;
            const int len = kind < 6   ? 1 + int(random() % 12)
                            : kind < 8 ? 20 + int(random() % 21)
                            : kind < 9 ? 50 + int(random() % 31)
                                       : 250 + int(random() % 51);
            generated::tstring w;
            // Only 'a' to 'c' are used, so words of the same length often share long runs of
            // characters.
            for (int k = 0; k < len; ++k) w += char16_t(u'a' + random() % 3);
            return w;
        };
        for (int line = 0; line < 300; ++line) {
            const int words = 1 + int(random() % 14);
            for (int i = 0; i < words; ++i) {
                const generated::tstring w = word();
                pair.a += w + u" ";
                // About one word in 10 of b is replaced by a fresh word, which may have another
                // length class.
                pair.b += (random() % 10 == 0 ? word() : w) + u" ";
            }
            pair.a += u"\r\n";
            pair.b += u"\r\n";
        }
        return pair;
    };
    struct tcase {
        const char* name;
        generated::tpair pair;
        quint64 digest;
    };
    // Each digest is the expected map of its case. generated::digest must stay unchanged, or every
    // stored value stops matching.
    const tcase cases[] = {
        {"provision 2", generated::longProvision(2), 0x71ecf40b27b329ccull},
        {"provision 3", generated::longProvision(3), 0xe134c4211c1c1ee7ull},
        {"generated 1002", generated::makePair(1002, 2000), 0x07be2d54f7d83dd7ull},
        {"generated 1008", generated::makePair(1008, 2000), 0xcae7183fc14ccdf6ull},
        {"generated 1033", generated::makePair(1033, 2000), 0x9cbf9b47b2bbb357ull},
        {"generated 1041", generated::makePair(1041, 2000), 0x324986243523ced4ull},
        {"40,000 lines", manyLines(), 0x058fbc1236da3090ull},
        {"one enormous line", enormousLine(), 0xf02fa53bb3a19337ull},
        {"blanks and marks", blanksAndMarks(), 0x187d74395e7c8d61ull},
        {"long words", longWords(), 0x3718c0e7842140c0ull},
    };
    // Each case is compared as a whole, and a mismatch is reported with its name.
    for (const tcase& c : cases) {
        tsrovmapa map;
        compareTexts(c.pair.a.data(), 0, int(c.pair.a.size()), c.pair.b.data(), 0,
                     int(c.pair.b.size()), map);
        EXPECT_EQ(generated::digest(map), c.digest) << c.name;
    }
}

}  // namespace
}  // namespace kodex::history
