// libFuzzer target: arbitrary bytes as the stored form of an integer set (the marked acts kept
// in the profile database), loaded from an offset the first byte chooses. A load either fails
// with ESetOfInteger and leaves the set empty, or gives a set whose members come out in order,
// whose stored form loads back to an equal set, and that the set operations treat consistently.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "core/tsetofinteger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kodex::tsetofinteger;
    if (size == 0) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype offset = qsizetype(data[0] & 7);
    tsetofinteger set;
    set.add(5);
    qsizetype end = 0;
    try {
        end = set.loadFrom(bytes, offset);
    } catch (const kodex::ESetOfInteger&) {
        if (!set.isEmpty() || set.count() != 0) __builtin_trap();
        return 0;
    }
    if (end < offset || end > bytes.size()) __builtin_trap();
    const std::vector<qint32> members = set.toVector();
    if (qsizetype(members.size()) != set.count()) __builtin_trap();
    for (size_t i = 1; i < members.size(); ++i)
        if (members[i - 1] >= members[i]) __builtin_trap();
    for (qint32 v : members)
        if (!set.contains(v)) __builtin_trap();
    // The stored form loads back to the same members.
    tsetofinteger again;
    const QByteArray stored = set.toByteArray();
    if (again.loadFrom(stored) != stored.size() || !(again == set)) __builtin_trap();
    // Iteration by cursor agrees with toVector.
    size_t seen = 0;
    qint32 v = 0;
    for (bool more = again.first(v); more; more = again.next(v)) {
        if (seen >= members.size() || members[seen] != v) __builtin_trap();
        ++seen;
    }
    if (seen != members.size()) __builtin_trap();
    // A set minus itself is empty; with a few others the operations keep their laws.
    tsetofinteger other;
    for (qint32 m : {-1, 0, 1, 255, 256, 1000000}) other.add(m);
    tsetofinteger u = set;
    u.unionWith(other);
    tsetofinteger i = set;
    i.intersectWith(other);
    tsetofinteger d = set;
    d.subtract(other);
    if (u.count() != set.count() + other.count() - i.count()) __builtin_trap();
    if (d.count() != set.count() - i.count()) __builtin_trap();
    tsetofinteger self = set;
    self.subtract(set);
    if (!self.isEmpty()) __builtin_trap();
    return 0;
}
