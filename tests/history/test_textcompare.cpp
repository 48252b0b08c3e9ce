// The word-level comparison of two texts: the kinds of its pairs, its cuts at word boundaries,
// its threshold schedule and its behaviour on texts beyond its tables.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <random>

#include "history/textcompare.h"

namespace kodex::history {
namespace {

struct tresult {
    QString a, b;
    tsrovmapa map;
    int count = 0;

    QString partA(const tsrovmapentry& e) const { return a.mid(e.startA, e.lengthA); }
    QString partB(const tsrovmapentry& e) const { return b.mid(e.startB, e.lengthB); }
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
    r.count = compareTexts(reinterpret_cast<const char16_t*>(a.utf16()), 0, int(a.size()),
                           reinterpret_cast<const char16_t*>(b.utf16()), 0, int(b.size()), r.map);
    return r;
}

QString lines(const QStringList& l) {
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Every pair lies inside its text, the pairs follow the text order, and no fragment starts or
// ends with a blank.
void expectWellFormed(const tresult& r) {
    int lastA = -1, lastB = -1;
    for (const tsrovmapentry& e : r.map) {
        ASSERT_GE(e.startA, 0);
        ASSERT_GE(e.lengthA, 0);
        ASSERT_LE(e.startA + e.lengthA, r.a.size());
        ASSERT_GE(e.startB, 0);
        ASSERT_GE(e.lengthB, 0);
        ASSERT_LE(e.startB + e.lengthB, r.b.size());
        EXPECT_GE(e.startA, lastA);
        EXPECT_GE(e.startB, lastB);
        lastA = e.startA;
        lastB = e.startB;
        for (const QString& part : {r.partA(e), r.partB(e)}) {
            if (part.isEmpty()) continue;
            EXPECT_FALSE(isCompareBlank(part.front().unicode())) << part.toStdString();
            EXPECT_FALSE(isCompareBlank(part.back().unicode())) << part.toStdString();
        }
    }
}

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

TEST(TextCompare, IdenticalTextsAreAllEqual) {
    const tresult r = compareStrings(lines(kProvision), lines(kProvision));
    ASSERT_GE(r.count, 1);
    EXPECT_TRUE(r.allEqual());
    expectWellFormed(r);
}

TEST(TextCompare, AddedLineIsOnePairWithAnEmptyOldUnit) {
    QStringList added = kProvision;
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

TEST(TextCompare, WordsDifferingInAsciiCaseAreEqual) {
    QStringList upper = kProvision;
    upper[2] = upper[2].replace(QStringLiteral("Provozovatel je povinen"),
                                QStringLiteral("PROVOZOVATEL JE POVINEN"));
    const tresult r = compareStrings(lines(kProvision), lines(upper));
    expectWellFormed(r);
    EXPECT_TRUE(r.allEqual());
}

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
    EXPECT_EQ(r.partA(r.map.front()),
              QStringLiteral("Tato lhůta počíná běžet dnem doručení rozhodnutí"));
    EXPECT_EQ(r.partA(r.map.front()), r.partB(r.map.front()));
    EXPECT_NE(r.map.back().kind, kPairEqual);
    EXPECT_TRUE(r.partB(r.map.back()).endsWith(QStringLiteral("dnů.")));
}

TEST(TextCompare, BlanksAreNeverAloneInAFragment) {
    const QString a = QStringLiteral(
        "   (1)   Slovo   jedna   dva.  \r\n\r\n   \r\n  Další řádek textu zde.\r\n");
    const QString b = QStringLiteral("(1) Slovo tři dva.\r\n  Další   řádek textu tam.   \r\n");
    const tresult r = compareStrings(a, b);
    expectWellFormed(r);
    for (const tsrovmapentry& e : r.map) EXPECT_FALSE(e.lengthA == 0 && e.lengthB == 0);
}

// The schedule of the relaxing rounds: the start, one round at W 90 with S 99 and L less a
// twentieth, then W losing a tenth and L a quarter per round, and the final C sequence.
TEST(TextCompare, FollowsTheThresholdSchedule) {
    QStringList changed = kProvision;
    changed[2] = QStringLiteral(
        "(1) Provozovatel je povinen vést elektronickou evidenci všech "
        "zařízení, která provozuje, a uchovávat ji po dobu nejméně deseti let.");
    const QString a = lines(kProvision), b = lines(changed);
    ttextcompare comparer;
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
    EXPECT_EQ(trace[1].pass, 3);
    EXPECT_EQ(trace[1].w, 90);
    EXPECT_EQ(trace[1].s, 99);
    EXPECT_EQ(trace[1].l, l0 - l0 / 20);
    EXPECT_EQ(trace[1].c, (l0 - l0 / 20) / 2);
    std::vector<int> finalC;
    int w = 90, l = l0 - l0 / 20;
    double s = 99;
    for (size_t k = 1; k < trace.size(); ++k) {
        if (trace[k].pass == 4) {
            finalC.push_back(trace[k].c);
            continue;
        }
        EXPECT_EQ(trace[k].w, w);
        EXPECT_EQ(trace[k].l, l);
        if (k > 1) {
            EXPECT_EQ(trace[k].c, l / 3);
        }
        EXPECT_EQ(trace[k].s, s);
        w -= w / 10;
        l -= l / 4;
        s -= 1;
    }
    EXPECT_EQ(finalC, (std::vector<int>{40, 30, 22, 17, 13, 10, 7, 6, 4, 3, 3, 2, 2, 1}));
    // The changed line: its equal beginning, the inserted word, the open end.
    bool sawInsert = false;
    for (const tsrovmapentry& e : map)
        if (e.kind == kPairInserted && QStringView(b).mid(e.startB, e.lengthB) == u"elektronickou")
            sawInsert = true;
    EXPECT_TRUE(sawInsert);
}

// Bad input: nothing read outside the texts, and a map for whatever is given.
TEST(TextCompare, BadInputIsCompared) {
    struct tcase {
        const char* name;
        QString a, b;
    };
    QString many, manyChanged;
    for (int i = 0; i < 40000; ++i) {
        many += QStringLiteral("Řádek %1 obsahuje text.\r\n").arg(i);
        manyChanged += QStringLiteral("Řádek %1 obsahuje %2.\r\n")
                           .arg(i)
                           .arg(i % 7 == 0 ? "jiný text" : "text");
    }
    QString enormous, enormousChanged;
    std::mt19937 random(7);
    for (int i = 0; i < 60000; ++i) {
        const QString word = QString::number(random() % 1000);
        enormous += word + u' ';
        enormousChanged += (i % 50 == 0 ? QStringLiteral("x") : word) + u' ';
    }
    QString wide;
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
    EXPECT_EQ(compareStrings(QStringLiteral("  \r\n"), QStringLiteral("\r\n")).count, 0);
}

}  // namespace
}  // namespace kodex::history
