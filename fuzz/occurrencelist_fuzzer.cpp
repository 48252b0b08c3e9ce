// libFuzzer target: arbitrary bytes as a stored occurrence list of the word index, read and
// filtered against a fixed set of search intervals. The first byte chooses whether the rest is
// taken as the stored (deflated) list itself or as the inflated entries, which are then deflated
// here so that the order check and the merge see arbitrary entries, not only zlib's refusals;
// and whether the list is read whole or in small pieces and rising level ranges, as the search
// reads lists side by side.
#include <zlib.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/occurrencelist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kodex::search;
    if (size == 0) return 0;
    static const std::vector<tintervals> intervals = {{1, 10, 1, 5, 1},
                                                      {1, 11, 8, 8, 8},
                                                      {2, 20, 100, 1000, 100},
                                                      {3, 30, 0x7ffffff0, 0x7fffffff, 0x7ffffff0}};
    const tlistfilter filter{(data[0] & 2) != 0, (data[0] & 4) != 0};
    // Bit 3 makes the reader stop early, as for a word searched alone near the group limit.
    const size_t enough = (data[0] & 8) != 0 ? size_t(data[0] >> 4) : SIZE_MAX;
    std::vector<tvyskytyex> out;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    if (data[0] & 1) {
        std::vector<Bytef> stored(compressBound(uLong(length)));
        uLongf storedLength = uLongf(stored.size());
        if (compress(stored.data(), &storedLength, reinterpret_cast<const Bytef*>(bytes),
                     uLong(length)) != Z_OK)
            return 0;
        readOccurrenceList(reinterpret_cast<const char*>(stored.data()), qsizetype(storedLength),
                           intervals, filter, 3, 1, out, enough);
    } else if (data[0] & 16) {
        // Pieces of 1 to 8 bytes, level ranges growing by powers of two.
        const qsizetype piece = 1 + (data[0] >> 5);
        qsizetype at = 0;
        toccurrencestream stream(
            [&]() -> std::pair<const char*, qsizetype> {
                const qsizetype n = std::min(piece, length - at);
                const char* p = bytes + at;
                at += n;
                return {p, n};
            },
            intervals, filter, 3, 1);
        qint64 bound = 1;
        while (!stream.finished() && bound < (qint64(1) << 33)) {
            const size_t before = out.size();
            if (stream.take(bound, out) != tlistdamage::none) break;
            for (size_t i = before; i < out.size(); ++i)
                if (out[i].idh >= bound) __builtin_trap();
            bound *= 2;
        }
    } else {
        const std::vector<char> copy(bytes, bytes + length);
        readOccurrenceList(copy.data(), length, intervals, filter, 3, 1, out, enough);
    }
    if (out.size() > enough) __builtin_trap();
    // Whatever was kept must lie in an interval and keep the list's order.
    for (size_t i = 0; i < out.size(); ++i) {
        bool inside = false;
        for (const tintervals& in : intervals)
            inside = inside || (in.first <= out[i].idh && out[i].idh <= in.last);
        if (!inside) __builtin_trap();
        if (i > 0 && out[i].idh < out[i - 1].idh) __builtin_trap();
    }
    return 0;
}
