// The word-level comparison of two provision texts: which stretches of an old and a new text
// are the same and which changed.
//
// The texts are cut into units (lines first, later pieces of lines), units of the old text are
// paired with units of the new one in text order, and every pair is marked equal or changed.
// The work runs in passes whose thresholds start strict and are relaxed step by step: long,
// clearly similar lines are paired first, then shorter and less similar ones; similar lines
// are split at the boundary of their common words so that the equal part and the changed part
// become pairs of their own. At the end every unit of both texts belongs to exactly one pair,
// a unit without a partner being paired with an empty unit. The result, the comparison map,
// lists the fragment pairs with their kinds.
//
// The comparison reads only the two texts; it needs neither the database nor a window. All of
// its working state lives in tables of the comparer, reused from one comparison to the next.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace kodex::history {

// One fragment pair of the comparison map.
struct tsrovmapentry {
    qint32 startA = 0;   // 0-based index into the old text's buffer
    qint32 lengthA = 0;  // in code units; 0 for text inserted by the new version
    qint32 startB = 0;   // 0-based index into the new text's buffer
    qint32 lengthB = 0;  // 0 for text the new version removed
    qint32 kind = 0;     // the pair's kind as an unsigned 16-bit value (the constants below)
};

using tsrovmapa = std::vector<tsrovmapentry>;

// Kinds of a pair, as the comparison map carries them. Only the distinction kEqual or not
// matters to a caller.
inline constexpr qint32 kPairOpen = 0;          // paired, not equal
inline constexpr qint32 kPairEqual = 65535;     // the same text
inline constexpr qint32 kPairRemoved = 65534;   // the new side is empty
inline constexpr qint32 kPairInserted = 65533;  // the old side is empty
inline constexpr qint32 kPairPrefix = 65531;    // equal word by word as far as the shorter goes

// Capacities of the comparer's tables. Texts beyond them are compared in a degraded way: the
// lines past the last unit form one unit with it, a cut that would overflow the unit table is
// not made, and pairs past the last entry of the map are joined into one changed pair.
inline constexpr int kMaxUnits = 32000;
inline constexpr int kMaxAnchors = 15000;
inline constexpr int kMaxWords = 31998;

// The character classes of the comparison; codes above 255 belong to none.
bool isCompareBlank(char16_t c);
bool isCompareControl(char16_t c);
bool isWordSeparator(char16_t c);
bool isComparePunctuation(char16_t c);
// The case folding of word comparison: a to z become A to Z, some codes from 0x80 to 0xAF are
// folded by a fixed table, everything else stands for itself.
char16_t foldCompareCase(char16_t c);

// A trace of the threshold schedule, one record per round of anchor search, for tests and
// diagnostics.
struct tcomparestage {
    int pass = 0;     // 1 the strict start, 3 a relaxing round, 4 a final splitting round
    int w = 0;        // word score to reach, in percent
    double s = 0;     // length score a run of pairs must keep, in percent
    int l = 0;        // length a unit must have, in characters
    int c = 0;        // characters a common run must cover
    int anchors = 0;  // entries of the anchor map after the round
};

// The comparer. Keeps its tables between comparisons; not thread-safe, one per thread.
class ttextcompare {
  public:
    ttextcompare();
    ~ttextcompare();
    ttextcompare(const ttextcompare&) = delete;
    ttextcompare& operator=(const ttextcompare&) = delete;

    // Compares lengthA code units of bufferA from startA (the old text) with lengthB units of
    // bufferB from startB (the new text); CR ends a line. Fills map with the fragment pairs in
    // text order and returns their number: at least 1 when both texts hold a line that is not
    // blank, 0 when there is nothing to pair. Buffers may be null only with a length of 0.
    // Never reads outside the given ranges; any input terminates, with more work the larger
    // and more different the texts are (bounded: past a fixed amount of work the pairs not yet
    // decided are left changed).
    int compare(const char16_t* bufferA, int startA, int lengthA, const char16_t* bufferB,
                int startB, int lengthB, tsrovmapa& map);

    // The rounds of the last comparison (filled only when tracing is on).
    void setTracing(bool on) { tracing_ = on; }
    const std::vector<tcomparestage>& trace() const { return trace_; }

  private:
    struct tstate;
    tstate* s_;
    bool tracing_ = false;
    std::vector<tcomparestage> trace_;
};

// A comparison with a comparer of this thread.
int compareTexts(const char16_t* bufferA, int startA, int lengthA, const char16_t* bufferB,
                 int startB, int lengthB, tsrovmapa& map);

}  // namespace kodex::history
