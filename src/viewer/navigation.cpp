// The viewer's jump targets.
#include "viewer/navigation.h"

#include <algorithm>

namespace kodex::viewer {

const QString kNoFurtherAmended = QStringLiteral("Není další novelizované místo");
const QString kAmendedNotBold = QStringLiteral(
    "Změněný text není zvýrazněn tučně\r\n(viz hlavní menu Různé / Jak zobrazit novelizovaná "
    "místa)");

qint32 runIndexAt(const tdocument& document, qint32 position) {
    const auto& runs = document.runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), position,
                                        [](qint32 p, const trun& run) { return p < run.start; });
    return std::max<qint32>(0, qint32(after - runs.begin()) - 1);
}

qint32 paragraphJump(const txzonerec& zone, qint32 position, bool forward) {
    const qint32 count = qint32(zone.provisions.size());
    const qint32 from = zone.provisionAt(position);
    const auto isParagraph = [&](qint32 i) {
        const tprovision& p = zone.provisions[size_t(i)];
        return p.depth >= 1 && p.depth <= 6 && p.kind == QLatin1Char('T');
    };
    if (forward) {
        for (qint32 i = from + 1; i < count; ++i)
            if (isParagraph(i)) return zone.provisions[size_t(i)].start;
    } else {
        for (qint32 i = from - 1; i >= 0; --i)
            if (isParagraph(i)) return zone.provisions[size_t(i)].start;
    }
    return -1;
}

qint32 nextAmendedPlace(const tdocument& document, qint32 position) {
    const qint32 count = document.runCount();
    qint32 i = runIndexAt(document, position);
    while (i < count && document.runs[size_t(i)].amended) ++i;
    while (i < count && !document.runs[size_t(i)].amended) ++i;
    return i < count ? document.runs[size_t(i)].start : -1;
}

qint32 previousAmendedPlace(const tdocument& document, qint32 position) {
    qint32 i = runIndexAt(document, position - 1);
    while (i >= 0 && !document.runs[size_t(i)].amended) --i;
    if (i < 0) return -1;
    while (i > 0 && document.runs[size_t(i - 1)].amended) --i;
    return i == 0 ? -1 : document.runs[size_t(i)].start;
}

qint32 hitMarkAt(const txzonerec& zone, qint32 position) {
    const auto& marks = zone.hitMarks;
    const auto after =
        std::upper_bound(marks.begin(), marks.end(), position,
                         [](qint32 p, const thitmark& mark) { return p < mark.start; });
    return qint32(after - marks.begin()) - 1;
}

qint32 nextHit(const txzonerec& zone, qint32 position) {
    const auto& marks = zone.hitMarks;
    const qint32 count = qint32(marks.size());
    const qint32 at = hitMarkAt(zone, position);
    qint32 i = at + 1;
    if (at >= 0)
        while (i < count && marks[size_t(i)].start == marks[size_t(at)].start) ++i;
    while (i < count && marks[size_t(i)].wordNo != 1) ++i;
    return i < count ? marks[size_t(i)].start : -1;
}

qint32 previousHit(const txzonerec& zone, qint32 position) {
    const auto& marks = zone.hitMarks;
    qint32 i = hitMarkAt(zone, position);
    if (i < 0) return -1;
    if (marks[size_t(i)].end >= position) --i;
    while (i >= 0 && marks[size_t(i)].wordNo != 1) --i;
    return i >= 0 ? marks[size_t(i)].start : -1;
}

ttarget targetAt(const txzonerec& zone, qint32 position) {
    ttarget target;
    const tdocument& document = zone.document;
    if (position < 1 || position >= document.textLength() || document.runCount() == 0)
        return target;
    target.run = runIndexAt(document, position);
    const trun& run = document.runs[size_t(target.run)];
    target.provision = zone.provisionAt(position);
    target.linkNo = run.linkNo;
    target.exact = run.linkExact != 0;
    target.fileId = run.fileId;
    return target;
}

}  // namespace kodex::viewer
