// libFuzzer target: arbitrary bytes as the body of Kodex's own search index file. The header
// (magic, format, length, checksum) is written here around the input, so that the checks of
// every length and offset and then the dictionary look-ups and the list cursors see arbitrary
// content, not only the checksum's refusals. Whatever the file holds, opening it must either
// refuse it or give an index whose every look-up and cursor stays inside it; cursors keep only
// entries inside the search intervals, in strictly rising order.
#include <zlib.h>

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "search/searchindex.h"

namespace {

void put32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kodex::search;
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray file("KDXSIDX1", 8);
    put32(file, 1);
    put32(file, 0);
    const quint64 length = 32 + quint64(size);
    put32(file, quint32(length));
    put32(file, quint32(length >> 32));
    put32(file, quint32(crc32(crc32(0L, Z_NULL, 0), data, uInt(size))));
    put32(file, 0);
    file += body;
    // The stamp the body names, so that the checks decide, not the stamp.
    QString stamp;
    if (size >= 4) {
        const quint32 n = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 |
                          quint32(data[3]) << 24;
        if (n <= size - 4) stamp = QString::fromUtf8(body.constData() + 4, qsizetype(n));
    }
    const auto index = tsearchindex::fromBytes(file, stamp);
    if (!index) return 0;

    static const std::vector<tintervals> intervals = {{1, 10, 1, 5, 1},
                                                      {1, 11, 8, 8, 8},
                                                      {2, 20, 100, 1000, 100},
                                                      {3, 30, 0x7ffffff0, 0x7fffffff, 0x7ffffff0}};
    index->covers(intervals);
    std::vector<int> words;
    for (const char* probe : {"", "A", "PODLE", "\xc8", "ZZZZ"}) {
        index->word(QByteArray(probe));
        index->wordsStartingWith(QByteArray(probe), words);
        index->formsOf(QByteArray(probe), words);
    }
    for (const int w : words)
        if (w < 0 || w >= index->wordCount()) __builtin_trap();
    const tlistfilter filters[] = {{true, false}, {false, true}};
    for (int w = 0; w < index->wordCount(); ++w) {
        if (index->word(index->wordBytes(w)) != w) __builtin_trap();
        if (!index->hasList(w) || index->damaged(w)) continue;
        for (int mode = 0; mode < 2; ++mode) {
            tindexcursor cursor(*index, w, intervals, filters[mode], 3, 1);
            qint64 previous = std::numeric_limits<qint64>::min();
            qint64 target = 0;
            while (cursor.valid()) {
                const tvyskytyex& x = cursor.current();
                bool inside = false;
                for (const tintervals& in : intervals)
                    inside = inside || (in.first <= x.idh && x.idh <= in.last);
                const qint64 key = qint64(x.idh) << 32 | quint32(x.offset);
                if (!inside || key <= previous) __builtin_trap();
                previous = key;
                if (mode == 0) {
                    cursor.next();
                } else {
                    // Skipping ahead as a group does, block by block.
                    target = std::max<qint64>(target, x.blockstart) + 7;
                    cursor.seekBlock(target);
                    if (cursor.valid() && cursor.current().blockstart < target) __builtin_trap();
                }
            }
        }
    }
    return 0;
}
