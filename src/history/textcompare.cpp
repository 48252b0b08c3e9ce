// The word-level comparison of two provision texts.
#include "history/textcompare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kodex::history {

namespace {

// The small steps of the loops that rebuild the tables, put in the loops themselves.
#if defined(__GNUC__)
#define KODEX_INLINE __attribute__((always_inline))
#else
#define KODEX_INLINE
#endif

// Code elsewhere in the process that uses the wider vector registers (libraries built for
// them) can leave their upper halves in use; every SSE instruction of the comparison then pays
// for merging with them, which made it a sixth slower inside the program than alone. They are
// cleared at the start of a comparison, on processors that have them.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void clearUpperHalves() { _mm256_zeroupper(); }
void leaveWideVectors() {
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) clearUpperHalves();
}
#else
void leaveWideVectors() {}
#endif

enum : unsigned char { kBlank = 1, kControl = 2, kSeparator = 4, kPunctuation = 8 };

constexpr std::array<unsigned char, 256> makeClasses() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c <= 0x20; ++c) t[c] |= kBlank;
    t[0x8D] |= kBlank;
    t[0xFE] |= kBlank;
    for (int c = 0; c <= 0x1F; ++c) t[c] |= kControl;
    t[0x8D] |= kControl;
    t[0xFE] |= kControl;
    for (int c = 0; c <= 0x21; ++c) t[c] |= kSeparator;
    for (int c = 0x28; c <= 0x2F; ++c) t[c] |= kSeparator;
    for (int c : {0x25, 0x3A, 0x3B, 0x3D, 0x3F, 0x5B, 0x5D, 0x7B, 0x7D, 0x8D, 0xAD, 0xFE, 0xFF})
        t[c] |= kSeparator;
    for (int c = 0x27; c <= 0x2F; ++c) t[c] |= kPunctuation;
    for (int c : {0x21, 0x22, 0x25, 0x3A, 0x3B, 0x3D, 0x3F, 0x5B, 0x5D, 0x7B, 0x7D, 0xAD})
        t[c] |= kPunctuation;
    return t;
}

constexpr std::array<unsigned char, 256> kClasses = makeClasses();

// The folding of the codes 0x80 to 0xAF, in order from 0x80.
constexpr unsigned char kFoldHigh[48] = {
    0x80, 0x9A, 0x90, 0x85, 0x8E, 0x85, 0x86, 0x80, 0x89, 0x89, 0x8A, 0x8B, 0x9C, 0x8D, 0x8E, 0x8F,
    0x90, 0x92, 0x92, 0xA7, 0x99, 0x95, 0xA6, 0x97, 0x9D, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x86,
    0x8F, 0x8B, 0x95, 0x97, 0xA5, 0xA5, 0xA6, 0xA7, 0x9B, 0x9E, 0xAB, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

constexpr std::array<char16_t, 256> makeFold() {
    std::array<char16_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = char16_t(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = char16_t(c - 'a' + 'A');
    for (int c = 0x80; c <= 0xAF; ++c) t[c] = kFoldHigh[c - 0x80];
    return t;
}

constexpr std::array<char16_t, 256> kFold = makeFold();

inline bool hasClass(char16_t c, unsigned char cls) { return c < 256 && (kClasses[c] & cls) != 0; }

// The comparison's own copy of the folding, inlined into its loops (the exported function
// cannot be, in a shared build).
inline char16_t fold(char16_t c) { return c < 256 ? kFold[c] : c; }

// A unit: a stretch of one text, start 0-based within the text.
struct tunit {
    int start = 0;
    int len = 0;
};

enum : int { kEqual = -1, kRemoved = -2, kInserted = -3, kPrefix = -5, kOpen = 0 };

struct tanchor {
    int a = 0;  // unit index in A
    int b = 0;  // unit index in B
    int kind = kOpen;
    double score = 0;
};

// The unit tables and the anchor map; the refinement keeps copies of them.
struct tpairs {
    std::vector<tunit> u[2];
    std::vector<tanchor> m;

    // Tables trade places many times per comparison: three pointer swaps.
    friend void swap(tpairs& x, tpairs& y) noexcept {
        x.u[0].swap(y.u[0]);
        x.u[1].swap(y.u[1]);
        x.m.swap(y.m);
    }
};

struct tword {
    int start = 0;  // within the text
    int len = 0;
    int id = 0;  // the same for words of both texts that are equal after folding
};

// The words of one unit: a slice of the words of its whole text.
struct twords {
    std::span<const tword> w;
    int chars = 0;  // sum of the word lengths
    bool truncated = false;
};

// A common run: n words from x in A and y in B.
struct trun {
    int x = 0, y = 0, n = 0;
    int weight = 0;
};

struct tscore {
    double score = 0;
    trun run;  // the largest kept run, which decided the score (n 0 when none)
};

struct tthresholds {
    int w = 100;
    double s = 100;
    int l = 0;
    int c = 0;
};

// Characters of changed text (both texts) up to which a region is refined.
constexpr long long kRefineLimit = 1000;

// Pairs of units, pairs of words and the length of the longest line from which every word
// score is computed, none passed over by its bound.
constexpr double kExactFromPairs = 1e8;
constexpr double kExactFromWordPairs = 1.5e9;
constexpr int kExactFromLine = 1000;  // characters of the longest line

// Work a comparison may spend in its searches before it stops looking (inner-loop steps).
constexpr qint64 kWorkBudget = 400'000'000;

}  // namespace

bool isCompareBlank(char16_t c) { return hasClass(c, kBlank); }
bool isCompareControl(char16_t c) { return hasClass(c, kControl); }
bool isWordSeparator(char16_t c) { return hasClass(c, kSeparator); }
bool isComparePunctuation(char16_t c) { return hasClass(c, kPunctuation); }
char16_t foldCompareCase(char16_t c) { return fold(c); }

struct ttextcompare::tstate {
    const char16_t* t[2] = {nullptr, nullptr};
    int n[2] = {0, 0};
    tpairs p;
    twords wa, wb;  // scratch word lists
    qint64 work = 0;
    bool exhausted = false;
    // Off: pairs that cannot reach a threshold are passed over without their word score, and
    // skipped_ sums the work those scores could have taken at most. When the budget could
    // then have run out, the comparison is made again with exact_ on, so that the budget runs
    // out exactly where it would with every score computed.
    bool exact_ = false;
    qint64 skipped_ = 0;
    double average[2] = {0, 0};
    int longest_[2] = {0, 0};
    std::vector<char> flags;  // scratch of the rebuilding passes
    bool tracing = false;
    std::vector<tcomparestage>* trace = nullptr;
    int pass = 0;

    bool spend(qint64 steps) {
        work += steps;
        // Past the budget, or past the point from which the comparison is made again with
        // every score (skipped_ is 0 unless a score was passed over): stop at once.
        if (work + skipped_ > kWorkBudget) exhausted = true;
        return !exhausted;
    }

    // ---- lines and words ------------------------------------------------------------------

    // The first CR from i on, or len; eight characters at a time.
    static int lineEnd(const char16_t* s, int i, int len) {
        const __m128i cr = _mm_set1_epi16(short(u'\r'));
        for (; i + 8 <= len; i += 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const int hit = _mm_movemask_epi8(_mm_cmpeq_epi16(eight, cr));
            if (hit != 0) return i + std::countr_zero(unsigned(hit)) / 2;
        }
        while (i < len && s[i] != u'\r') ++i;
        return i;
    }

    void splitLines(int side) {
        std::vector<tunit>& units = p.u[side];
        units.clear();
        const char16_t* s = t[side];
        const int len = n[side];
        int i = 0;
        while (i < len && s[i] == u' ') ++i;
        while (i < len) {
            const int start = i;
            i = lineEnd(s, i, len);
            bool blank = true;
            for (int k = start; k < i && blank; ++k) blank = hasClass(s[k], kBlank);
            if (!blank) {
                if (int(units.size()) == kMaxUnits) {
                    // Past the table the last unit takes in the rest of the text.
                    units.back().len = i - units.back().start;
                } else {
                    units.push_back({start, i - start});
                }
            }
            while (i < len && hasClass(s[i], kControl)) ++i;
        }
        long long sum = 0;
        int longest = 0;
        for (const tunit& u : units) {
            sum += u.len;
            longest = std::max(longest, u.len);
        }
        average[side] = units.empty() ? 0 : double(sum) / double(units.size());
        longest_[side] = longest;
    }

    // The words of each whole text, in order, with the running sums of their lengths. Every
    // unit starts and ends at a word boundary (lines end before CR, cuts fall before or after
    // a word, trimming takes blanks only), so the words of a unit are the text's words inside
    // it.
    std::vector<tword> words_[2];
    std::vector<int> wordChars_[2];
    // For every eighth position of a text the number of words starting before it, and the
    // starts of every 64 characters as bits: the first word starting at a position or later
    // (at the end of the text, the number of words) is found from them without a search, in
    // less than a byte a character.
    std::vector<int> wordsBefore_[2];
    std::vector<quint64> startsIn_[2];
    int firstWordAt(int side, int pos) const {
        const unsigned byte = unsigned(startsIn_[side][size_t(pos) >> 6] >> (pos & 56)) & 0xFF;
        return wordsBefore_[side][size_t(pos) >> 3] + kStartsBelow[byte].below[pos & 7];
    }

    // The scan of a text for words: per 64 characters a mask of the characters that are no
    // part of a longer word (separators, marks and the padding past the text) and one of the
    // marks, each a word of its own. Kept between comparisons.
    std::vector<quint64> notInWord_, marks_;

    // The two masks of sixteen characters, in bits 0 to 15. Characters from 256 on belong to
    // words; the others are classed by their code, as the table of classes does.
    static KODEX_INLINE void classify16(const char16_t* p, unsigned& notInWord, unsigned& mark) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m128i zero = _mm_setzero_si128();
        // The codes below 256 as bytes, and which they are; the bytes of the others, whatever
        // they are, are left out at the end.
        const __m128i narrow = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_srli_epi16(lo, 8), zero),
                                               _mm_cmpeq_epi16(_mm_srli_epi16(hi, 8), zero));
        const __m128i b = _mm_packus_epi16(lo, hi);
        auto eq = [&](__m128i x, int c)
                      KODEX_INLINE { return _mm_cmpeq_epi8(x, _mm_set1_epi8(char(c))); };
        auto upTo = [&](__m128i x, int c) KODEX_INLINE {
            return _mm_cmpeq_epi8(_mm_subs_epu8(x, _mm_set1_epi8(char(c))), zero);
        };
        // 0x5B 0x7B 0x5D 0x7D 0x8D 0xAD; 0x3A 0x3B 0xFE 0xFF; 0x3D 0x3F.
        const __m128i and20 = _mm_and_si128(b, _mm_set1_epi8(char(0xDF)));
        const __m128i and01 = _mm_and_si128(b, _mm_set1_epi8(char(0xFE)));
        const __m128i and02 = _mm_and_si128(b, _mm_set1_epi8(char(0xFD)));
        const __m128i last = eq(and01, 0xFE);
        const __m128i x8D = eq(b, 0x8D);
        const __m128i separatorOnly = _mm_or_si128(_mm_or_si128(upTo(b, 0x20), x8D), last);
        __m128i any = _mm_or_si128(upTo(b, 0x22), eq(b, 0x25));
        any = _mm_or_si128(any, upTo(_mm_sub_epi8(b, _mm_set1_epi8(0x27)), 8));
        any = _mm_or_si128(any, _mm_or_si128(eq(and20, 0x5B), eq(and20, 0x5D)));
        any = _mm_or_si128(any, _mm_or_si128(eq(and20, 0x8D), eq(and01, 0x3A)));
        any = _mm_or_si128(any, _mm_or_si128(eq(and02, 0x3D), last));
        any = _mm_and_si128(any, narrow);
        notInWord = unsigned(_mm_movemask_epi8(any));
        mark = unsigned(_mm_movemask_epi8(_mm_andnot_si128(separatorOnly, any)));
    }

    // Lanes below a count of characters, for counts 0 to 8.
    alignas(16) static constexpr std::array<std::array<quint16, 8>, 9> kLanesBelow = [] {
        std::array<std::array<quint16, 8>, 9> t{};
        for (int n = 0; n <= 8; ++n)
            for (int k = 0; k < n; ++k) t[size_t(n)][size_t(k)] = 0xFFFF;
        return t;
    }();

    // Eight characters, folded.
    static KODEX_INLINE __m128i folded(__m128i v) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i high = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(0x80)), _mm_set1_epi16(0x2F)), zero);
        if (_mm_movemask_epi8(high) != 0) {
            alignas(16) char16_t c[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(c), v);
            for (char16_t& x : c) x = fold(x);
            return _mm_load_si128(reinterpret_cast<const __m128i*>(c));
        }
        const __m128i lower = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(short(u'a'))), _mm_set1_epi16(25)),
            zero);
        return _mm_sub_epi16(v, _mm_and_si128(lower, _mm_set1_epi16(0x20)));
    }

    // Up to eight characters of a word from p, zero past count; readable: eight characters
    // can be read from p.
    static KODEX_INLINE __m128i piece(const char16_t* p, int count, bool readable) {
        __m128i v;
        if (readable) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        } else {
            char16_t c[8] = {};
            std::memcpy(c, p, size_t(count) * sizeof(char16_t));
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        }
        return _mm_and_si128(
            v, _mm_load_si128(reinterpret_cast<const __m128i*>(kLanesBelow[size_t(count)].data())));
    }

    // Up to eight characters of a word from p, zero past count, folded.
    static KODEX_INLINE __m128i foldedPiece(const char16_t* p, int count, bool readable) {
        return folded(piece(p, count, readable));
    }

    static KODEX_INLINE quint64 low64(__m128i v) { return quint64(_mm_cvtsi128_si64(v)); }
    static KODEX_INLINE quint64 high64(__m128i v) {
        return quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    }
    static KODEX_INLINE quint64 mixPiece(__m128i f) {
        return low64(f) * 0x9E3779B97F4A7C15ull ^ high64(f) * 0xC2B2AE3D27D4EB4Full;
    }

    // For each byte of a mask of word starts, the number of starts below each of its eight
    // bits; and the number of all of them.
    struct tstartsbelow {
        unsigned char below[8];
    };
    static constexpr std::array<tstartsbelow, 256> kStartsBelow = [] {
        std::array<tstartsbelow, 256> t{};
        for (int m = 0; m < 256; ++m) {
            int below = 0;
            for (int k = 0; k < 8; ++k) {
                t[size_t(m)].below[k] = (unsigned char)below;
                below += (m >> k) & 1;
            }
        }
        return t;
    }();
    static constexpr std::array<unsigned char, 256> kStartsIn = [] {
        std::array<unsigned char, 256> t{};
        for (int m = 0; m < 256; ++m) t[size_t(m)] = (unsigned char)std::popcount(unsigned(m));
        return t;
    }();

    void indexWords(int side) {
        const char16_t* s = t[side];
        const int end = n[side];
        // The masks of every 64 characters, and one past the text that ends every word.
        const size_t blocks = size_t(end + 63) / 64;
        notInWord_.resize(blocks + 1);
        marks_.resize(blocks + 1);
        startsIn_[side].resize(blocks + 1);
        wordsBefore_[side].resize(blocks * 8 + 1);
        quint64* const apart = notInWord_.data();
        quint64* const marks = marks_.data();
        quint64* const startsAt = startsIn_[side].data();
        int* const before = wordsBefore_[side].data();
        int count = 0;
        quint64 inWordBefore = 0;  // the last character of the block before is in a word
        const size_t whole = size_t(end) / 64;
        for (size_t b = 0; b < blocks; ++b) {
            const int from = int(b) * 64;
            unsigned pa[4], pm[4];
            if (b < whole) {
                for (int k = 0; k < 4; ++k) classify16(s + from + 16 * k, pa[k], pm[k]);
            } else {
                // Past the text: blanks.
                char16_t c[64];
                std::fill(c, c + 64, u' ');
                std::memcpy(c, s + from, size_t(end - from) * sizeof(char16_t));
                for (int k = 0; k < 4; ++k) classify16(c + 16 * k, pa[k], pm[k]);
            }
            const quint64 a =
                quint64(pa[0]) | quint64(pa[1]) << 16 | quint64(pa[2]) << 32 | quint64(pa[3]) << 48;
            const quint64 m =
                quint64(pm[0]) | quint64(pm[1]) << 16 | quint64(pm[2]) << 32 | quint64(pm[3]) << 48;
            apart[b] = a;
            marks[b] = m;
            // A word starts at a mark, or at a character of a word after one that is not.
            const quint64 inWord = ~a;
            const quint64 starts = m | (inWord & ~((inWord << 1) | inWordBefore));
            inWordBefore = inWord >> 63;
            startsAt[b] = starts;
            for (int g = 0; g < 8; ++g) {
                before[b * 8 + size_t(g)] = count;
                count += kStartsIn[unsigned(starts >> (8 * g)) & 0xFF];
            }
        }
        apart[blocks] = ~0ull;
        marks[blocks] = 0;
        startsAt[blocks] = 0;  // no word starts past the text
        before[blocks * 8] = count;

        std::vector<tword>& out = words_[side];
        std::vector<int>& sums = wordChars_[side];
        std::vector<int>& ids = idsOf_[side];
        std::vector<unsigned char>& bytes = lengthBytes_[side];
        out.resize(size_t(count));
        sums.resize(size_t(count) + 1);
        ids.resize(size_t(count));
        // The lengths as bytes, for comparing many at a time; the padding lets a read of
        // sixteen start anywhere from the word before the first to the sixteenth past the last.
        bytes.resize(size_t(count) + 2 * kLengthPad);
        std::memset(bytes.data(), 0, kLengthPad);
        std::memset(bytes.data() + kLengthPad + count, 0, kLengthPad);
        tword* const words = out.data();
        int* const charsBefore = sums.data();
        int* const idOf = ids.data();
        unsigned char* const lengths = bytes.data() + kLengthPad;
        charsBefore[0] = 0;
        int next = 0;
        int chars = 0;
        int longest = 0;
        // In the blocks before the last ones sixteen characters can be read from every word.
        const size_t readable = end >= 79 ? size_t(end - 79) / 64 + 1 : 0;
        auto scan = [&](size_t from, size_t to, auto canRead) KODEX_INLINE {
            for (size_t b = from; b < to; ++b) {
                quint64 starts = startsAt[b];
                while (starts != 0) {
                    const quint64 bit = starts & (0 - starts);
                    starts ^= bit;
                    const int pos = int(b) * 64 + __builtin_ctzll(bit);
                    // The first character from pos on that is outside words ends the word; a
                    // mark is outside words itself and is one character long.
                    const quint64 here = apart[b] & (0 - bit);
                    const quint64 after = apart[b + 1];
                    int wordEnd = here != 0
                                      ? __builtin_ctzll(here) + int(b) * 64
                                      : __builtin_ctzll(after | (1ull << 63)) + int(b + 1) * 64;
                    if (here == 0 && after == 0) {
                        size_t k = b + 2;
                        while (apart[k] == 0) ++k;
                        wordEnd = __builtin_ctzll(apart[k]) + int(k) * 64;
                    }
                    int len = wordEnd - pos;
                    len += int(len == 0);
                    longest = std::max(longest, len);
                    int id;
                    if (len <= 8) {
                        const bool whole = decltype(canRead)::value || pos + 8 <= end;
                        const __m128i f = folded(piece(s + pos, len, whole));
                        const quint64 key0 = low64(f), key1 = high64(f);
                        const size_t at = slotOfKey(key0, key1);
                        id = idOfHash_[at].id;
                        if (id < 0) id = newId(at, key0, key1, side, next);
                        lengths[next] = (unsigned char)len;
                    } else if (len <= 16) {
                        const bool whole = decltype(canRead)::value || pos + 16 <= end;
                        const __m128i f0 =
                            folded(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos)));
                        const __m128i f1 = folded(piece(s + pos + 8, len - 8, whole));
                        const quint64 key[4] = {low64(f0), high64(f0), low64(f1), high64(f1)};
                        const size_t at = slotOfKey16(key, mixKey16(key));
                        id = idOf16_[at].id;
                        if (id < 0) id = newId16(at, key, side, next);
                        lengths[next] = (unsigned char)len;
                    } else {
                        id = numberLongWord(side, next, pos, len);
                        lengths[next] = (unsigned char)(len < 255 ? len : 255);
                    }
                    words[next] = {pos, len, id};
                    chars += len;
                    charsBefore[next + 1] = chars;
                    idOf[next] = id;
                    ++next;
                }
            }
        };
        scan(0, std::min(readable, blocks), std::true_type{});
        scan(std::min(readable, blocks), blocks, std::false_type{});
        longWord_[side] = longest >= 255;
        longestWord_[side] = std::min(longest, 255);
    }
    // Each word's length, 255 standing for every longer one, after kLengthPad bytes.
    static constexpr size_t kLengthPad = 32;
    std::vector<unsigned char> lengthBytes_[2];
    bool longWord_[2] = {false, false};  // a word of 255 characters or more
    int longestWord_[2] = {0, 0};        // the longest word's length, up to 255
    const unsigned char* lengthBytes(int side) const {
        return lengthBytes_[side].data() + kLengthPad;
    }

    // The number of words, up to limit, from word x of side 0 and word y of side 1 on whose
    // lengths are pairwise equal, where the words of side 1 are all shorter than 255.
    int equalLengthsFrom(int x, int y, int limit) const {
        const unsigned char* a = lengthBytes(0) + x;
        const unsigned char* b = lengthBytes(1) + y;
        int k = 0;
        if constexpr (std::endian::native == std::endian::little) {
            while (k < limit) {
                quint64 u, v;
                std::memcpy(&u, a + k, 8);
                std::memcpy(&v, b + k, 8);
                if (u != v) return std::min(k + std::countr_zero(u ^ v) / 8, limit);
                k += 8;
            }
            return limit;
        }
        while (k < limit && a[k] == b[k]) ++k;
        return k;
    }

    void buildWords(int side, int unit, twords& out) {
        const tunit u = p.u[side][size_t(unit)];
        const tword* const all = words_[side].data();
        const int uEnd = u.start + u.len;
        const int from = firstWordAt(side, u.start);
        int to = std::max(firstWordAt(side, uEnd), from);
        // Words do not overlap: only the last word starting before the end can run past it.
        if (to != from && all[to - 1].start + all[to - 1].len > uEnd) --to;
        int count = to - from;
        out.truncated = count > kMaxWords;
        if (out.truncated) count = kMaxWords;
        out.w = std::span<const tword>(all + from, size_t(count));
        const int* const sums = wordChars_[side].data();
        out.chars = sums[from + count] - sums[from];
        spend(1);
    }

    bool foldedEqual(int sideX, const tword& x, int sideY, const tword& y) const {
        if (x.len != y.len) return false;
        const char16_t* a = t[sideX] + x.start;
        const char16_t* b = t[sideY] + y.start;
        // Mostly the same characters: folding is needed only where they differ. Eight at a
        // time, the last eight ending with the word.
        const int len = x.len;
        bool same = true;
        if (len >= 8) {
            for (int k = 0;; k += 8) {
                const int from = std::min(k, len - 8);
                const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + from));
                const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + from));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(va, vb)) != 0xFFFF) {
                    same = false;
                    break;
                }
                if (from == len - 8) break;
            }
        } else {
            for (int k = 0; k < len && same; ++k) same = a[k] == b[k];
        }
        if (same) return true;
        for (int k = 0; k < len; ++k)
            if (fold(a[k]) != fold(b[k])) return false;
        return true;
    }

    // Numbers the distinct words of both texts, so that word equality is one comparison in
    // the quadratic searches over word pairs: ids in the order of first use, the words of A
    // first.
    // An open-addressed table from a word's key to the first id with that key. A word of up
    // to eight characters is its own key (its folded characters, zero past its end), so that
    // an equal key is an equal word (words of nine to sixteen have a table like it, below); a
    // longer one is keyed by its hash and its length, with the top bit set (which no key of a
    // short word has along with a zero seventh character), and the ids of different words
    // with that key are chained.
    struct tslot {
        quint64 key0 = 0, key1 = 0;
        int id = -1;
    };
    std::vector<tslot> idOfHash_;
    size_t idMask_ = 0;  // the table's size less one
    int idShift_ = 0;    // 64 less the bits of the table's size
    size_t idsUsed_ = 0;
    size_t lastIdSlots_ = 0;  // the size the table grew to in the last comparison
    struct tidword {
        int side = 0;
        int index = 0;
        int next = -1;  // another id whose words have the same key
    };
    std::vector<tidword> ids_;

    // Every bit of the key reaches the top bits, from which the slot is taken.
    static KODEX_INLINE quint64 mixKey(quint64 key0, quint64 key1) {
        return key0 * 0x9E3779B97F4A7C15ull ^ key1 * 0xC2B2AE3D27D4EB4Full;
    }

    // The table holds one slot per distinct key and grows with them (texts repeat their
    // words, so it stays small and in cache); a slot's id does not depend on where it lies.
    // shift: 64 less the bits of the table's size.
    static KODEX_INLINE size_t slotOf(quint64 hash, int shift) { return size_t(hash >> shift); }

    // Doubles a table of ids, its slots put in place again by their keys' hashes (hashOf).
    template <class Slot, class Hash>
    static void doubleIds(std::vector<Slot>& table, size_t& mask, int& shift, Hash hashOf) {
        std::vector<Slot> old;
        old.swap(table);
        table.assign(old.size() * 2, Slot{});
        mask = table.size() - 1;
        --shift;
        for (const Slot& slot : old) {
            if (slot.id < 0) continue;
            size_t at = slotOf(hashOf(slot), shift);
            while (table[at].id >= 0) at = (at + 1) & mask;
            table[at] = slot;
        }
    }

    void growIds() {
        doubleIds(idOfHash_, idMask_, idShift_,
                  [](const tslot& slot) { return mixKey(slot.key0, slot.key1); });
        lastIdSlots_ = idOfHash_.size();
    }

    std::vector<int> idsOf_[2];  // the ids of each text's words, in order

    // Before the words of A are numbered.
    void numberWords() {
        // As large as the last comparison's grew, so that it need not grow again, unless
        // these texts are much smaller.
        int bits = 8;
        while (bits < 30 && (size_t(1) << bits) < lastIdSlots_ &&
               (qint64(1) << bits) < (qint64(n[0]) + n[1]) / 4)
            ++bits;
        idOfHash_.assign(size_t(1) << bits, tslot{});
        idMask_ = idOfHash_.size() - 1;
        idShift_ = 64 - bits;
        idsUsed_ = 0;
        idOf16_.assign(64, tslot16{});
        idMask16_ = 63;
        idShift16_ = 58;
        ids16Used_ = 0;
        ids_.clear();
    }

    // The slot of a key: its own, or the empty one where it goes.
    KODEX_INLINE size_t slotOfKey(quint64 key0, quint64 key1) const {
        const size_t mask = idMask_;
        size_t at = slotOf(mixKey(key0, key1), idShift_);
        for (;;) {
            const tslot& slot = idOfHash_[at];
            if ((((slot.key0 ^ key0) | (slot.key1 ^ key1)) == 0) | (slot.id < 0)) return at;
            at = (at + 1) & mask;
        }
    }

    int newId(size_t at, quint64 key0, quint64 key1, int side, int index) {
        const int id = int(ids_.size());
        idOfHash_[at] = {key0, key1, id};
        ids_.push_back({side, index, -1});
        if (2 * ++idsUsed_ > idOfHash_.size()) growIds();
        return id;
    }

    // Words of nine to sixteen characters have a table of their own, keyed by their folded
    // characters.
    struct tslot16 {
        quint64 key[4] = {};
        int id = -1;
    };
    std::vector<tslot16> idOf16_;
    size_t idMask16_ = 0;
    int idShift16_ = 0;
    size_t ids16Used_ = 0;

    static KODEX_INLINE quint64 mixKey16(const quint64* key) {
        return mixKey(key[0], key[1]) ^
               (key[2] * 0xFF51AFD7ED558CCDull ^ key[3] * 0xC4CEB9FE1A85EC53ull);
    }

    KODEX_INLINE size_t slotOfKey16(const quint64* key, quint64 hash) const {
        const size_t mask = idMask16_;
        size_t at = slotOf(hash, idShift16_);
        for (;;) {
            const tslot16& slot = idOf16_[at];
            const quint64 differ = (slot.key[0] ^ key[0]) | (slot.key[1] ^ key[1]) |
                                   (slot.key[2] ^ key[2]) | (slot.key[3] ^ key[3]);
            if ((differ == 0) | (slot.id < 0)) return at;
            at = (at + 1) & mask;
        }
    }

    int newId16(size_t at, const quint64* key, int side, int index) {
        const int id = int(ids_.size());
        tslot16& slot = idOf16_[at];
        std::copy(key, key + 4, slot.key);
        slot.id = id;
        ids_.push_back({side, index, -1});
        if (2 * ++ids16Used_ > idOf16_.size())
            doubleIds(idOf16_, idMask16_, idShift16_,
                      [](const tslot16& o) { return mixKey16(o.key); });
        return id;
    }

    // The id of word index of side, at pos, len characters long (more than sixteen), as the
    // words are found in text order.
    int numberLongWord(int side, int index, int pos, int len) {
        const char16_t* s = t[side] + pos;
        const int end = n[side];
        quint64 h = mixPiece(foldedPiece(s, 8, pos + 8 <= end));
        for (int k = 8; k < len; k += 8)
            h = h * 0xFF51AFD7ED558CCDull ^
                mixPiece(foldedPiece(s + k, std::min(len - k, 8), pos + k + 8 <= end));
        const quint64 key1 = quint64(len) | (1ull << 63);
        const size_t at = slotOfKey(h, key1);
        int id = idOfHash_[at].id;
        if (id < 0) return newId(at, h, key1, side, index);
        const tword w{pos, len, 0};
        for (;;) {
            const tidword& r = ids_[size_t(id)];
            if (foldedEqual(r.side, words_[r.side][size_t(r.index)], side, w)) return id;
            if (r.next < 0) {
                const int added = int(ids_.size());
                ids_[size_t(id)].next = added;
                ids_.push_back({side, index, -1});
                return added;
            }
            id = r.next;
        }
    }

    static bool wordEqual(const tword& x, const tword& y) { return x.id == y.id; }

    // ---- measures -------------------------------------------------------------------------

    static double lengthScore(int la, int lb) {
        if (la == lb) return 100;
        return 100 - double(std::abs(la - lb)) / double(std::max(la, lb)) * 100;
    }

    // The characters of words [from, to) of a word list of side, by the running sums.
    int charsIn(int side, const twords& w, int from, int to) const {
        const int* sums = wordChars_[side].data() + (w.w.data() - words_[side].data());
        return sums[to] - sums[from];
    }

    // The heaviest run of words of pairwise equal length within [a0, a1) x [b0, b1). A start
    // whose predecessors also have equal lengths lies inside a heavier run found before it,
    // so it is passed over; that leaves the answer as it is and the search quadratic.
    static constexpr int kMaskLengths = 64;
    quint64 byLength_[kMaskLengths] = {};

    // masked: byLength_ holds the positions of all of wordsB's words (at most kMaskLengths of
    // them, each shorter than kMaskLengths), made once for every range of the same lists.
    trun lengthRun(const twords& wordsA, const twords& wordsB, int a0, int a1, int b0, int b1,
                   bool masked) {
        trun best;
        if (a0 >= a1 || b0 >= b1) return best;
        const std::span<const tword> A = wordsA.w;
        const std::span<const tword> B = wordsB.w;
        const int ca = charsIn(0, wordsA, a0, a1);
        const int cb = charsIn(1, wordsB, b0, b1);
        const bool early = ca > 20 && cb > 20;
        const int half = (std::min(ca, cb) + 1) / 2;
        // Where the lists lie among the words of their texts.
        const int baseA = int(wordsA.w.data() - words_[0].data());
        const int baseB = int(wordsB.w.data() - words_[1].data());
        const int* const sumsA = wordChars_[0].data() + baseA;
        // Candidate starts visited in the same order as the scan below, skipped cells aside.
        // B's words are all shorter than kMaskLengths here, so their lengths compare as bytes.
        auto visit = [&](int x, int y, trun& found) {
            const int k = equalLengthsFrom(baseA + x, baseB + y, std::min(a1 - x, b1 - y));
            const int weight = sumsA[x + k] - sumsA[x];
            work += k;
            if (weight > found.weight) {
                found = {x, y, k, weight};
                if (early && weight > half) return true;
            }
            return false;
        };
        if (b1 - b0 <= 64) {
            // The positions of B's words by length as bit masks: the starts of a row are the
            // positions whose length matches and whose predecessors' lengths do not.
            bool small = masked;
            for (int y = b0; y < b1 && !masked && small; ++y)
                small = B[size_t(y)].len < kMaskLengths;
            if (small) {
                if (!masked)
                    for (int y = b0; y < b1; ++y)
                        byLength_[B[size_t(y)].len] |= quint64(1) << (y - b0);
                // The masks of the whole list, cut to the range, when they are made for it.
                const int shift = masked ? b0 : 0;
                const quint64 range = b1 - b0 == 64 ? ~quint64(0) : (quint64(1) << (b1 - b0)) - 1;
                auto mask = [&](int len) {
                    return len < kMaskLengths ? (byLength_[len] >> shift) & range : 0;
                };
                // A's lengths from the bytes: a length of 64 or more has no mask, whether it is
                // exact or stands for every longer one.
                const unsigned char* const lengthsA = lengthBytes(0) + baseA;
                bool stop = false;
                quint64 before = 0;  // the mask of the row before
                for (int x = a0; x < a1 && !stop; ++x) {
                    if (!spend(b1 - b0)) break;
                    const quint64 row = mask(lengthsA[x]);
                    quint64 starts = row & ~(before << 1);
                    before = row;
                    while (starts != 0) {
                        const int y = b0 + std::countr_zero(starts);
                        starts &= starts - 1;
                        if (visit(x, y, best)) {
                            stop = true;
                            break;
                        }
                    }
                }
                if (!masked)
                    for (int y = b0; y < b1; ++y) byLength_[B[size_t(y)].len] = 0;
                return best;
            }
        }
        if (!longWord_[0] && !longWord_[1]) {
            // Every length is a byte: a row's starts are found sixteen cells at a time, the
            // cells whose lengths match less those whose predecessors' lengths match too.
            const unsigned char* const bytesA = lengthBytes(0) + baseA;
            const unsigned char* const bytesB = lengthBytes(1) + baseB;
            for (int x = a0; x < a1; ++x) {
                if (!spend(b1 - b0)) return best;
                const __m128i here = _mm_set1_epi8(char(bytesA[x]));
                const __m128i before = _mm_set1_epi8(char(x > a0 ? bytesA[x - 1] : 0));
                for (int y = b0; y < b1; y += 16) {
                    const auto at = [&](int from) {
                        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytesB + from));
                    };
                    unsigned starts = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(at(y), here)));
                    if (x > a0) {
                        unsigned inside =
                            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(at(y - 1), before)));
                        if (y == b0) inside &= ~1u;
                        starts &= ~inside;
                    }
                    if (b1 - y < 16) starts &= (1u << (b1 - y)) - 1;
                    while (starts != 0) {
                        const int cell = y + std::countr_zero(starts);
                        starts &= starts - 1;
                        if (visit(x, cell, best)) return best;
                    }
                }
            }
            return best;
        }
        for (int x = a0; x < a1; ++x) {
            if (!spend(b1 - b0)) return best;
            for (int y = b0; y < b1; ++y) {
                if (A[size_t(x)].len != B[size_t(y)].len) continue;
                if (x > a0 && y > b0 && A[size_t(x - 1)].len == B[size_t(y - 1)].len) continue;
                int k = 0;
                int weight = 0;
                while (x + k < a1 && y + k < b1 && A[size_t(x + k)].len == B[size_t(y + k)].len) {
                    weight += A[size_t(x + k)].len;
                    ++k;
                }
                work += k;
                if (weight > best.weight) {
                    best = {x, y, k, weight};
                    if (early && weight > half) return best;
                }
            }
        }
        return best;
    }

    struct trange {
        int a0, a1, b0, b1;
    };

    tscore wordScore(int ua, int ub) { return wordScore(wa, wb, ua, ub); }

    // Word scores already computed, by the units' places in the texts: the search for a
    // start, the walk along its diagonal and the splitting ask for the same pairs again. A
    // score is taken from here only when computing it again could not run out of the work
    // budget, and the work it took is counted again, so that the budget runs out exactly
    // where it would without the memory.
    // The slot of a pair of stretches (their starts and lengths) in a table of a power of two
    // slots, from the top bits of a multiplicative hash.
    static size_t slotOfPair(int startA, int startB, int lenA, int lenB, size_t slots) {
        const quint64 h = quint64(quint32(startA)) * 0x9E3779B97F4A7C15ull ^
                          quint64(quint32(startB)) * 0xC2B2AE3D27D4EB4Full ^
                          quint64(quint32(lenA)) * 0x165667B19E3779F9ull ^ quint64(quint32(lenB));
        return size_t(h >> (64 - std::countr_zero(slots)));
    }

    struct tmemo {
        quint32 comparison = 0;  // the comparison that filled the slot
        int startA = -1, lenA = 0, startB = -1, lenB = 0;
        qint64 work = 0;
        tscore result;
    };
    static constexpr size_t kMemoSlots = 4096;
    std::vector<tmemo> memo_ = std::vector<tmemo>(kMemoSlots);

    quint32 memoComparison_ = 0;

    // Slots of earlier comparisons count as empty; they are wiped only when the count wraps.
    void clearMemo() {
        starts_.clear();
        if (++memoComparison_ == 0) {
            for (tmemo& m : memo_) m.comparison = 0;
            for (tpairnote& n : pairNotes_) n.comparison = 0;
            for (tequalmemo& m : equalMemo_) m.comparison = 0;
            memoComparison_ = 1;
        }
    }

    tscore wordScore(const twords& wordsA, const twords& wordsB, int ua, int ub) {
        const tunit ka = p.u[0][size_t(ua)];
        const tunit kb = p.u[1][size_t(ub)];
        const size_t slot = slotOfPair(ka.start, kb.start, ka.len, kb.len, kMemoSlots);
        tmemo& m = memo_[slot];
        if (!exhausted && m.comparison == memoComparison_ && m.startA == ka.start &&
            m.lenA == ka.len && m.startB == kb.start && m.lenB == kb.len &&
            work + m.work <= kWorkBudget) {
            work += m.work;
            return m.result;
        }
        const qint64 before = work;
        const tscore result = computeWordScore(wordsA, wordsB, ua, ub);
        if (!exhausted)
            m = {memoComparison_, ka.start, ka.len, kb.start, kb.len, work - before, result};
        return result;
    }

    tscore computeWordScore(const twords& wordsA, const twords& wordsB, int ua, int ub) {
        tscore result;
        const int na = int(wordsA.w.size());
        const int nb = int(wordsB.w.size());
        if (na == 0 || nb == 0) {
            result.score = (na == 0 && nb == 0) ? 10 : 1;
            return result;
        }
        // Every kept run comes from one examination of a pending range, so there are at most
        // five.
        trun kept[5];
        int keptCount = 0;
        trange pending[5];
        int head = 0, tail = 0;
        pending[tail++] = {0, na, 0, nb};
        int budget = std::min(na, nb);
        // A short B list's masks serve every range searched.
        const unsigned char* const bytesB = exactLengths(1, wordsB);
        bool masked = nb <= kMaskLengths && bytesB != nullptr;
        if (masked && longestWord_[1] >= kMaskLengths) {
            unsigned char longest = 0;
            for (int y = 0; y < nb; ++y) longest = std::max(longest, bytesB[y]);
            masked = longest < kMaskLengths;
        }
        if (masked)
            for (int y = 0; y < nb; ++y) byLength_[bytesB[y]] |= quint64(1) << y;
        while (head < tail && !exhausted) {
            const trange r = pending[head++];
            const trun run = lengthRun(wordsA, wordsB, r.a0, r.a1, r.b0, r.b1, masked);
            if (run.n == 0 || run.n <= budget / 4) break;
            kept[keptCount++] = run;
            budget -= run.n;
            if (budget <= 0) break;
            // The queue holds at most five ranges over the whole examination.
            const trange before{r.a0, run.x, r.b0, run.y};
            const trange after{run.x + run.n, r.a1, run.y + run.n, r.b1};
            for (const trange& part : {before, after}) {
                const int size = std::min(part.a1 - part.a0, part.b1 - part.b0);
                if (size > budget / 4 && size > 0 && tail < 5) pending[tail++] = part;
            }
        }
        if (masked)
            for (int y = 0; y < nb; ++y) byLength_[bytesB[y]] = 0;
        if (keptCount == 0) return result;
        // The largest run decides, the first kept of equal ones.
        result.run = kept[0];
        for (int k = 1; k < keptCount; ++k)
            if (kept[k].n > result.run.n) result.run = kept[k];
        if (result.run.n == std::min(na, nb)) {
            const int la = p.u[0][size_t(ua)].len;
            const int lb = p.u[1][size_t(ub)].len;
            result.score = na == nb ? 100 : (100 + 100.0 * std::min(la, lb) / std::max(la, lb)) / 2;
        } else {
            double r = 0;
            for (int k = 0; k < keptCount; ++k) r += kept[k].weight;
            result.score =
                (100 * r / std::max(wordsA.chars, 1) + 100 * r / std::max(wordsB.chars, 1)) / 2;
            result.score = std::max(result.score, 1.0);
        }
        return result;
    }

    // Whether v reaches the threshold c. While a round of refinement is watched, every such
    // test also narrows the thresholds for which it comes out the same: above sameAbove_ and
    // up to sameUpTo_.
    bool watching_ = false;
    int sameAbove_ = 0;
    int sameUpTo_ = 0;

    bool reaches(int v, int c) {
        const bool yes = v >= c;
        if (watching_) {
            // Without a branch on the outcome: the caller's own test of it is the one to
            // predict.
            const int upTo = std::min(sameUpTo_, v), above = std::max(sameAbove_, v);
            sameUpTo_ = yes ? upTo : sameUpTo_;
            sameAbove_ = yes ? sameAbove_ : above;
        }
        return yes;
    }

    // The characters a run of n words from x in A covers, from its first word's start to its
    // last word's end.
    int coverA(int x, int n) const {
        const tword& f = wa.w[size_t(x)];
        const tword& l = wa.w[size_t(x + n - 1)];
        return l.start + l.len - f.start;
    }

    // The first start (A outer, B inner) whose run of equal words covers at least minCover
    // characters; n 0 when there is none. A start preceded by an equal pair lies inside a
    // longer run tried before it. The scan runs over the word ids alone (idsOf_), a row's
    // cells four at a time where the processor allows.
    //
    // The refinement asks for the same pairs of word lists again with smaller minimums, so
    // the starts a search visited are kept with their covers, by the lists' places in the
    // texts: a later search that ends among them is answered from them, with the same tests
    // of the minimum and the same work, as long as the budget holds that work.
    struct tstart {
        int x, y, k, cover;
    };
    struct tequalmemo {
        quint32 comparison = 0;  // the comparison that filled the slot
        int fromA = -1, countA = 0, fromB = -1, countB = 0;
        int first = 0, count = 0;  // the starts visited, in starts_
        bool complete = false;     // every start was visited (none reached the minimum)
    };
    static constexpr size_t kEqualMemoSlots = 4096;
    static constexpr int kKeptStarts = 256;          // a longer search is not kept
    static constexpr size_t kStartsKept = 1u << 20;  // nor any past this many in a comparison
    std::vector<tequalmemo> equalMemo_ = std::vector<tequalmemo>(kEqualMemoSlots);
    std::vector<tstart> starts_;

    trun firstEqualRun(int minCover) {
        const int na = int(wa.w.size());
        const int nb = int(wb.w.size());
        const int fromA = int(wa.w.data() - words_[0].data());
        const int fromB = int(wb.w.data() - words_[1].data());
        const size_t slot = slotOfPair(fromA, fromB, na, nb, kEqualMemoSlots);
        tequalmemo& m = equalMemo_[slot];
        if (!exhausted && m.comparison == memoComparison_ && m.fromA == fromA && m.countA == na &&
            m.fromB == fromB && m.countB == nb) {
            // The steps the search would take: a row's cells at every row begun, each start's
            // run.
            qint64 runs = 0;
            int maxBelow = std::numeric_limits<int>::min();
            const tstart* const kept = starts_.data() + m.first;
            for (int i = 0; i < m.count; ++i) {
                const tstart& st = kept[i];
                runs += st.k;
                if (st.cover >= minCover) {
                    const qint64 steps = qint64(st.x + 1) * nb + runs;
                    if (work + steps + skipped_ > kWorkBudget) break;
                    work += steps;
                    if (watching_ && maxBelow != std::numeric_limits<int>::min())
                        sameAbove_ = std::max(sameAbove_, maxBelow);
                    reaches(st.cover, minCover);
                    return {st.x, st.y, st.k, 0};
                }
                maxBelow = std::max(maxBelow, st.cover);
            }
            if (m.complete) {
                const qint64 steps = qint64(na) * nb + runs;
                if (work + steps + skipped_ <= kWorkBudget) {
                    work += steps;
                    if (watching_ && maxBelow != std::numeric_limits<int>::min())
                        sameAbove_ = std::max(sameAbove_, maxBelow);
                    return {};
                }
            }
        }
        const size_t first = starts_.size();
        const bool keep = first < kStartsKept && !exhausted;
        const trun found = scanEqualRun(minCover, keep);
        const int count = int(starts_.size() - first);
        if (keep && !exhausted && count <= kKeptStarts) {
            m = {memoComparison_, fromA, na, fromB, nb, int(first), count, found.n == 0};
        } else {
            starts_.resize(first);
        }
        return found;
    }

    trun scanEqualRun(int minCover, bool keep) {
        const int na = int(wa.w.size());
        const int nb = int(wb.w.size());
        const int* const A = idsOf_[0].data() + (wa.w.data() - words_[0].data());
        const int* const B = idsOf_[1].data() + (wb.w.data() - words_[1].data());
        // The run from a start, kept if asked for; true when it covers the minimum.
        trun found;
        auto visit = [&](int x, int y) KODEX_INLINE {
            const int k = equalRunFrom(A + x, B + y, std::min(na - x, nb - y));
            work += k;
            const int cover = coverA(x, k);
            if (keep) starts_.push_back({x, y, k, cover});
            found = {x, y, k, 0};
            return reaches(cover, minCover);
        };
        if (nb <= 64) {
            // A row's places that hold its id as bits, the starts among them those whose
            // place before does not hold the id of the row before: the same starts in the same
            // order, without a branch per place.
            quint64 before = 0;
            for (int x = 0; x < na; ++x) {
                if (!spend(nb)) return {};
                const quint64 here = placesOf(B, nb, A[x]);
                quint64 starts = here & ~(before << 1);
                before = here;
                while (starts != 0) {
                    const int y = std::countr_zero(starts);
                    starts &= starts - 1;
                    if (visit(x, y)) return found;
                }
            }
            return {};
        }
        for (int x = 0; x < na; ++x) {
            if (!spend(nb)) return {};
            const int id = A[x];
            for (int y = nextId(B, 0, nb, id); y < nb; y = nextId(B, y + 1, nb, id)) {
                if (x > 0 && y > 0 && A[x - 1] == B[y - 1]) continue;
                if (visit(x, y)) return found;
            }
        }
        return {};
    }

    // The length of the run of equal ids at the start of A and B, at most n, whose first ids
    // are known to be equal: four at a time where the processor allows.
    static int equalRunFrom(const int* A, const int* B, int n) {
        int k = 1;
#if defined(__SSE2__)
        for (; k + 4 <= n; k += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(A + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + k));
            const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b)));
            if (same != 0xF) return k + std::countr_one(unsigned(same));
        }
#endif
        while (k < n && A[k] == B[k]) ++k;
        return k;
    }

    // The positions below n (at most 64) that hold id, as bits.
    static quint64 placesOf(const int* B, int n, int id) {
        quint64 bits = 0;
        int y = 0;
#if defined(__SSE2__)
        if (n >= 4) {
            const __m128i want = _mm_set1_epi32(id);
            auto four = [&](int at) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + at));
                return quint64(
                           unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, want)))))
                       << at;
            };
            for (; y + 4 <= n; y += 4) bits |= four(y);
            // The last places four at a time too, again where they overlap.
            if (y < n) bits |= four(n - 4);
            return bits;
        }
#endif
        for (; y < n; ++y) bits |= quint64(B[y] == id) << y;
        return bits;
    }

    // The first position from y on, below n, that holds id; n when there is none.
    static int nextId(const int* B, int y, int n, int id) {
#if defined(__SSE2__)
        const __m128i want = _mm_set1_epi32(id);
        // Eight at a time while there are eight, with one test for both halves.
        for (; y + 8 <= n; y += 8) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + y));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + y + 4));
            const __m128i both =
                _mm_packs_epi32(_mm_cmpeq_epi32(lo, want), _mm_cmpeq_epi32(hi, want));
            const int hit = _mm_movemask_epi8(both);
            if (hit != 0) return y + std::countr_zero(unsigned(hit)) / 2;
        }
        for (; y + 4 <= n; y += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + y));
            const int hit = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, want)));
            if (hit != 0) return y + std::countr_zero(unsigned(hit));
        }
#endif
        for (; y < n; ++y)
            if (B[y] == id) return y;
        return n;
    }

    bool unitTextsEqual(int ua, int ub) const {
        const tunit a = p.u[0][size_t(ua)];
        const tunit b = p.u[1][size_t(ub)];
        if (a.len != b.len) return false;
        for (int k = 0; k < a.len; ++k)
            if (fold(t[0][a.start + k]) != fold(t[1][b.start + k])) return false;
        return true;
    }

    // Word agreement of the pair whose word lists are in wa and wb.
    int agreement(int ua, int ub, int c) {
        const int la = p.u[0][size_t(ua)].len;
        const int lb = p.u[1][size_t(ub)].len;
        if (!reaches(la, c) || !reaches(lb, c)) return kOpen;
        if (firstEqualRun(std::max(c, 1)).n == 0) return kOpen;
        const int na = int(wa.w.size());
        const int nb = int(wb.w.size());
        int i = 0;
        while (i < na && i < nb && wordEqual(wa.w[size_t(i)], wb.w[size_t(i)])) ++i;
        int kind = kOpen;
        if (i == na && i == nb)
            kind = kEqual;
        else if (i == std::min(na, nb))
            kind = kPrefix;
        // Words past the table were not compared: only the same text is equal then.
        if ((wa.truncated || wb.truncated) && kind != kOpen)
            kind = unitTextsEqual(ua, ub) ? kEqual : kOpen;
        return kind;
    }

    void wordsOf(int ua, int ub) {
        buildWords(0, ua, wa);
        buildWords(1, ub, wb);
    }

    // ---- anchors in a gap -----------------------------------------------------------------

    std::vector<int> reachingB_;
    std::vector<int> fitFrom_, fitTo_;  // per A unit of the gap: the B lengths that fit it
    struct tfit {
        int from = 0, to = 0;
        quint32 stamp = 0;
    };
    std::vector<tfit> fitOfLength_;  // the same by A length, for the current search
    quint32 fitStamp_ = 0;
    static constexpr int kHalvedFrom = 128;  // B units from which they are found first

    // The first longest diagonal run of pairs whose length scores stay at or above s, among
    // the start pairs in [a0, a1) x [b0, b1) whose units both reach l.
    bool diagonalStart(int a0, int a1, int b0, int b1, const tthresholds& th, int& sa, int& sb) {
        const std::vector<tunit>& A = p.u[0];
        const std::vector<tunit>& B = p.u[1];
        // The length score of a pair falls as the lengths move apart, either way (each step
        // of its computation keeps the order of its operands), so the B lengths that fit an
        // A unit are one interval around its own length, found by halving with the same
        // computation. In a narrow gap the halving costs more than it saves.
        auto fitsLengths = [&](int la, int lb) { return lengthScore(la, lb) >= th.s; };
        const bool halved = b1 - b0 >= kHalvedFrom;
        int longestB = 0;
        for (int b = b0; b < b1 && halved; ++b) longestB = std::max(longestB, B[size_t(b)].len);
        fitFrom_.resize(size_t(a1 - a0));
        fitTo_.resize(size_t(a1 - a0));
        // Units of the same length fit the same lengths: each length is halved once.
        int longestA = 0;
        for (int a = a0; a < a1 && halved; ++a) longestA = std::max(longestA, A[size_t(a)].len);
        if (halved) {
            if (fitOfLength_.size() < size_t(longestA) + 1)
                fitOfLength_.resize(size_t(longestA) + 1);
            if (++fitStamp_ == 0) {
                for (tfit& f : fitOfLength_) f.stamp = 0;
                fitStamp_ = 1;
            }
        }
        for (int a = a0; a < a1 && halved; ++a) {
            const int la = A[size_t(a)].len;
            tfit& known = fitOfLength_[size_t(la)];
            if (known.stamp == fitStamp_) {
                fitFrom_[size_t(a - a0)] = known.from;
                fitTo_[size_t(a - a0)] = known.to;
                continue;
            }
            int lo = 0, hi = la;  // the first fitting length is in [lo, hi]
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (fitsLengths(la, mid))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            fitFrom_[size_t(a - a0)] = lo;
            lo = la;
            hi = std::max(la, longestB);  // the last fitting length is in [lo, hi]
            while (lo < hi) {
                const int mid = hi - (hi - lo) / 2;
                if (fitsLengths(la, mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            fitTo_[size_t(a - a0)] = lo;
            known = {fitFrom_[size_t(a - a0)], lo, fitStamp_};
        }
        const int* const from = fitFrom_.data() - a0;
        const int* const to = fitTo_.data() - a0;
        // One unsigned comparison tests both ends.
        auto fitsHalved = [&](int a, int b) {
            return unsigned(B[size_t(b)].len - from[a]) <= unsigned(to[a] - from[a]);
        };
        auto fitsComputed = [&](int a, int b) {
            return fitsLengths(A[size_t(a)].len, B[size_t(b)].len);
        };
        if (!halved) return diagonalSearch(a0, a1, b0, b1, th, sa, sb, fitsComputed);
        // The B units that reach l by length, each length's units in B order: a row then
        // visits only the units whose length fits (a narrow interval, since the diagonal
        // search asks for a length score close to 100), in B order as the full row would.
        std::vector<std::pair<int, int>>& byLength = reachingByLength_;
        byLength.clear();
        for (int b = b0; b < b1; ++b)
            if (B[size_t(b)].len >= th.l) byLength.push_back({B[size_t(b)].len, b});
        std::sort(byLength.begin(), byLength.end());
        auto row = [&](int a, auto&& visit) {
            const auto lo = std::lower_bound(byLength.begin(), byLength.end(),
                                             std::pair<int, int>{from[a], b0});
            const auto hi = std::upper_bound(lo, byLength.end(), std::pair<int, int>{to[a], b1});
            if (lo == hi) return;
            if (lo->first == (hi - 1)->first) {
                for (auto it = lo; it != hi; ++it)
                    if (!visit(it->second)) return;
                return;
            }
            std::vector<int>& fitting = fittingB_;
            fitting.clear();
            for (auto it = lo; it != hi; ++it) fitting.push_back(it->second);
            std::sort(fitting.begin(), fitting.end());
            for (const int b : fitting)
                if (!visit(b)) return;
        };
        return diagonalSearch(a0, a1, b0, b1, th, sa, sb, fitsHalved, row);
    }
    std::vector<std::pair<int, int>> reachingByLength_;  // (length, unit)
    std::vector<int> fittingB_;

    // The search of diagonalStart, with its test of a pair's length score.
    // Without rowOf every B unit that reaches l is visited for every A unit; rowOf(a, visit)
    // calls visit for the fitting ones alone, in B order, until it returns false.
    struct tfullrow {};
    template <class F, class R = tfullrow>
    bool diagonalSearch(int a0, int a1, int b0, int b1, const tthresholds& th, int& sa, int& sb,
                        F fits, R rowOf = {}) {
        const std::vector<tunit>& A = p.u[0];
        const std::vector<tunit>& B = p.u[1];
        auto isStart = [&](int a, int b) {
            return A[size_t(a)].len >= th.l && B[size_t(b)].len >= th.l;
        };
        // Only B units that reach l can start a run: the row walks those alone. Its stop
        // (the best run at least as long as what is left of B) holds for every later unit
        // once it holds for one, so it is met at the same place.
        constexpr bool fullRows = std::is_same_v<R, tfullrow>;
        std::vector<int>& reaching = reachingB_;
        reaching.clear();
        if constexpr (fullRows) {
            for (int b = b0; b < b1; ++b)
                if (B[size_t(b)].len >= th.l) reaching.push_back(b);
        }
        int best = 0;
        for (int a = a0; a < a1; ++a) {
            if (best >= a1 - a) break;
            if (A[size_t(a)].len < th.l) continue;
            if (!spend(b1 - b0)) break;
            // False where the row stops.
            auto visit = [&](int b) KODEX_INLINE {
                if (best >= b1 - b) return false;
                if (!fits(a, b)) return true;
                // Inside the run of the start before it on the diagonal, which is longer.
                if (a > a0 && b > b0 && isStart(a - 1, b - 1) && fits(a - 1, b - 1)) return true;
                int k = 1;
                while (a + k < a1 && b + k < b1 && fits(a + k, b + k)) ++k;
                work += k;
                if (k > best) {
                    best = k;
                    sa = a;
                    sb = b;
                }
                return true;
            };
            if constexpr (fullRows) {
                for (const int b : reaching)
                    if (!visit(b)) break;
            } else {
                rowOf(a, visit);
            }
        }
        return best > 0;
    }

    // The hashes of the runs of q consecutive word lengths, q 2 to 4: a pair can keep a
    // common run of k words only when both word lists share a run of min(k, 4) lengths, which
    // rules out most unrelated pairs before their word score is computed. They are made once
    // for every word of a whole text (the run starting there), when first asked for; a word
    // list's runs are then a slice of them, in text order.
    std::vector<quint64> gramAt_[2][5];
    unsigned char gramsMade_[2] = {0, 0};  // bit q: the runs of q lengths are made

    // The hashes of the runs of q lengths from every word of a side on that has q words from
    // it, made when first asked for: only where a word is too long for runs to be compared as
    // their lengths.
    const std::vector<quint64>& gramsOf(int side, int q) {
        std::vector<quint64>& at = gramAt_[side][q];
        if ((gramsMade_[side] & (1u << q)) != 0) return at;
        const std::vector<tword>& all = words_[side];
        at.resize(all.size());
        for (size_t i = 0; i + size_t(q) <= all.size(); ++i) {
            quint64 g = quint64(all[i].len);
            for (int r = 1; r < q; ++r) g = g * 1000003ull + quint64(all[i + size_t(r)].len);
            at[i] = g;
        }
        gramsMade_[side] |= (1u << q);
        return at;
    }

    std::span<const quint64> grams(int side, const twords& words, int q) {
        const std::vector<tword>& all = words_[side];
        const std::vector<quint64>& at = gramsOf(side, q);
        const int n = int(words.w.size());
        if (n < q) return {};
        return std::span<const quint64>(at.data() + (words.w.data() - all.data()),
                                        size_t(n - q + 1));
    }

    // The runs of one A unit in a set, kept while that unit is tried against many B units:
    // open addressing over the exact hashes, a slot taken when its stamp is the current one.
    std::vector<quint64> gramSet_;
    std::vector<quint32> gramStamp_;
    quint32 stamp_ = 0;
    const void* gramSetFor_ = nullptr;
    int gramSetQ_ = 0;

    std::array<quint64, 16> gramBloom_{};
    static unsigned bloomBit(quint64 g) { return unsigned((g * 0xD6E8FEB86659FD93ull) >> 54); }

    static size_t gramSlot(quint64 g, size_t mask) {
        return size_t((g * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    }

    // Calls f with the key of every run of four lengths of a word list of side, in order: the
    // run's hash, or where every word of both texts is shorter than 255 its four lengths as
    // one number, which tells runs apart exactly as their hashes do (see shareLengths) and
    // needs no table of hashes.
    template <class F>
    KODEX_INLINE void forRunsOfFour(int side, const twords& w, F f) {
        if (longWord_[0] || longWord_[1]) {
            for (const quint64 g : grams(side, w, 4)) f(g);
            return;
        }
        const int n = int(w.w.size()) - 3;
        const unsigned char* const bytes = lengthBytes(side) + (w.w.data() - words_[side].data());
        for (int i = 0; i < n; ++i) {
            quint32 v;
            std::memcpy(&v, bytes + i, 4);
            f(quint64(v));
        }
    }

    // Whether A's and B's lists share a run of q lengths. Where every word of both texts is
    // shorter than 255, a run's hash is one only that run of lengths has (its lengths are the
    // digits of a number in base 1000003, wrapped at 2^64 for four: no two runs of lengths
    // below 256 meet there), so the runs are compared as their lengths themselves, four bytes
    // each: every run of B against every run of A, four at a time.
    bool shareLengths(const twords& wa, const twords& wb, int q) {
        if (longWord_[0] || longWord_[1])
            return shareGram(&wa, grams(0, wa, q), grams(1, wb, q), q);
        const int ga = int(wa.w.size()) - q + 1, gb = int(wb.w.size()) - q + 1;
        if (ga <= 0 || gb <= 0) return false;
        const unsigned char* const a = lengthBytes(0) + (wa.w.data() - words_[0].data());
        const unsigned char* const b = lengthBytes(1) + (wb.w.data() - words_[1].data());
        const quint32 keep = q == 4 ? ~quint32(0) : (quint32(1) << (8 * q)) - 1;
        const __m128i keepAll = _mm_set1_epi32(int(keep));
        auto runAt = [&](const unsigned char* at) {
            quint32 v;
            std::memcpy(&v, at, 4);
            return v & keep;
        };
        // Lane k of the run vector t holds B's run from j0 + t + 4k on.
        for (int j0 = 0; j0 < gb; j0 += 16) {
            __m128i runs[4], valid[4];
            const __m128i left = _mm_set1_epi32(gb - j0);
            for (int t = 0; t < 4; ++t) {
                runs[t] = _mm_and_si128(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j0 + t)), keepAll);
                valid[t] = _mm_cmplt_epi32(_mm_setr_epi32(t, t + 4, t + 8, t + 12), left);
            }
            for (int i = 0; i < ga; ++i) {
                const __m128i x = _mm_set1_epi32(int(runAt(a + i)));
                const __m128i hit = _mm_or_si128(
                    _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi32(x, runs[0]), valid[0]),
                                 _mm_and_si128(_mm_cmpeq_epi32(x, runs[1]), valid[1])),
                    _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi32(x, runs[2]), valid[2]),
                                 _mm_and_si128(_mm_cmpeq_epi32(x, runs[3]), valid[3])));
                if (_mm_movemask_epi8(hit) != 0) return true;
            }
        }
        return false;
    }

    bool shareGram(const void* a, std::span<const quint64> x, std::span<const quint64> y, int q) {
        if (x.empty() || y.empty()) return false;
        size_t size = 64;
        while (size < 2 * x.size()) size *= 2;
        if (gramSetFor_ != a || gramSetQ_ != q || gramSet_.size() < size) {
            if (gramSet_.size() < size) {
                gramSet_.assign(size, 0);
                gramStamp_.assign(size, 0);
                stamp_ = 0;
            }
            if (++stamp_ == 0) {
                std::fill(gramStamp_.begin(), gramStamp_.end(), 0);
                stamp_ = 1;
            }
            const size_t mask = gramSet_.size() - 1;
            gramBloom_.fill(0);
            for (const quint64 g : x) {
                size_t at = gramSlot(g, mask);
                while (gramStamp_[at] == stamp_ && gramSet_[at] != g) at = (at + 1) & mask;
                gramSet_[at] = g;
                gramStamp_[at] = stamp_;
                const unsigned bit = bloomBit(g);
                gramBloom_[bit >> 6] |= quint64(1) << (bit & 63);
            }
            gramSetFor_ = a;
            gramSetQ_ = q;
        }
        // Most B lists share no run with A: a filter of A's runs, one bit each, rules them
        // out without a branch per run; the set decides for the others.
        quint64 maybe = 0;
        for (const quint64 g : y) {
            const unsigned bit = bloomBit(g);
            maybe |= gramBloom_[bit >> 6] >> (bit & 63);
        }
        if ((maybe & 1) == 0) return false;
        const size_t mask = gramSet_.size() - 1;
        for (const quint64 g : y) {
            for (size_t at = gramSlot(g, mask); gramStamp_[at] == stamp_; at = (at + 1) & mask)
                if (gramSet_[at] == g) return true;
        }
        return false;
    }

    // Word lists of the units of the gap being searched, made when first needed; the units do
    // not change while anchors are searched.
    struct tlengthcount {
        int len = 0, count = 0;
    };
    static constexpr int kHistogramLengths = 32;
    alignas(16) static constexpr std::array<short, kHistogramLengths> kLengthsAsShorts = [] {
        std::array<short, kHistogramLengths> lengths{};
        for (int k = 0; k < kHistogramLengths; ++k) lengths[size_t(k)] = short(k);
        return lengths;
    }();
    // What a pair's first tests read (the histogram, the words, the flags) shares one cache
    // line.
    struct alignas(64) tcached {
        // The number of words of each length, see lengthHistogram.
        alignas(16) mutable unsigned char histogram[kHistogramLengths];
        twords words;
        bool ready = false;
        mutable bool countsReady = false;
        mutable signed char histogramState = 0;    // 0 not made, 1 made, -1 not possible
        mutable std::vector<tlengthcount> counts;  // see lengthCounts

        // The word lengths in ascending order.
        mutable std::vector<int> lengths;
        mutable bool lengthsReady = false;
        const std::vector<int>& sortedLengths() const {
            if (!lengthsReady) {
                lengths.clear();
                for (const tword& w : words.w) lengths.push_back(w.len);
                std::sort(lengths.begin(), lengths.end());
                lengthsReady = true;
            }
            return lengths;
        }
    };
    std::vector<tcached> cache_[2];
    int cacheBase_[2] = {0, 0};

    void resetCache(int a0, int a1, int b0, int b1) {
        // The counted unit's slot is about to be reused, and so is the slot of the unit whose
        // runs are in the set.
        forgetCounts();
        gramSetFor_ = nullptr;
        cacheBase_[0] = a0;
        cacheBase_[1] = b0;
        for (int side = 0; side < 2; ++side) {
            const size_t n = size_t(side == 0 ? a1 - a0 : b1 - b0);
            if (cache_[side].size() < n) cache_[side].resize(n);
            for (size_t k = 0; k < n; ++k) cache_[side][k].ready = false;
        }
    }
    const tcached& cached(int side, int unit) {
        tcached& c = cache_[side][size_t(unit - cacheBase_[side])];
        if (!c.ready) {
            buildWords(side, unit, c.words);
            c.lengthsReady = false;
            c.countsReady = false;
            c.histogramState = 0;
            c.ready = true;
        }
        return c;
    }

    // The B units of the gap that reach l, split by their number of words: those of 12 words
    // or more by the runs of four word lengths they hold (a pair of two such units keeps a
    // run only when they share one), the others in a list of their own. Made once per gap.
    std::vector<int> postings_;  // the units by run, each run's units in ascending order
    // The units' runs as they are met: the run's slot and the unit.
    struct tslotted {
        int slot, unit;
    };
    std::vector<tslotted> posted_;
    // The runs' slots: the first postedMask_ + 1 of the table are used by the gap's postings,
    // a slot taken when its stamp is the current one, so that the table is not cleared for
    // every gap.
    struct tpostedrun {
        quint64 gram = 0;
        int begin = 0, end = 0;
        quint32 stamp = 0;
    };
    std::vector<tpostedrun> postedRuns_;
    std::vector<int> postedSlots_;  // the slots taken, in the order they were
    std::vector<int> longUnits_;    // the gap's units that are posted
    size_t postedMask_ = 0;
    quint32 postedStamp_ = 0;

    // The postings of a run, in unit order.
    std::span<const int> postingsOf(quint64 gram) const {
        const size_t mask = postedMask_;
        for (size_t at = gramSlot(gram, mask); postedRuns_[at].stamp == postedStamp_;
             at = (at + 1) & mask)
            if (postedRuns_[at].gram == gram)
                return std::span<const int>(postings_.data() + postedRuns_[at].begin,
                                            size_t(postedRuns_[at].end - postedRuns_[at].begin));
        return {};
    }
    std::vector<int> shortUnits_;
    std::vector<quint64> candidateBits_;
    // The gap's B word lists are made at its first search (for the work they count); its
    // postings only when a long A unit first asks for them, which in a text of short lines
    // may never happen.
    bool postingsReady_ = false;
    bool postingsMade_ = false;
    int postedFrom_ = 0;
    static constexpr int kPostedWords = 12;
    static constexpr int kPostedGap = 24;  // B units from which a gap's postings are made

    void buildPostings(int b0, int b1, int l) {
        postings_.clear();
        shortUnits_.clear();
        longUnits_.clear();
        size_t runs = 0;
        for (int b = b0; b < b1; ++b) {
            if (p.u[1][size_t(b)].len < l) continue;
            const tcached& cb = cache_[1][size_t(b - cacheBase_[1])];
            if (int(cb.words.w.size()) < kPostedWords) {
                shortUnits_.push_back(b);
                continue;
            }
            longUnits_.push_back(b);
            runs += cb.words.w.size() - 3;
        }
        // Each run's units in unit order, found by the run's hash: the places of the runs are
        // counted first, then the units put in the order they were met, which is unit order.
        // A unit holding a run more than once is posted once for it.
        size_t size = 64;
        while (size < 2 * runs) size *= 2;
        if (postedRuns_.size() < size) {
            postedRuns_.assign(size, tpostedrun{});
            postedStamp_ = 0;
        }
        if (++postedStamp_ == 0) {
            for (tpostedrun& r : postedRuns_) r.stamp = 0;
            postedStamp_ = 1;
        }
        const size_t mask = size - 1;
        postedMask_ = mask;
        postedSlots_.clear();
        // Each posting's slot is noted as its run is counted, for putting it in place.
        posted_.resize(runs);
        tslotted* next = posted_.data();
        for (const int b : longUnits_) {
            forRunsOfFour(1, cache_[1][size_t(b - cacheBase_[1])].words, [&](quint64 g) {
                const int at = runOf(g, mask);
                postedRuns_[size_t(at)].end++;
                *next++ = {at, b};
            });
        }
        int total = 0;
        for (const int at : postedSlots_) {
            tpostedrun& r = postedRuns_[size_t(at)];
            const int count = r.end;
            r.begin = r.end = total;
            total += count;
        }
        postings_.resize(size_t(total));
        // One bit for every unit of the gap from b0 on, all clear between searches.
        candidateBits_.assign(size_t((b1 - b0) >> 6) + 1, 0);
        for (const tslotted& e : posted_) {
            tpostedrun& r = postedRuns_[size_t(e.slot)];
            if (r.end > r.begin && postings_[size_t(r.end - 1)] == e.unit) continue;
            postings_[size_t(r.end++)] = e.unit;
        }
        postingsMade_ = true;
    }

    // The slot of a run, taken (empty, with its count in end) when it is not there yet.
    KODEX_INLINE int runOf(quint64 gram, size_t mask) {
        size_t at = gramSlot(gram, mask);
        while (postedRuns_[at].stamp == postedStamp_ && postedRuns_[at].gram != gram)
            at = (at + 1) & mask;
        tpostedrun& r = postedRuns_[at];
        if (r.stamp != postedStamp_) {
            r = {gram, 0, 0, postedStamp_};
            postedSlots_.push_back(int(at));
        }
        return int(at);
    }

    // What tryPair finds about a pair of units that no threshold changes (whether they share
    // a run of lengths, the bound's overlap of lengths), kept by the units' places in the
    // texts: later rounds try the same pairs again with other thresholds.
    struct tpairnote {
        quint32 comparison = 0;  // the comparison that filled the slot
        int startA = -1, lenA = 0, startB = -1, lenB = 0;
        signed char share = -1;  // -1 not known yet
        bool overlapKnown = false;
        int inBoth = 0;
        qint64 overlap = 0;
        // The work of splitting the pair when its split finds no common run and changes
        // nothing, which no threshold changes either; -1 when not known.
        qint64 idleSplit = -1;

        void setOverlap(qint64 u, int paired) {
            overlap = u;
            inBoth = paired;
            overlapKnown = true;
        }
    };
    static constexpr size_t kPairNotes = 4096;
    std::vector<tpairnote> pairNotes_ = std::vector<tpairnote>(kPairNotes);

    tpairnote& pairNote(int a, int b) {
        const tunit ka = p.u[0][size_t(a)];
        const tunit kb = p.u[1][size_t(b)];
        const size_t slot = slotOfPair(ka.start, kb.start, ka.len, kb.len, kPairNotes);
        tpairnote& n = pairNotes_[slot];
        if (n.comparison != memoComparison_ || n.startA != ka.start || n.lenA != ka.len ||
            n.startB != kb.start || n.lenB != kb.len)
            n = {memoComparison_, ka.start, ka.len, kb.start, kb.len};
        return n;
    }
    // The note of a pair of units if there is one.
    const tpairnote* findNote(tunit ka, tunit kb) const {
        const tpairnote& n = pairNotes_[slotOfPair(ka.start, kb.start, ka.len, kb.len, kPairNotes)];
        if (n.comparison != memoComparison_ || n.startA != ka.start || n.lenA != ka.len ||
            n.startB != kb.start || n.lenB != kb.len)
            return nullptr;
        return &n;
    }

    // Whether the pair may reach w and l, and if so its word score.
    // shared: the units are known to share a run of four lengths (a posted candidate).
    bool tryPair(int a, int b, const tcached& ca, const tthresholds& th, bool shared = false) {
        const tcached& cb = cached(1, b);
        const int na = int(ca.words.w.size());
        const int nb = int(cb.words.w.size());
        // Without a kept run the score is 0 (1 or 10 without words).
        const int needed = std::min(na, nb) / 4 + 1;
        const int q = std::min(needed, 4);
        // A posted pair is known to share a run of four lengths; its note is looked up only
        // when its overlap of lengths takes more than the histograms.
        tpairnote* note = nullptr;
        if (th.w > 10 && na > 0 && nb > 0 && needed >= 2 && !(shared && q == 4)) {
            note = &pairNote(a, b);
            if (note->share < 0) note->share = shareLengths(ca.words, cb.words, q);
            if (note->share == 0) return false;
        }
        spend(1);
        // The work the score could take: at most five searches for a run, each visiting every
        // cell once and walking every diagonal once. A pair is passed over only while the
        // budget holds that much besides all passed over so far, so that the comparison is
        // rarely made again.
        if (!exact_ && na > 0 && nb > 0) {
            const qint64 most = 10 * qint64(na) * qint64(nb);
            if (work + skipped_ + most <= kWorkBudget && !mayReach(a, b, ca, cb, th, note)) {
                skipped_ += most;
                return false;
            }
        }
        const tscore sc = wordScore(ca.words, cb.words, a, b);
        return sc.score >= th.w && sc.run.weight >= th.l;
    }

    // The lengths below kCountedLength of a B unit's words with their counts, in the order
    // they first occur (longer words pair with none of an A unit counted by length).
    std::span<const tlengthcount> lengthCounts(const tcached& cb) {
        if (!cb.countsReady) {
            // Counted first, then each length taken at its first word, whose count is then
            // cleared: every word writes its entry, and only a length not taken yet keeps it
            // (the words of a line come in no order a branch could follow).
            const std::span<const tword> words = cb.words.w;
            for (const tword& w : words)
                if (w.len < kCountedLength) ++countB_[w.len];
            cb.counts.resize(words.size());
            tlengthcount* const out = cb.counts.data();
            size_t made = 0;
            for (const tword& w : words) {
                const int len = std::min(w.len, kCountedLength - 1);
                const int count = w.len < kCountedLength ? countB_[len] : 0;
                out[made] = {len, count};
                made += count != 0;
                countB_[len] = w.len < kCountedLength ? 0 : countB_[len];
            }
            cb.counts.resize(made);
            cb.countsReady = true;
        }
        return cb.counts;
    }

    // The number of words of each length below kCountedLength of one A unit, kept while that
    // unit is tried against many B units; countedLong_ when it has a longer word.
    static constexpr int kCountedLength = 256;
    int lengthCount_[kCountedLength] = {};
    std::span<const tword> counted_;
    const tcached* countedFor_ = nullptr;
    bool countedLong_ = false;
    int countB_[kCountedLength] = {};

    // The lengths of a word list as bytes, when every word of its text is shorter than 255;
    // null otherwise.
    const unsigned char* exactLengths(int side, const twords& w) const {
        if (longWord_[side]) return nullptr;
        return lengthBytes(side) + (w.w.data() - words_[side].data());
    }

    void forgetCounts() {
        for (const tword& w : counted_)
            if (w.len < kCountedLength) lengthCount_[w.len] = 0;
        counted_ = {};
        countedFor_ = nullptr;
    }
    void countLengths(const tcached& ca) {
        if (countedFor_ == &ca) return;
        forgetCounts();
        countedFor_ = &ca;
        counted_ = ca.words.w;
        countedLong_ = false;
        for (const tword& w : counted_) {
            if (w.len < kCountedLength)
                ++lengthCount_[w.len];
            else
                countedLong_ = true;
        }
    }

    // Whether the word score of the pair could reach w with a deciding run of l characters,
    // by a bound that needs no search. The kept runs pair words of equal length, each word
    // at most once, so their weight R is at most U, the sum over each length of the length
    // times the smaller number of words of that length in the two units; the score, growing
    // with R, is then at most its value for U, unless the largest run spans the shorter unit,
    // which needs every length of the shorter unit in the longer one as often.
    // note: the pair's note, if looked up already.
    bool mayReach(int a, int b, const tcached& ca, const tcached& cb, const tthresholds& th,
                  tpairnote* note) {
        const int na = int(ca.words.w.size()), nb = int(cb.words.w.size());
        qint64 u = 0;
        int inBoth = 0;
        if (note != nullptr && note->overlapKnown) {
            u = note->overlap;
            inBoth = note->inBoth;
        } else if (quickOverlap(ca, cb, u, inBoth)) {
            if (note != nullptr) note->setOverlap(u, inBoth);
        } else {
            if (note == nullptr) note = &pairNote(a, b);
            if (!note->overlapKnown) {
                overlapOfLengths(ca, cb, u, inBoth);
                note->setOverlap(u, inBoth);
            }
            u = note->overlap;
            inBoth = note->inBoth;
        }
        if (u < th.l) return false;
        if (inBoth == std::min(na, nb)) {
            const int la = p.u[0][size_t(a)].len;
            const int lb = p.u[1][size_t(b)].len;
            const double spanning =
                na == nb ? 100 : (100 + 100.0 * std::min(la, lb) / std::max(la, lb)) / 2;
            if (spanning >= th.w) return true;
        }
        const double r = double(u);
        double score =
            (100 * r / std::max(ca.words.chars, 1) + 100 * r / std::max(cb.words.chars, 1)) / 2;
        score = std::max(score, 1.0);
        return score >= th.w;
    }

    // The number of words of each length of a unit, one byte each, when every word is
    // shorter than kHistogramLengths and no length occurs more than 255 times (null
    // otherwise): two units' overlap of lengths is then a few operations on sixteen lengths
    // at a time, without a branch per length.
    const unsigned char* lengthHistogram(int side, const tcached& c) {
        if (c.histogramState == 0) {
            unsigned char* const h = c.histogram;
            std::memset(h, 0, kHistogramLengths);
            const std::span<const tword> words = c.words.w;
            bool fits = true;
            const unsigned char* const bytes = exactLengths(side, c.words);
            if (bytes != nullptr && words.size() <= 255) {
                // No count can pass 255.
                fits = longestWord_[side] < kHistogramLengths;
                if (!fits) {
                    unsigned char longest = 0;
                    for (size_t k = 0; k < words.size(); ++k) longest = std::max(longest, bytes[k]);
                    fits = longest < kHistogramLengths;
                }
                if (fits)
                    for (size_t k = 0; k < words.size(); ++k) ++h[bytes[k]];
            } else {
                for (size_t k = 0; k < words.size() && fits; ++k)
                    fits = words[k].len < kHistogramLengths && ++h[words[k].len] != 0;
            }
            c.histogramState = fits ? 1 : -1;
        }
        return c.histogramState > 0 ? c.histogram : nullptr;
    }

    // U and the number of words it pairs from the units' histograms; false when either has
    // none.
    bool quickOverlap(const tcached& ca, const tcached& cb, qint64& u, int& inBoth) {
        const unsigned char* const ha = lengthHistogram(0, ca);
        const unsigned char* const hb = ha != nullptr ? lengthHistogram(1, cb) : nullptr;
        if (hb == nullptr) return false;
        // Each length pairs the smaller of its two counts: their sum is inBoth, and their sum
        // weighted by the lengths is U.
        const __m128i zero = _mm_setzero_si128();
        __m128i paired = zero, weighted = zero;
        const auto* const lengths = reinterpret_cast<const __m128i*>(kLengthsAsShorts.data());
        for (int k = 0; k < kHistogramLengths / 16; ++k) {
            const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(ha) + k);
            const __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(hb) + k);
            const __m128i m = _mm_min_epu8(x, y);
            paired = _mm_add_epi64(paired, _mm_sad_epu8(m, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(m, zero),
                                                              _mm_load_si128(lengths + 2 * k)));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(m, zero),
                                                              _mm_load_si128(lengths + 2 * k + 1)));
        }
        weighted = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, 0x4E));
        weighted = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, 0xB1));
        paired = _mm_add_epi64(paired, _mm_unpackhi_epi64(paired, paired));
        u = _mm_cvtsi128_si32(weighted);
        inBoth = _mm_cvtsi128_si32(paired);
        return true;
    }

    // U and the number of words it pairs, where a unit has no histogram.
    void overlapOfLengths(const tcached& ca, const tcached& cb, qint64& u, int& inBoth) {
        u = 0;
        inBoth = 0;
        countLengths(ca);
        if (!countedLong_) {
            // The smaller count of each length pairs; B's counts are made once per unit.
            for (const tlengthcount& c : lengthCounts(cb)) {
                const int paired = std::min(c.count, lengthCount_[c.len]);
                u += qint64(c.len) * paired;
                inBoth += paired;
            }
        } else {
            const std::vector<int>& x = ca.sortedLengths();
            const std::vector<int>& y = cb.sortedLengths();
            size_t i = 0, j = 0;
            while (i < x.size() && j < y.size()) {
                if (x[i] == y[j]) {
                    u += x[i];
                    ++inBoth;
                    ++i;
                    ++j;
                } else if (x[i] < y[j]) {
                    ++i;
                } else {
                    ++j;
                }
            }
        }
    }

    // The first pair from (ra, rb) on, A outer and B inner within [a0, a1) x [b0, b1), whose
    // units both reach l, whose word score reaches w and whose deciding run weighs at least l.
    // A long A unit is tried only against the short B units and the long ones that share a
    // run of four word lengths with it, in B order: no other pair can reach w.
    bool scoredStart(int ra, int rb, int a1, int b0, int b1, const tthresholds& th, int& sa,
                     int& sb) {
        // In a narrow gap the postings cost more than they save: every B unit is tried, and
        // tryPair's own test of a shared run of four lengths passes over the same units the
        // postings would, before any work is counted. The word lists are made all the same,
        // as making the postings would, for the work they count.
        const bool posted = b1 - b0 >= kPostedGap;
        if (!postingsReady_) {
            for (int b = b0; b < b1; ++b)
                if (p.u[1][size_t(b)].len >= th.l) cached(1, b);
            postingsReady_ = true;
            postingsMade_ = false;
            postedFrom_ = b0;
        }
        for (int a = ra; a < a1 && !exhausted; ++a) {
            if (p.u[0][size_t(a)].len < th.l) continue;
            const tcached& ca = cached(0, a);
            const int from = a == ra ? rb : b0;
            if (posted && th.w > 10 && int(ca.words.w.size()) >= kPostedWords) {
                if (!postingsMade_) buildPostings(postedFrom_, b1, th.l);
                // The posted units sharing a run with A, from `from` on, as bits by unit: a
                // unit met in several runs is one bit, and the bits come out in unit order.
                quint64* const bits = candidateBits_.data();
                const int base = postedFrom_;
                const int firstWord = (from - base) >> 6;
                int lastWord = firstWord;
                forRunsOfFour(0, ca.words, [&](quint64 g) {
                    const std::span<const int> run = postingsOf(g);
                    auto it = std::lower_bound(run.begin(), run.end(), from);
                    if (it == run.end()) return;
                    lastWord = std::max(lastWord, (run.back() - base) >> 6);
                    for (; it != run.end(); ++it)
                        bits[(*it - base) >> 6] |= quint64(1) << ((*it - base) & 63);
                });
                int word = firstWord;
                quint64 pending = bits[word];
                // The next posted unit, or b1 when there is none.
                auto nextPosted = [&] {
                    while (pending == 0 && word < lastWord) pending = bits[++word];
                    if (pending == 0) return b1;
                    const int unit = base + (word << 6) + std::countr_zero(pending);
                    pending &= pending - 1;
                    return unit;
                };
                // A unit is either short or posted, so the two lists share none; they are
                // walked together in B order, only as far as the first pair that fits.
                int posted = nextPosted();
                auto shorter = std::lower_bound(shortUnits_.begin(), shortUnits_.end(), from);
                bool fits = false;
                while (!exhausted && (posted < b1 || shorter != shortUnits_.end())) {
                    const bool takePosted = shorter == shortUnits_.end() || posted < *shorter;
                    const int b = takePosted ? posted : *shorter++;
                    if (takePosted) posted = nextPosted();
                    if (tryPair(a, b, ca, th, takePosted)) {
                        sa = a;
                        sb = b;
                        fits = true;
                        break;
                    }
                }
                std::fill(bits + firstWord, bits + lastWord + 1, 0);
                if (fits) return true;
                continue;
            }
            for (int b = from; b < b1 && !exhausted; ++b) {
                if (p.u[1][size_t(b)].len < th.l) continue;
                if (tryPair(a, b, ca, th)) {
                    sa = a;
                    sb = b;
                    return true;
                }
            }
        }
        return false;
    }

    // Finds anchors among the units [a0, a1) and [b0, b1) and puts them into found (made
    // empty first) in text order.
    void findAnchors(int a0, int a1, int b0, int b1, const tthresholds& th, int room,
                     std::vector<tanchor>& found) {
        found.clear();
        resetCache(a0, a1, b0, b1);
        postingsReady_ = false;
        int ca = a0, cb = b0;
        int ra = a0, rb = b0;  // where the scan of the scored search resumes
        while (ca < a1 && cb < b1 && !exhausted && int(found.size()) < room) {
            int sa = 0, sb = 0;
            const bool diagonal = th.w >= 90;
            const bool got = diagonal ? diagonalStart(ca, a1, cb, b1, th, sa, sb)
                                      : scoredStart(ra, rb, a1, cb, b1, th, sa, sb);
            if (!got) break;
            const size_t before = found.size();
            for (int k = 0; k < 400 && sa + k < a1 && sb + k < b1 && int(found.size()) < room;
                 ++k) {
                const int a = sa + k, b = sb + k;
                if (p.u[0][size_t(a)].len <= th.l || p.u[1][size_t(b)].len <= th.l) break;
                wordsOf(a, b);
                const tscore sc = wordScore(a, b);
                if (sc.score < th.w || sc.run.weight < th.l) break;
                const int kind = agreement(a, b, th.c);
                if (kind != kEqual && firstEqualRun(th.c + 1).n == 0) break;
                found.push_back({a, b, kind, sc.score});
                if (kind == kEqual) break;
            }
            if (found.size() > before) {
                ca = found.back().a + 1;
                cb = found.back().b + 1;
                ra = ca;
                rb = cb;
            } else if (diagonal) {
                // The longest run starts at a pair that is not similar enough: look past it.
                ca = sa + 1;
                cb = sb + 1;
            } else {
                ra = sa;
                rb = sb + 1;
            }
        }
        // The counts point into the word lists, which the next comparison makes anew.
        forgetCounts();
    }

    // ---- cutting and splitting ------------------------------------------------------------

    // Units of the whole texts while a gap is worked on in tables of its own (gapRound).
    int outside_[2] = {0, 0};
    int unitCount(int side) const { return int(p.u[side].size()) + outside_[side]; }

    // Cuts unit ui of side after the text position pos (which stays in the first part). The
    // entries up to keepUpTo keep referring to the first part, later entries that referred to
    // the unit refer to the rest. False when the cut is impossible or the table is full.
    bool cut(int side, int ui, int pos, int keepUpTo) {
        std::vector<tunit>& units = p.u[side];
        const tunit u = units[size_t(ui)];
        if (pos < u.start || pos >= u.start + u.len - 1) return false;
        if (unitCount(side) >= kMaxUnits) return false;
        units.insert(units.begin() + ui + 1, tunit{pos + 1, u.start + u.len - pos - 1});
        ++reshapes_;
        units[size_t(ui)].len = pos - u.start + 1;
        // The entries are in text order, so those to renumber are the ones from the first
        // entry past keepUpTo that refers to the unit, or from the first that refers to a
        // later unit.
        tanchor* m = p.m.data();
        const int count = int(p.m.size());
        if (side == 0) {
            renumberFrom(&tanchor::a, m, count, ui, keepUpTo);
        } else {
            renumberFrom(&tanchor::b, m, count, ui, keepUpTo);
        }
        return true;
    }

    // The renumbering of a cut of unit ui, for the references ref of the entries.
    static void renumberFrom(int tanchor::*ref, tanchor* m, int count, int ui, int keepUpTo) {
        // The first entry from lo on whose reference is not below limit, found by the steps of
        // std::partition_point one by one, so that it is the same entry whatever the order.
        auto firstFrom = [&](int lo, int limit) KODEX_INLINE {
            int len = count - lo;
            while (len > 0) {
                // Each step without a branch on its outcome.
                const int half = len >> 1;
                const bool below = m[lo + half].*ref < limit;
                lo = below ? lo + half + 1 : lo;
                len = below ? len - half - 1 : half;
            }
            return lo;
        };
        const int lo = firstFrom(0, ui);
        const int hi = firstFrom(lo, ui + 1);
        const int from = std::clamp(keepUpTo + 1, lo, hi);
        for (int j = from; j < count; ++j) ++(m[j].*ref);
    }

    // The words of the rest of a unit cut before its word `from`, whose words were in w (not
    // truncated), as buildWords makes them, with its count of work.
    void restOf(int side, twords& w, int from) {
        w.chars -= charsIn(side, w, 0, from);
        w.w = w.w.subspan(size_t(from));
        spend(1);
    }

    int wordEndA(int i) const { return wa.w[size_t(i)].start + wa.w[size_t(i)].len - 1; }
    int wordEndB(int i) const { return wb.w[size_t(i)].start + wb.w[size_t(i)].len - 1; }

    void insertEntry(int at, const tanchor& e) {
        p.m.insert(p.m.begin() + at, e);
        ++reshapes_;
    }
    // Cuts and inserted entries so far: splitting that adds none changes only kinds and scores.
    quint64 reshapes_ = 0;

    // Splits entry e at the boundaries of the pair's common words; returns the number of
    // entries that now stand where e stood.
    // With byEqualRun the pair's first run of equal words covering at least c characters
    // takes the place of the common word run (the refinement of changed regions).
    int split(int e, int c, bool byEqualRun = false) {
        const int first = e;
        // After a cut at the start of the run the pair to split next is the rest of this one:
        // its words are this pair's from restA and restB on (-1: make them anew).
        int restA = -1, restB = -1;
        // The rest begins with the run of equal words found in the pair (knownN words covering
        // knownCover characters): its search for such a run finds it at once, in its first
        // row, so only its steps are counted then (while the budget holds them).
        int knownN = 0, knownCover = 0;
        for (int guard = 0; guard < 64 && !exhausted; ++guard) {
            const int ua = p.m[size_t(e)].a, ub = p.m[size_t(e)].b;
            const qint64 before = work;
            // A split that ends here at once changes nothing: its work is noted for the
            // splitting rounds that try the pair again.
            auto idle = [&] {
                if (guard == 0 && clustering_ && !byEqualRun && !exhausted)
                    pairNote(ua, ub).idleSplit = work - before;
            };
            if (restA >= 0) {
                restOf(0, wa, restA);
                restOf(1, wb, restB);
                restA = restB = -1;
            } else {
                wordsOf(ua, ub);
            }
            const int na = int(wa.w.size()), nb = int(wb.w.size());
            if (na == 0 || nb == 0) {
                idle();
                break;
            }
            auto knownAt = [&](const trun& run) {
                if (!byEqualRun) return;
                knownN = run.n;
                knownCover = coverA(run.x, run.n);
            };
            trun r;
            if (knownN > 0 && work + skipped_ + nb + knownN <= kWorkBudget) {
                work += nb + knownN;
                reaches(knownCover, std::max(c, 1));
                r = {0, 0, knownN, 0};
            } else {
                r = byEqualRun ? firstEqualRun(std::max(c, 1)) : wordScore(ua, ub).run;
            }
            knownN = 0;
            if (r.n == 0) {
                idle();
                break;
            }
            if (r.x == 0 && r.y == 0 && r.n == na && r.n == nb) {
                int i = 0;
                while (i < na && wordEqual(wa.w[size_t(i)], wb.w[size_t(i)])) ++i;
                if (i == na && !wa.truncated && !wb.truncated) {
                    p.m[size_t(e)].kind = kEqual;
                    break;
                }
                cutAtEqualRun(e, c);
                break;
            }
            if (r.x == 0 && r.y == 0 && r.n == nb && r.n < na) {
                if (cut(0, ua, wordEndA(r.n - 1), e)) p.m[size_t(e)].score = 100;
                break;
            }
            if (r.x == 0 && r.y == 0 && r.n == na && r.n < nb) {
                if (cut(1, ub, wordEndB(r.n - 1), e)) p.m[size_t(e)].score = 100;
                break;
            }
            // The words of a pair not truncated are found again as the rest of its lists.
            const bool whole = !wa.truncated && !wb.truncated;
            if (r.x == 0 && r.y > 0) {
                if (!cut(1, ub, wb.w[size_t(r.y)].start - 1, e)) break;
                p.m[size_t(e)].b = ub + 1;
                if (whole) {
                    restA = 0;
                    restB = r.y;
                    knownAt(r);
                }
                continue;
            }
            if (r.y == 0 && r.x > 0) {
                if (!cut(0, ua, wa.w[size_t(r.x)].start - 1, e)) break;
                p.m[size_t(e)].a = ua + 1;
                if (whole) {
                    restA = r.x;
                    restB = 0;
                    knownAt(r);
                }
                continue;
            }
            if (r.x > 0 && r.y > 0) {
                if (unitCount(0) + 1 >= kMaxUnits || unitCount(1) + 1 >= kMaxUnits) break;
                const bool cutA = cut(0, ua, wa.w[size_t(r.x)].start - 1, e);
                const bool cutB = cut(1, ub, wb.w[size_t(r.y)].start - 1, e);
                p.m[size_t(e)].kind = kOpen;
                insertEntry(e + 1, {ua + 1, ub + 1, kOpen, 0});
                ++e;
                if (whole && cutA && cutB) {
                    restA = r.x;
                    restB = r.y;
                    knownAt(r);
                }
                continue;
            }
            // The run starts both units and covers neither completely.
            if (unitCount(0) + 1 >= kMaxUnits || unitCount(1) + 1 >= kMaxUnits) break;
            cut(0, ua, wordEndA(r.x + r.n - 1), e);
            cut(1, ub, wordEndB(r.y + r.n - 1), e);
            p.m[size_t(e)].score = 100;
            insertEntry(e + 1, {ua + 1, ub + 1, kOpen, 0});
            ++e;
            break;
        }
        return e - first + 1;
    }

    // Cuts the pair of entry e (word lists in wa, wb) around its first run of equal words
    // that covers at least c characters: the parts before it and after it become pairs of
    // their own where both units have such a part, the run itself an equal pair.
    void cutAtEqualRun(int e, int c) {
        const trun r = firstEqualRun(std::max(c, 1));
        if (r.n == 0) return;
        if (unitCount(0) + 2 >= kMaxUnits || unitCount(1) + 2 >= kMaxUnits) return;
        const int na = int(wa.w.size()), nb = int(wb.w.size());
        const int ua = p.m[size_t(e)].a, ub = p.m[size_t(e)].b;
        const bool preA = r.x > 0, preB = r.y > 0;
        const bool postA = r.x + r.n < na, postB = r.y + r.n < nb;
        const int posEndA = wordEndA(r.x + r.n - 1), posEndB = wordEndB(r.y + r.n - 1);
        const int posPreA = preA ? wa.w[size_t(r.x)].start - 1 : 0;
        const int posPreB = preB ? wb.w[size_t(r.y)].start - 1 : 0;
        // Cut the ends first so that the positions of the beginnings stay valid.
        if (postA) cut(0, ua, posEndA, e);
        if (postB) cut(1, ub, posEndB, e);
        int runA = ua, runB = ub;
        if (preA) {
            cut(0, ua, posPreA, e);
            runA = ua + 1;
        }
        if (preB) {
            cut(1, ub, posPreB, e);
            runB = ub + 1;
        }
        std::vector<tanchor> parts;
        if (preA && preB) parts.push_back({ua, ub, kOpen, 0});
        parts.push_back({runA, runB, kEqual, 100});
        if (postA && postB) parts.push_back({runA + 1, runB + 1, kOpen, 0});
        p.m[size_t(e)] = parts[0];
        for (size_t k = 1; k < parts.size(); ++k) insertEntry(e + int(k), parts[k]);
    }

    // ---- rebuilding passes ------------------------------------------------------------------

    // Step through the gaps: calls f(entry index or -1 before the first, a0, a1, b0, b1) for
    // the units between consecutive entries (and before the first and after the last).
    template <class F>
    void forGaps(F f) const {
        int pa = 0, pb = 0;
        for (size_t j = 0; j <= p.m.size(); ++j) {
            const int ea = j < p.m.size() ? p.m[j].a : int(p.u[0].size());
            const int eb = j < p.m.size() ? p.m[j].b : int(p.u[1].size());
            f(int(j) - 1, pa, std::max(pa, ea), pb, std::max(pb, eb));
            if (j < p.m.size()) {
                pa = std::max(pa, ea + 1);
                pb = std::max(pb, eb + 1);
            }
        }
    }

    // Removes empty units that no entry refers to, renumbering the entries.
    void dropOrphanEmptyUnits() {
        for (int side = 0; side < 2; ++side) {
            std::vector<tunit>& units = p.u[side];
            // Mostly there is no empty unit at all, and nothing to renumber.
            if (std::none_of(units.begin(), units.end(), [](const tunit& u) { return u.len == 0; }))
                continue;
            flags.assign(units.size(), 0);
            for (const tanchor& e : p.m) flags[size_t(side == 0 ? e.a : e.b)] = 1;
            std::vector<int>& map = mapScratch_[side];
            map.resize(units.size());
            size_t out = 0;
            for (size_t i = 0; i < units.size(); ++i) {
                map[i] = int(out);
                if (units[i].len == 0 && !flags[i]) continue;
                units[out++] = units[i];
            }
            units.resize(out);
            for (tanchor& e : p.m) (side == 0 ? e.a : e.b) = map[size_t(side == 0 ? e.a : e.b)];
        }
    }

    // Pairing what is left: gap units paired in order, lone units with new empty units.
    tpairs pairScratch_;  // the tables pairing builds, reused from call to call
    std::vector<int> mapScratch_[2];

    // Whether pairing would give the tables back as they are: no gap between the entries,
    // every unit trimmed, no entry of two empty units, and an entry at all unless a text has
    // no unit. Units are then taken over in their order, so none is numbered anew.
    bool pairedAsIs() const {
        int pa = 0, pb = 0;
        for (const tanchor& e : p.m) {
            if (e.a > pa || e.b > pb) return false;
            if (p.u[0][size_t(e.a)].len == 0 && p.u[1][size_t(e.b)].len == 0) return false;
            pa = std::max(pa, e.a + 1);
            pb = std::max(pb, e.b + 1);
        }
        if (int(p.u[0].size()) > pa || int(p.u[1].size()) > pb) return false;
        if (p.m.empty() && !p.u[0].empty() && !p.u[1].empty()) return false;
        for (int side = 0; side < 2; ++side) {
            const char16_t* const s = t[side];
            for (const tunit& u : p.u[side])
                if (u.len > 0 &&
                    (hasClass(s[u.start], kBlank) || hasClass(s[u.start + u.len - 1], kBlank)))
                    return false;
        }
        return true;
    }

    void pairLeft() {
        // The refinement's tables, cut in every round, hardly ever are: they are not tested.
        if (!watching_ && pairedAsIs()) return;
        pairTables(n[0], n[1]);
        if (p.m.empty() && !p.u[0].empty() && !p.u[1].empty()) p.m.push_back({0, 0, kOpen, 0});
    }

    // The pairing itself, on tables that may be a stretch of the whole ones (a cluster): a
    // lone unit at the end of a text is paired with an empty unit at endA or endB there.
    void pairTables(int endA, int endB) {
        // With the entries in text order (as they mostly are) a unit is taken over either for
        // the first time or again right after its last time, so the last unit taken over of
        // each text tells its new number; only other orders need the whole map of numbers.
        // Without a gap besides, every unit keeps its number: the tables are only trimmed.
        bool ordered = true, gaps = false;
        {
            int pa = 0, pb = 0;
            for (const tanchor& e : p.m) {
                ordered &= (e.a >= pa - 1) & (e.b >= pb - 1);
                gaps |= (e.a > pa) | (e.b > pb);
                pa = std::max(pa, e.a + 1);
                pb = std::max(pb, e.b + 1);
            }
            gaps = gaps || int(p.u[0].size()) > pa || int(p.u[1].size()) > pb;
        }
        if (ordered && !gaps) {
            trimInPlace();
            return;
        }
        const int endAt[2] = {endA, endB};
        tpairs& out = pairScratch_;
        for (int side = 0; side < 2; ++side) out.u[side].clear();
        out.m.clear();
        std::vector<int>& mapA = mapScratch_[0];
        std::vector<int>& mapB = mapScratch_[1];
        if (!ordered) {
            mapA.assign(p.u[0].size(), -1);
            mapB.assign(p.u[1].size(), -1);
        }
        int lastFrom[2] = {-1, -1}, lastTo[2] = {-1, -1};
        // Units are trimmed as they are taken over, and an entry whose units are then both
        // empty is not taken over: as trimming the new tables and dropping those entries after.
        size_t dropped = 0;
        auto takeOver = [&](int side, int i) KODEX_INLINE {
            tunit u = p.u[side][size_t(i)];
            const char16_t* const s = t[side];
            if (u.len == 0 || hasClass(s[u.start], kBlank) ||
                hasClass(s[u.start + u.len - 1], kBlank))
                trimBlanks(u, s);
            out.u[side].push_back(u);
            return int(out.u[side].size()) - 1;
        };
        auto emit = [&](int side, int i) KODEX_INLINE {
            if (ordered) {
                if (i == lastFrom[side]) return lastTo[side];
                lastFrom[side] = i;
                lastTo[side] = int(out.u[side].size());
            } else {
                std::vector<int>& map = side == 0 ? mapA : mapB;
                if (map[size_t(i)] >= 0) return map[size_t(i)];
                map[size_t(i)] = int(out.u[side].size());
            }
            return takeOver(side, i);
        };
        auto push = [&](const tanchor& e) KODEX_INLINE {
            if (out.u[0][size_t(e.a)].len == 0 && out.u[1][size_t(e.b)].len == 0)
                ++dropped;
            else
                out.m.push_back(e);
        };
        auto emptyAt = [&](int side, int next) {
            const std::vector<tunit>& units = p.u[side];
            int pos = next < int(units.size()) ? units[size_t(next)].start : endAt[side];
            out.u[side].push_back({pos, 0});
            return int(out.u[side].size()) - 1;
        };
        auto pairGap = [&](int a0, int a1, int b0, int b1) KODEX_INLINE {
            const int ga = a1 - a0, gb = b1 - b0;
            if (ordered && ga > 0 && gb > 0) {
                // In text order every unit of the gap is taken over for the first time, the
                // shorter side's last unit again for the rest of the longer side.
                int ia = -1, ib = -1;
                for (int i = 0; i < std::max(ga, gb); ++i) {
                    if (i < ga) ia = takeOver(0, a0 + i);
                    if (i < gb) ib = takeOver(1, b0 + i);
                    push({ia, ib, kOpen, 0});
                }
                lastFrom[0] = a1 - 1;
                lastTo[0] = ia;
                lastFrom[1] = b1 - 1;
                lastTo[1] = ib;
            } else if (ga > 0 && gb > 0) {
                for (int i = 0; i < std::max(ga, gb); ++i) {
                    const int ia = emit(0, a0 + std::min(i, ga - 1));
                    const int ib = emit(1, b0 + std::min(i, gb - 1));
                    push({ia, ib, kOpen, 0});
                }
            } else if (ga > 0) {
                for (int i = a0; i < a1; ++i) {
                    const int ia = emit(0, i);
                    push({ia, emptyAt(1, b0), kRemoved, 0});
                }
            } else if (gb > 0) {
                for (int i = b0; i < b1; ++i) {
                    const int ib = emit(1, i);
                    push({emptyAt(0, a0), ib, kInserted, 0});
                }
            }
        };
        int pa = 0, pb = 0;
        for (size_t j = 0; j <= p.m.size(); ++j) {
            const bool end = j == p.m.size();
            const int ea = end ? int(p.u[0].size()) : p.m[j].a;
            const int eb = end ? int(p.u[1].size()) : p.m[j].b;
            // Mostly the entries follow each other without a gap. The units of a gap are all
            // taken over by its pairing.
            if (ea > pa || eb > pb) pairGap(pa, std::max(pa, ea), pb, std::max(pb, eb));
            if (end) break;
            tanchor e = p.m[j];
            e.a = emit(0, ea);
            e.b = emit(1, eb);
            push(e);
            pa = std::max(pa, ea + 1);
            pb = std::max(pb, eb + 1);
        }
        swap(p, out);
        // Every unit of the new tables belongs to an entry, so only the entries dropped can
        // leave empty units without one.
        if (dropped > 0) dropOrphanEmptyUnits();
    }

    // A unit without the blanks at its ends (of the text s).
    static void trimBlanks(tunit& u, const char16_t* s) {
        while (u.len > 0 && hasClass(s[u.start], kBlank)) {
            ++u.start;
            --u.len;
        }
        while (u.len > 0 && hasClass(s[u.start + u.len - 1], kBlank)) --u.len;
    }

    // Pairing of tables without a gap, entries in text order: the units trimmed where they
    // are, the entries whose units are then both empty dropped.
    void trimInPlace() {
        bool emptied = false;
        for (int side = 0; side < 2; ++side) {
            const char16_t* const s = t[side];
            for (tunit& u : p.u[side]) {
                // Mostly the unit is trimmed already (it was not cut since it last was): its
                // two ends are tested without a branch (an empty unit reads a blank of its own
                // instead of the text, and is trimmed all the same).
                static constexpr char16_t kOwnBlank = u' ';
                const bool empty = u.len <= 0;
                const char16_t* const from = empty ? &kOwnBlank : s;
                const char16_t first = from[empty ? 0 : u.start];
                const char16_t last = from[empty ? 0 : u.start + u.len - 1];
                const bool blank = ((first < 256) & (kClasses[first & 0xFF] & kBlank)) |
                                   ((last < 256) & (kClasses[last & 0xFF] & kBlank));
                if (!(empty | blank)) continue;
                trimBlanks(u, s);
                emptied = emptied || u.len == 0;
            }
        }
        if (!emptied) return;
        const size_t before = p.m.size();
        std::erase_if(p.m, [this](const tanchor& e) {
            return p.u[0][size_t(e.a)].len == 0 && p.u[1][size_t(e.b)].len == 0;
        });
        if (p.m.size() != before) dropOrphanEmptyUnits();
    }

    // Tidying: only equal entries stay, and equal entries whose units follow each other
    // directly in both texts become one pair.
    std::vector<char> join_[2];

    void tidy() {
        std::vector<char>& joinA = join_[0];
        std::vector<char>& joinB = join_[1];
        joinA.assign(p.u[0].size(), 0);
        joinB.assign(p.u[1].size(), 0);
        // The equal entries are kept in place, in one pass with their joining: the entries
        // kept so far are the first `count` of the table.
        tanchor* const m = p.m.data();
        const size_t entries = p.m.size();
        size_t count = 0;
        bool joined = false;
        for (size_t j = 0; j < entries; ++j) {
            const tanchor e = m[j];
            if (e.kind != kEqual) continue;
            if (count > 0 && e.a == m[count - 1].a + 1 && e.b == m[count - 1].b + 1 &&
                joinA[size_t(e.a)] == 0) {
                joined = true;
                joinA[size_t(e.a)] = 1;
                joinB[size_t(e.b)] = 1;
                // Later merges chain on the unit just joined.
                m[count - 1].a = e.a;
                m[count - 1].b = e.b;
                continue;
            }
            m[count++] = e;
        }
        p.m.resize(count);
        std::vector<tanchor>& kept = p.m;
        // kept entries now name the last unit of their run; rebuild the tables (as they are
        // when nothing was joined).
        for (int side = 0; side < 2 && joined; ++side) {
            std::vector<tunit>& units = p.u[side];
            const std::vector<char>& join = side == 0 ? joinA : joinB;
            std::vector<int>& map = mapScratch_[side];
            map.resize(units.size());
            size_t out = 0;
            for (size_t i = 0; i < units.size(); ++i) {
                if (join[i] && out > 0) {
                    tunit& last = units[out - 1];
                    last.len = units[i].start + units[i].len - last.start;
                    map[i] = int(out - 1);
                    continue;
                }
                units[out] = units[i];
                map[i] = int(out++);
            }
            units.resize(out);
            for (tanchor& e : kept) (side == 0 ? e.a : e.b) = map[size_t(side == 0 ? e.a : e.b)];
        }
        dropOrphanEmptyUnits();
    }

    // Pairing what is left, then tidying, where every entry is equal and the entries are in
    // text order (as a round over the gaps leaves them). Pairing would pair the units of the
    // gaps only for tidying to drop those entries again; what stays of it is the trimming of
    // every unit, the dropping of entries whose units are then both empty, and of the empty
    // units no entry refers to. Two entries then follow each other, to be joined, exactly
    // when nothing but empty units lay between them, as after pairing.
    void pairAndTidy() {
        bool plain = true;
        int pa = 0, pb = 0;
        for (const tanchor& e : p.m) {
            plain &= (e.kind == kEqual) & (e.a >= pa) & (e.b >= pb);
            pa = e.a + 1;
            pb = e.b + 1;
        }
        if (!plain) {
            pairLeft();
            tidy();
            return;
        }
        trimInPlace();
        dropOrphanEmptyUnits();
        tidy();
    }

    // Joins the units of every gap into one unit per text.
    void mergeGaps() {
        std::vector<char> joinA(p.u[0].size(), 0), joinB(p.u[1].size(), 0);
        forGaps([&](int, int a0, int a1, int b0, int b1) {
            for (int i = a0 + 1; i < a1; ++i) joinA[size_t(i)] = 1;
            for (int i = b0 + 1; i < b1; ++i) joinB[size_t(i)] = 1;
        });
        for (int side = 0; side < 2; ++side) {
            std::vector<tunit>& units = p.u[side];
            const std::vector<char>& join = side == 0 ? joinA : joinB;
            std::vector<int> map(units.size());
            size_t out = 0;
            for (size_t i = 0; i < units.size(); ++i) {
                if (join[i] && out > 0) {
                    tunit& last = units[out - 1];
                    last.len = units[i].start + units[i].len - last.start;
                    map[i] = int(out - 1);
                    continue;
                }
                units[out] = units[i];
                map[i] = int(out++);
            }
            units.resize(out);
            for (tanchor& e : p.m) (side == 0 ? e.a : e.b) = map[size_t(side == 0 ? e.a : e.b)];
        }
    }

    // Whether the pair whose word lists are in wa and wb agrees as equal. A pair whose words
    // differ cannot, whatever its search for a run of equal words finds: unless every step is
    // counted exactly, that search is passed over and the most work it could take (each row
    // once, each run once) is counted as passed over, as tryPair does.
    bool agreesEqual(int ua, int ub, int c) {
        if (!exact_ && !wa.truncated && !wb.truncated) {
            if (!reaches(p.u[0][size_t(ua)].len, c) || !reaches(p.u[1][size_t(ub)].len, c))
                return false;
            const int na = int(wa.w.size());
            const int nb = int(wb.w.size());
            bool same = na == nb;
            for (int i = 0; i < na && same; ++i) same = wordEqual(wa.w[size_t(i)], wb.w[size_t(i)]);
            const qint64 most = 2 * qint64(na) * qint64(nb);
            if (!same && work + skipped_ + most <= kWorkBudget) {
                skipped_ += most;
                return false;
            }
        }
        return agreement(ua, ub, c) == kEqual;
    }

    // The open pairs (in text order) whose words a round of the final splitting found to
    // differ, none truncated, with the most work their search for a run of equal words could
    // take: such a pair, left as it is by the next round, differs again. Its word lists are
    // then not made anew, only their work is counted, and the search passed over as before.
    struct tdiffering {
        int startA, lenA, startB, lenB;
        qint64 most;
    };
    std::vector<tdiffering> differing_, differingNext_;
    bool keepDiffering_ = false;

    void decideOpen(int c, bool prefixToo) {
        const bool keep = keepDiffering_;
        size_t at = 0;
        if (keep) differingNext_.clear();
        for (tanchor& e : p.m) {
            if (e.kind != kOpen && !(prefixToo && e.kind == kPrefix)) continue;
            // A unit shorter than c decides the pair without its words; the work of making
            // the two word lists is counted all the same.
            const bool shorter =
                !reaches(p.u[0][size_t(e.a)].len, c) || !reaches(p.u[1][size_t(e.b)].len, c);
            if (shorter) {
                spend(1);
                spend(1);
                e.kind = kOpen;
                e.score = 0;
                continue;
            }
            if (keep) {
                const tunit ka = p.u[0][size_t(e.a)], kb = p.u[1][size_t(e.b)];
                while (at < differing_.size() &&
                       (differing_[at].startA < ka.start ||
                        (differing_[at].startA == ka.start && differing_[at].startB < kb.start)))
                    ++at;
                if (at < differing_.size()) {
                    const tdiffering& d = differing_[at];
                    // The two lists' work and the search passed over, while the budget holds
                    // both (neither then runs it out on the way).
                    if (d.startA == ka.start && d.lenA == ka.len && d.startB == kb.start &&
                        d.lenB == kb.len && !exact_ &&
                        work + skipped_ + 2 + d.most <= kWorkBudget) {
                        work += 2;
                        skipped_ += d.most;
                        e.kind = kOpen;
                        e.score = 0;
                        differingNext_.push_back(d);
                        continue;
                    }
                }
            }
            wordsOf(e.a, e.b);
            if (keep && !wa.truncated && !wb.truncated) {
                const int na = int(wa.w.size());
                const int nb = int(wb.w.size());
                bool same = na == nb;
                for (int i = 0; i < na && same; ++i)
                    same = wordEqual(wa.w[size_t(i)], wb.w[size_t(i)]);
                if (!same) {
                    const tunit ka = p.u[0][size_t(e.a)], kb = p.u[1][size_t(e.b)];
                    differingNext_.push_back(
                        {ka.start, ka.len, kb.start, kb.len, 2 * qint64(na) * qint64(nb)});
                }
            }
            if (agreesEqual(e.a, e.b, c)) {
                e.kind = kEqual;
            } else {
                e.kind = kOpen;
                e.score = 0;
            }
        }
        if (keep) differing_.swap(differingNext_);
    }

    bool gapLeft() const {
        bool any = false;
        forGaps([&](int, int a0, int a1, int b0, int b1) { any = any || (a1 > a0 && b1 > b0); });
        return any;
    }

    void note(const tthresholds& th) {
        if (tracing) trace->push_back({pass, th.w, th.s, th.l, th.c, int(p.m.size())});
    }

    // One round over the gaps: anchors, splitting, tidying.
    //
    // A gap is worked on in tables of its own, holding only its units and its entries: its
    // cuts then shift nothing outside it. The capacity checks still see the whole tables
    // through outside_. The gaps' tables are put in place of their units in one pass at the
    // end, as if every gap had been worked on in the whole tables, from the last one back.
    struct tgap {
        int after, a0, a1, b0, b1;
    };
    struct tworked {
        tgap g;
        tpairs local;
    };
    std::vector<tgap> gaps_;
    std::vector<tworked> worked_;  // reused with their tables; the first workedCount_ hold gaps
    size_t workedCount_ = 0;

    // Whether the gap holds no unit reaching l on one of its sides, with its search counted:
    // the search then tries no pair and finds nothing, and only makes the word lists of the
    // other side's units that reach l, one step of work each. Where the budget could run out
    // on the way, the gap is searched as any other.
    bool deadGap(const tgap& g, const tthresholds& th) {
        if (th.w >= 90) return false;  // the diagonal search counts its work otherwise
        const tunit* const A = p.u[0].data();
        const tunit* const B = p.u[1].data();
        int reachingA = 0, reachingB = 0;
        for (int a = g.a0; a < g.a1; ++a) reachingA += A[a].len >= th.l;
        for (int b = g.b0; b < g.b1; ++b) reachingB += B[b].len >= th.l;
        if (reachingA > 0 && reachingB > 0) return false;
        const int steps = reachingA + reachingB;
        if (work + skipped_ + steps > kWorkBudget) return false;
        work += steps;
        return true;
    }

    void gapRound(const tthresholds& th) {
        std::vector<tgap>& gaps = gaps_;
        gaps.clear();
        forGaps([&](int after, int a0, int a1, int b0, int b1) {
            if (a1 > a0 && b1 > b0) gaps.push_back({after, a0, a1, b0, b1});
        });
        workedCount_ = 0;
        const int units[2] = {int(p.u[0].size()), int(p.u[1].size())};
        int grown[2] = {0, 0};
        int entries = int(p.m.size());
        for (auto g = gaps.rbegin(); g != gaps.rend() && !exhausted; ++g) {
            const int room = kMaxAnchors - entries;
            if (room <= 0) break;
            if (deadGap(*g, th)) continue;
            if (workedCount_ == worked_.size()) worked_.emplace_back();
            tworked& w = worked_[workedCount_];
            w.g = *g;
            tpairs& local = w.local;
            local.u[0].assign(p.u[0].begin() + g->a0, p.u[0].begin() + g->a1);
            local.u[1].assign(p.u[1].begin() + g->b0, p.u[1].begin() + g->b1);
            outside_[0] = units[0] + grown[0] - (g->a1 - g->a0);
            outside_[1] = units[1] + grown[1] - (g->b1 - g->b0);
            swap(p, local);
            findAnchors(0, g->a1 - g->a0, 0, g->b1 - g->b0, th, room, p.m);
            int end = int(p.m.size());
            for (int j = 0; j < end && !exhausted; ++j) {
                if (p.m[size_t(j)].kind != kOpen && p.m[size_t(j)].kind != kPrefix) continue;
                const int made = split(j, th.c);
                end += made - 1;
                j += made - 1;
            }
            for (int j = 0; j < end && !exhausted; ++j) {
                if (p.m[size_t(j)].kind != kOpen) continue;
                const int made = split(j, th.c);
                end += made - 1;
                j += made - 1;
            }
            swap(p, local);
            outside_[0] = outside_[1] = 0;
            if (local.m.empty()) continue;
            grown[0] += int(local.u[0].size()) - (g->a1 - g->a0);
            grown[1] += int(local.u[1].size()) - (g->b1 - g->b0);
            entries += int(local.m.size());
            ++workedCount_;
        }
        if (workedCount_ > 0) spliceGaps();
        tidy();
    }

    // The units of a text with stretches of them replaced, made in to: piece(q) for q below
    // count, in text order, gives a stretch [g0, g1) of from and the units in its place. The
    // table is sized once and the units copied into it range by range.
    struct tpiece {
        int g0, g1;
        const std::vector<tunit>* units;
    };
    template <class F>
    static void spliceUnits(std::vector<tunit>& to, const std::vector<tunit>& from, size_t count,
                            F piece) {
        size_t total = from.size();
        for (size_t q = 0; q < count; ++q) {
            const tpiece x = piece(q);
            total += x.units->size() - size_t(x.g1 - x.g0);
        }
        to.resize(total);
        tunit* out = to.data();
        const tunit* const in = from.data();
        int at = 0;
        for (size_t q = 0; q < count; ++q) {
            const tpiece x = piece(q);
            out = std::copy(in + at, in + x.g0, out);
            out = std::copy(x.units->data(), x.units->data() + x.units->size(), out);
            at = x.g1;
        }
        std::copy(in + at, in + from.size(), out);
    }

    // The tables with stretches of them worked on in tables of their own put back, made in to:
    // region(q) for q below count, in text order, gives the entries [m0, m1) and the units
    // [a0, a1) and [b0, b1) of from that the tables local replace. The entries between the
    // regions are numbered on by the growth of the regions before them.
    struct tregion {
        int m0, m1, a0, a1, b0, b1;
        const tpairs* local;
    };
    template <class F>
    static void spliceRegions(tpairs& to, const tpairs& from, size_t count, F region) {
        for (int side = 0; side < 2; ++side) {
            spliceUnits(to.u[side], from.u[side], count, [&](size_t q) {
                const tregion r = region(q);
                return side == 0 ? tpiece{r.a0, r.a1, &r.local->u[0]}
                                 : tpiece{r.b0, r.b1, &r.local->u[1]};
            });
        }
        size_t total = from.m.size();
        for (size_t q = 0; q < count; ++q) {
            const tregion r = region(q);
            total += r.local->m.size() - size_t(r.m1 - r.m0);
        }
        to.m.resize(total);
        tanchor* out = to.m.data();
        int shiftA = 0, shiftB = 0;
        size_t at = 0;
        auto copyEntries = [&](size_t upTo) {
            for (; at < upTo; ++at) {
                tanchor e = from.m[at];
                e.a += shiftA;
                e.b += shiftB;
                *out++ = e;
            }
        };
        for (size_t q = 0; q < count; ++q) {
            const tregion r = region(q);
            copyEntries(size_t(r.m0));
            for (tanchor e : r.local->m) {
                e.a += r.a0 + shiftA;
                e.b += r.b0 + shiftB;
                *out++ = e;
            }
            shiftA += int(r.local->u[0].size()) - (r.a1 - r.a0);
            shiftB += int(r.local->u[1].size()) - (r.b1 - r.b0);
            at = size_t(r.m1);
        }
        copyEntries(from.m.size());
    }

    // Puts the tables of worked gaps (worked_, last gap first) in place of the gaps' units,
    // and their entries after the entries the gaps follow.
    tpairs spliced_;

    void spliceGaps() {
        // The worked gaps in text order, each replacing its units and no entry.
        tpairs& out = spliced_;
        spliceRegions(out, p, workedCount_, [this](size_t k) {
            const tworked& w = worked_[workedCount_ - 1 - k];
            const int at = w.g.after + 1;
            return tregion{at, at, w.g.a0, w.g.a1, w.g.b0, w.g.b1, &w.local};
        });
        swap(p, out);
    }

    void splitOpen(int c, bool byEqualRun = false) {
        if (p.m.size() >= kClusteredFrom && !watching_ && clusteredSplit(c, byEqualRun, false))
            return;
        splitEntries(c, byEqualRun);
    }

    // Splitting, then pairing what is left, on tables as pairing leaves them (a round of the
    // final splitting). Pairing gives such tables back as they are except where a split cut
    // a unit or added an entry, which is inside a cluster, so the clusters are paired in their
    // own tables before they are put back instead of the whole tables after.
    void splitAndPair(int c) {
        if (p.m.size() >= kClusteredFrom && !watching_ && clusteredSplit(c, false, true)) {
            if (!pairedClusters_) {
                pairLeft();
            } else if (p.m.empty() && !p.u[0].empty() && !p.u[1].empty()) {
                p.m.push_back({0, 0, kOpen, 0});
            }
            return;
        }
        const quint64 reshapesBefore = reshapes_;
        splitEntries(c, false);
        // Without a cut or a new entry the tables are still as pairing left them, and pairing
        // gives such tables back as they are.
        if (reshapes_ != reshapesBefore) pairLeft();
    }

    void splitEntries(int c, bool byEqualRun) {
        for (int j = 0; j < int(p.m.size()) && !exhausted; ++j) {
            const tanchor e = p.m[size_t(j)];
            if (e.kind != kOpen) continue;
            const int shorter = std::min(p.u[0][size_t(e.a)].len, p.u[1][size_t(e.b)].len);
            if (!reaches(shorter - 1, c)) continue;
            j += split(j, c, byEqualRun) - 1;
        }
    }

    // Splitting a long table entry by entry shifts the rest of it at every cut. A cut changes
    // only the entries that share a unit with the entry split (a cluster: consecutive entries
    // linked by a shared unit, their units contiguous) and numbers the later ones on by one,
    // so each cluster that has an entry to split is split in tables of its own, as gapRound
    // works its gaps, and the clusters are put back in one pass. False, with nothing done,
    // when the entries are not in text order.
    static constexpr size_t kClusteredFrom = 64;
    struct tcluster {
        int m0 = 0, m1 = 0, a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        bool reshaped = false;  // a unit was cut or an entry added
        tpairs local;
    };
    std::vector<tcluster> clusters_;  // reused with their tables
    bool pairedClusters_ = false;     // the last clusteredSplit paired its clusters too

    // Pairs the first used clusters each in its own tables, when that comes out as pairing
    // the whole tables after them would; false, with nothing done, when it does not. The
    // whole tables were as pairing leaves them before the splitting, so pairing changes only
    // the clusters cut or given a new entry (the others it gives back as they are), and the
    // units after a cluster begin with a pair of units that follow its last units directly.
    // Only a cluster that ends with lone units, followed directly by one that begins with
    // lone units, is paired otherwise in the whole tables: those units form one gap there.
    bool pairClusters(size_t used) {
        for (size_t q = 0; q + 1 < used; ++q) {
            const tcluster& x = clusters_[q];
            const tcluster& y = clusters_[q + 1];
            if (!x.reshaped || !y.reshaped || y.m0 != x.m1) continue;
            int pa = 0, pb = 0;
            for (const tanchor& e : x.local.m) {
                pa = std::max(pa, e.a + 1);
                pb = std::max(pb, e.b + 1);
            }
            const bool endsLone = int(x.local.u[0].size()) > pa || int(x.local.u[1].size()) > pb;
            const tanchor& first = y.local.m.front();
            if (endsLone && (first.a > 0 || first.b > 0)) return false;
        }
        const int units[2] = {int(whole_.u[0].size()), int(whole_.u[1].size())};
        for (size_t q = 0; q < used; ++q) {
            tcluster& cl = clusters_[q];
            if (!cl.reshaped) continue;
            // A lone unit at the end is paired with an empty unit where the next unit of the
            // whole text starts, which no cut moves.
            const int endA = cl.a1 < units[0] ? whole_.u[0][size_t(cl.a1)].start : n[0];
            const int endB = cl.b1 < units[1] ? whole_.u[1][size_t(cl.b1)].start : n[1];
            swap(p, cl.local);
            pairTables(endA, endB);
            swap(p, cl.local);
        }
        return true;
    }
    tpairs whole_;

    bool clustering_ = false;  // splits note the pairs they leave as they are

    std::vector<int> toSplit_;  // the entries to split, found with the test of the order

    bool clusteredSplit(int c, bool byEqualRun, bool pair) {
        const size_t count = p.m.size();
        const tanchor* const wm = p.m.data();
        const tunit* const ua = p.u[0].data();
        const tunit* const ub = p.u[1].data();
        auto toSplit = [&](size_t i) KODEX_INLINE {
            return wm[i].kind == kOpen && std::min(ua[wm[i].a].len, ub[wm[i].b].len) > c;
        };
        auto linked = [&](size_t k) KODEX_INLINE {
            const tanchor& before = wm[k - 1];
            return wm[k].a == before.a || wm[k].b == before.b;
        };
        // Nothing changes a cluster before its first entry to split: if none is to be split as
        // it stands, it stays as it is (even when it is split, for its splitting then passes
        // over every entry). So only the clusters of entries to split are looked at, each
        // from its first such entry; they are found in the same pass as tests the order.
        std::vector<int>& entries = toSplit_;
        entries.clear();
        for (size_t k = 0; k < count; ++k) {
            if (k > 0 && (wm[k].a < wm[k - 1].a || wm[k].b < wm[k - 1].b)) return false;
            if (toSplit(k)) entries.push_back(int(k));
        }
        // The tables split stay where they are (the pointers above stay valid).
        swap(p, whole_);
        const int units[2] = {int(whole_.u[0].size()), int(whole_.u[1].size())};
        int grown[2] = {0, 0};
        size_t used = 0;
        size_t passed = 0;  // the entries before belong to clusters looked at already
        for (const int candidate : entries) {
            if (exhausted) break;
            const size_t from = size_t(candidate);
            if (from < passed) continue;
            size_t j = from;
            while (j > passed && linked(j)) --j;
            size_t k = from + 1;
            while (k < count && linked(k)) ++k;
            passed = k;
            // Nor does splitting a pair known to change nothing, whose work is counted instead
            // (while the budget holds it, as the split's own steps would not run it out then).
            bool any = false;
            qint64 idle = 0;
            for (size_t i = from; i < k && !any; ++i) {
                if (!toSplit(i)) continue;
                const tunit ka = ua[wm[i].a], kb = ub[wm[i].b];
                const tpairnote* note = byEqualRun ? nullptr : findNote(ka, kb);
                if (note != nullptr && note->idleSplit >= 0)
                    idle += note->idleSplit;
                else
                    any = true;
            }
            if (!any && work + idle + skipped_ > kWorkBudget) any = true;
            if (!any) {
                work += idle;
                continue;
            }
            if (used == clusters_.size()) clusters_.emplace_back();
            tcluster& cl = clusters_[used++];
            cl.m0 = int(j);
            cl.m1 = int(k);
            cl.a0 = whole_.m[j].a;
            cl.a1 = whole_.m[k - 1].a + 1;
            cl.b0 = whole_.m[j].b;
            cl.b1 = whole_.m[k - 1].b + 1;
            tpairs& local = cl.local;
            local.u[0].assign(whole_.u[0].begin() + cl.a0, whole_.u[0].begin() + cl.a1);
            local.u[1].assign(whole_.u[1].begin() + cl.b0, whole_.u[1].begin() + cl.b1);
            local.m.assign(whole_.m.begin() + qsizetype(j), whole_.m.begin() + qsizetype(k));
            for (tanchor& e : local.m) {
                e.a -= cl.a0;
                e.b -= cl.b0;
            }
            outside_[0] = units[0] + grown[0] - (cl.a1 - cl.a0);
            outside_[1] = units[1] + grown[1] - (cl.b1 - cl.b0);
            swap(p, local);
            clustering_ = true;
            const quint64 reshapesBefore = reshapes_;
            splitEntries(c, byEqualRun);
            clustering_ = false;
            cl.reshaped = reshapes_ != reshapesBefore;
            swap(p, local);
            grown[0] += int(local.u[0].size()) - (cl.a1 - cl.a0);
            grown[1] += int(local.u[1].size()) - (cl.b1 - cl.b0);
        }
        outside_[0] = outside_[1] = 0;
        pairedClusters_ = pair && pairClusters(used);
        // Without a cluster split the tables are as they were.
        if (used == 0) {
            swap(p, whole_);
            return true;
        }
        // Back in one pass: the units and entries between clusters as they were, numbered on
        // by the growth of the clusters before them.
        spliceRegions(p, whole_, used, [&](size_t q) {
            const tcluster& cl = clusters_[q];
            return tregion{cl.m0, cl.m1, cl.a0, cl.a1, cl.b0, cl.b1, &cl.local};
        });
        return true;
    }

    // Characters of the non-equal entries of the tables, both texts counted.
    static long long cost(const tpairs& x) {
        long long sum = 0;
        for (const tanchor& e : x.m) {
            if (e.kind == kEqual) continue;
            sum += x.u[0][size_t(e.a)].len + x.u[1][size_t(e.b)].len;
        }
        return sum;
    }

    // The region's tables as one pair of units, made in p (without copying the region's
    // tables first).
    void mergeAll(const tpairs& region) {
        for (int side = 0; side < 2; ++side) {
            const std::vector<tunit>& units = region.u[side];
            p.u[side].clear();
            if (units.empty()) continue;
            const tunit last = units.back();
            p.u[side].push_back({units[0].start, last.start + last.len - units[0].start});
        }
        p.m.clear();
        if (!p.u[0].empty() && !p.u[1].empty()) p.m.push_back({0, 0, kOpen, 0});
    }

    tpairs refineRegion_, refineWhole_;
    // The best variants of the refined regions, last region first, put in place together.
    struct trefined {
        int r0, r1, ua0, ua1, ub0, ub1;
        tpairs best;
    };
    std::vector<trefined> refined_;
    size_t refinedCount_ = 0;
    int refinedGrowth_[2] = {0, 0};
    // The tables after each round of the last variant of a region made round by round, with
    // the work and the passed-over work since the variant began, and the thresholds for which
    // every test up to the round comes out the same: (above, upTo].
    struct tround {
        tpairs tables;
        qint64 work = 0, skipped = 0;
        int above = 0, upTo = 0;
        bool last = false;  // no round followed it
    };
    std::vector<tround> rounds_;
    int roundsKept_ = 0;
    void refine();
    void refineRegion(int r0, int r1);
    void run(tsrovmapa& map, int startA, int startB);
    void runOnce(tsrovmapa& map, int startA, int startB);
};

// Refinement of changed regions: the stretches of entries between equal pairs of long units
// are cut again at runs of equal words with thresholds of their own, and the cheapest cutting
// is kept.
void ttextcompare::tstate::refine() {
    std::vector<int> bounds;
    for (int j = 0; j < int(p.m.size()); ++j) {
        const tanchor& e = p.m[size_t(j)];
        if (e.kind == kEqual && p.u[0][size_t(e.a)].len > average[0] &&
            p.u[1][size_t(e.b)].len > average[1])
            bounds.push_back(j);
    }
    // From the last region back: a refined region changes the numbering after it only, so
    // every region is found in the tables as they were, and the best variants are put in
    // place in one pass at the end instead of shifting the rest of the tables each time.
    refinedCount_ = 0;
    refinedGrowth_[0] = refinedGrowth_[1] = 0;
    for (int k = int(bounds.size()) - 2; k >= 0 && !exhausted; --k)
        refineRegion(bounds[size_t(k)] + 1, bounds[size_t(k) + 1]);
    if (refinedCount_ == 0) return;
    tpairs& out = refineWhole_;
    // The variants in text order.
    auto refined = [this](size_t q) -> const trefined& { return refined_[refinedCount_ - 1 - q]; };
    spliceRegions(out, p, refinedCount_, [&](size_t q) {
        const trefined& r = refined(q);
        return tregion{r.r0, r.r1, r.ua0, r.ua1, r.ub0, r.ub1, &r.best};
    });
    swap(p, out);
}

void ttextcompare::tstate::refineRegion(int r0, int r1) {
    if (r1 - r0 <= 1) return;
    long long changedA = 0, changedB = 0;
    for (int j = r0; j < r1; ++j) {
        const tanchor& e = p.m[size_t(j)];
        if (e.kind == kEqual) continue;
        changedA += p.u[0][size_t(e.a)].len;
        changedB += p.u[1][size_t(e.b)].len;
    }
    if (changedA == 0 || changedB == 0) return;
    // A long region is left as the passes paired it: cutting it as one pair again costs the
    // square of its words for every threshold tried.
    if (changedA + changedB > kRefineLimit) return;
    // The region's units: from the first entry's to the last entry's, in both texts.
    const int ua0 = p.m[size_t(r0)].a, ua1 = p.m[size_t(r1 - 1)].a + 1;
    const int ub0 = p.m[size_t(r0)].b, ub1 = p.m[size_t(r1 - 1)].b + 1;
    if (ua1 <= ua0 || ub1 <= ub0) return;
    // The tables of the refinement are kept from region to region.
    tpairs& region = refineRegion_;
    region.u[0].assign(p.u[0].begin() + ua0, p.u[0].begin() + ua1);
    region.u[1].assign(p.u[1].begin() + ub0, p.u[1].begin() + ub1);
    region.m.clear();
    for (int j = r0; j < r1; ++j) {
        tanchor e = p.m[size_t(j)];
        e.a -= ua0;
        e.b -= ub0;
        region.m.push_back(e);
    }
    tpairs& whole = refineWhole_;
    swap(p, whole);
    const long long startCost = cost(region);
    long long bestCost = startCost;
    if (refinedCount_ == refined_.size()) refined_.emplace_back();
    tpairs& best = refined_[refinedCount_].best;
    roundsKept_ = 0;
    bool improved = false;
    int c = int(startCost / 3);
    c = c == 0 ? 10 : std::clamp(c, 10, 40);
    int w = 70;
    // A round depends on c only through its tests of c (reaches), all watched: when the next
    // c passes every test of the last round made the same way, that round would be made again
    // step by step, with the same work and the same cost, which is no better than the best.
    // Only its work (and the work it passed over) is counted then, while the budget holds it.
    bool repeatable = false;
    int repeatAbove = 0, repeatUpTo = 0;
    qint64 repeatWork = 0, repeatSkipped = 0;
    for (;;) {
        if (repeatable && c > repeatAbove && c <= repeatUpTo &&
            work + skipped_ + repeatWork + repeatSkipped <= kWorkBudget) {
            work += repeatWork;
            skipped_ += repeatSkipped;
        } else {
            const qint64 workBefore = work, skippedBefore = skipped_;
            watching_ = true;
            // The first rounds of the last variant made whose tests all come out the same for
            // this c would be made again step by step, with the same work: the tables after
            // the last of them are taken over and their work counted, while the budget holds
            // it (the ranges of the rounds narrow from round to round, their work grows).
            int round = roundsKept_;
            while (round > 0) {
                const tround& r = rounds_[size_t(round - 1)];
                if (c > r.above && c <= r.upTo &&
                    work + skipped_ + r.work + r.skipped <= kWorkBudget)
                    break;
                --round;
            }
            bool ended = false;
            if (round > 0) {
                const tround& r = rounds_[size_t(round - 1)];
                p = r.tables;
                work += r.work;
                skipped_ += r.skipped;
                sameAbove_ = r.above;
                sameUpTo_ = r.upTo;
                ended = r.last;
            } else {
                sameAbove_ = std::numeric_limits<int>::min();
                sameUpTo_ = std::numeric_limits<int>::max();
                // The region as one pair, cut at its runs of equal words.
                mergeAll(region);
            }
            roundsKept_ = round;
            // A round is kept only for a later c that may pass its tests: as c only falls, the
            // next c must be above the range's lower end, which only rises from round to round.
            const int fifth = c / 5;
            const int nextC = c - (fifth == 0 && c > 1 ? 1 : fifth);
            const int nextW = w - w / 10;
            bool keep = !(nextC <= 5 && nextW < 30);
            for (; round < 8 && !exhausted && !ended; ++round) {
                const size_t before = p.m.size();
                const quint64 reshapesBefore = reshapes_;
                splitOpen(c, true);
                // From the second round on the tables are as pairing left them, and pairing
                // gives its own tables back as they are: without a cut or a new entry this
                // is the round that stops.
                ended = round > 0 && reshapes_ == reshapesBefore;
                if (!ended) {
                    pairLeft();
                    ended = p.m.size() == before;
                }
                if (exhausted) break;
                keep = keep && nextC > sameAbove_;
                if (!keep) continue;
                if (size_t(round) == rounds_.size()) rounds_.emplace_back();
                tround& r = rounds_[size_t(round)];
                r.tables = p;
                r.work = work - workBefore;
                r.skipped = skipped_ - skippedBefore;
                r.above = sameAbove_;
                r.upTo = sameUpTo_;
                r.last = ended || round == 7;
                roundsKept_ = round + 1;
            }
            decideOpen(c, false);
            watching_ = false;
            // The tests compare with max(c, 1), which is c from 1 on.
            repeatable = !exhausted && c >= 1;
            repeatAbove = std::max(sameAbove_, 0);
            repeatUpTo = sameUpTo_;
            repeatWork = work - workBefore;
            repeatSkipped = skipped_ - skippedBefore;
            const long long variant = cost(p);
            if (variant < bestCost) {
                bestCost = variant;
                best = p;
                improved = true;
            }
        }
        const int fifth = c / 5;
        c -= fifth == 0 && c > 1 ? 1 : fifth;
        w -= w / 10;
        if ((c <= 5 && w < 30) || exhausted) break;
    }
    swap(p, whole);
    if (!improved) return;
    // The best variant takes the region's place, if the tables, grown by the variants
    // after it, hold it.
    const int du0 = int(best.u[0].size()) - (ua1 - ua0);
    const int du1 = int(best.u[1].size()) - (ub1 - ub0);
    if (int(p.u[0].size()) + refinedGrowth_[0] + du0 > kMaxUnits ||
        int(p.u[1].size()) + refinedGrowth_[1] + du1 > kMaxUnits)
        return;
    refinedGrowth_[0] += du0;
    refinedGrowth_[1] += du1;
    trefined& r = refined_[refinedCount_++];
    r.r0 = r0;
    r.r1 = r1;
    r.ua0 = ua0;
    r.ua1 = ua1;
    r.ub0 = ub0;
    r.ub1 = ub1;
}

void ttextcompare::tstate::run(tsrovmapa& map, int startA, int startB) {
    exact_ = false;
    skipped_ = 0;
    runOnce(map, startA, startB);
    // Without a pair passed over the comparison was the exact one.
    if (skipped_ > 0 && work + skipped_ > kWorkBudget) {
        exact_ = true;
        skipped_ = 0;
        runOnce(map, startA, startB);
    }
}

void ttextcompare::tstate::runOnce(tsrovmapa& map, int startA, int startB) {
    if (tracing) trace->clear();
    map.clear();
    work = 0;
    clearMemo();
    exhausted = false;
    p.m.clear();
    splitLines(0);
    splitLines(1);
    if (p.u[0].empty() && p.u[1].empty()) return;
    numberWords();
    indexWords(0);
    indexWords(1);
    gramsMade_[0] = gramsMade_[1] = 0;
    gramSetFor_ = nullptr;
    // Texts of very many lines or words, or with very long lines, would likely run out of the
    // budget and have to be compared again: every score at once.
    if (double(p.u[0].size()) * double(p.u[1].size()) > kExactFromPairs ||
        double(words_[0].size()) * double(words_[1].size()) > kExactFromWordPairs ||
        std::max(longest_[0], longest_[1]) > kExactFromLine)
        exact_ = true;
    int half[2], quarter[2], threeQuarters[2];
    for (int side = 0; side < 2; ++side) {
        const int m = longest_[side];
        half[side] = (m + 1) / 2;
        quarter[side] = (half[side] + 1) / 2;
        threeQuarters[side] = (half[side] + m) / 2;
    }
    // The strict start over the whole texts.
    tthresholds th;
    th.w = 100;
    th.s = 100;
    th.l = std::min(threeQuarters[0], threeQuarters[1]);
    th.c = th.l / 2;
    pass = 1;
    if (!p.u[0].empty() && !p.u[1].empty()) {
        findAnchors(0, int(p.u[0].size()), 0, int(p.u[1].size()), th, kMaxAnchors, p.m);
        decideOpen(th.c, true);
        tidy();
    }
    note(th);
    if (!p.m.empty() || (p.u[0].size() != 1 && p.u[1].size() != 1)) {
        th.w -= th.w / 10;
        if (th.s >= 98) th.s -= 1;
        th.l -= th.l / 20;
        th.c = th.l / 2;
    } else {
        th.w = 15;
        th.s = 70;
        th.l = std::min(quarter[0], quarter[1]);
        th.c = th.l / 3;
    }
    // Relaxing rounds over the gaps.
    pass = 3;
    while (gapLeft() && !exhausted) {
        gapRound(th);
        pairAndTidy();
        note(th);
        th.w -= th.w / 10;
        th.l -= th.l / 4;
        th.c = th.l / 3;
        th.s -= 1;
        if (th.w < 40 && th.l < 30) break;
    }
    // Final splitting: every gap one pair, cut down to single characters.
    pass = 4;
    th.w = 70;
    th.l = 120;
    th.c = 40;
    tidy();
    mergeGaps();
    pairLeft();
    differing_.clear();
    keepDiffering_ = true;
    for (;;) {
        splitAndPair(th.c);
        decideOpen(th.c, false);
        note(th);
        if (th.c <= 1) break;
        th.l -= th.l / 4;
        th.c = std::max(th.l / 3, 1);
    }
    keepDiffering_ = false;
    refine();
    for (int k = 0; k < 2; ++k) {
        tidy();
        pairLeft();
    }
    // Past the capacity of the map the rest of both texts is one changed pair.
    if (int(p.m.size()) > kMaxAnchors) {
        tanchor& last = p.m[size_t(kMaxAnchors - 1)];
        const tunit& ea = p.u[0][size_t(p.m.back().a)];
        const tunit& eb = p.u[1][size_t(p.m.back().b)];
        tunit& la = p.u[0][size_t(last.a)];
        tunit& lb = p.u[1][size_t(last.b)];
        la.len = std::max(la.len, ea.start + ea.len - la.start);
        lb.len = std::max(lb.len, eb.start + eb.len - lb.start);
        last.kind = kOpen;
        p.m.resize(size_t(kMaxAnchors));
    }
    map.reserve(p.m.size());
    for (const tanchor& e : p.m) {
        const tunit& a = p.u[0][size_t(e.a)];
        const tunit& b = p.u[1][size_t(e.b)];
        map.push_back({startA + a.start, a.len, startB + b.start, b.len, e.kind & 0xFFFF});
    }
}

ttextcompare::ttextcompare() : s_(new tstate) {
    s_->p.u[0].reserve(1024);
    s_->p.u[1].reserve(1024);
}

ttextcompare::~ttextcompare() { delete s_; }

int ttextcompare::compare(const char16_t* bufferA, int startA, int lengthA, const char16_t* bufferB,
                          int startB, int lengthB, tsrovmapa& map) {
    leaveWideVectors();
    trace_.clear();
    s_->tracing = tracing_;
    s_->trace = &trace_;
    s_->t[0] = bufferA != nullptr ? bufferA + startA : nullptr;
    s_->t[1] = bufferB != nullptr ? bufferB + startB : nullptr;
    s_->n[0] = bufferA != nullptr ? std::max(lengthA, 0) : 0;
    s_->n[1] = bufferB != nullptr ? std::max(lengthB, 0) : 0;
    s_->run(map, startA, startB);
    return int(map.size());
}

int compareTexts(const char16_t* bufferA, int startA, int lengthA, const char16_t* bufferB,
                 int startB, int lengthB, tsrovmapa& map) {
    thread_local ttextcompare comparer;
    return comparer.compare(bufferA, startA, lengthA, bufferB, startB, lengthB, map);
}

}  // namespace kodex::history
