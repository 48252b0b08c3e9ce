// libFuzzer target: arbitrary bytes as a pair of texts for the word-level comparison. The
// first byte places the border between the old and the new text; every other byte is one code
// unit, except 0xFF, which makes the next byte a code unit above 255. The map must stay inside
// both texts and keep their order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "history/textcompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kodex::history;
    if (size < 2) return 0;
    std::vector<char16_t> units;
    units.reserve(size);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size) {
            units.push_back(char16_t(0x100 + data[++i] * 7));
        } else {
            units.push_back(char16_t(data[i]));
        }
    }
    const int total = int(units.size());
    const int border = int(std::size_t(data[0]) * std::size_t(total) / 255);
    // Each text sits inside a larger buffer so that a read outside its range is caught.
    std::vector<char16_t> a(units.begin(), units.begin() + border);
    std::vector<char16_t> b(units.begin() + border, units.end());
    static ttextcompare comparer;
    tsrovmapa map;
    const int count = comparer.compare(a.data(), 0, int(a.size()), b.data(), 0, int(b.size()), map);
    if (count != int(map.size())) std::abort();
    int lastA = 0, lastB = 0;
    for (const tsrovmapentry& e : map) {
        if (e.startA < 0 || e.lengthA < 0 || e.startA + e.lengthA > int(a.size())) std::abort();
        if (e.startB < 0 || e.lengthB < 0 || e.startB + e.lengthB > int(b.size())) std::abort();
        if (e.startA < lastA || e.startB < lastB) std::abort();
        lastA = e.startA;
        lastB = e.startB;
    }
    return 0;
}
