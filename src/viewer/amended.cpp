// The rule for amended places.
#include "viewer/amended.h"

#include "core/config.h"

namespace kodex::viewer {

tnovelsrule tnovelsrule::fromOptions() {
    const toptions& o = options();
    return {o.showNovels, o.showNovelsDays};
}

bool tnovelsrule::bold(qint32 date, qint32 validFrom) const {
    if (mode == kNovelsAlwaysBold) return true;
    // The difference is taken in 64 bits, so extreme values cannot overflow. With days 30, a
    // difference of 29 is bold and 30 is not; a date before validFrom gives a negative difference
    // and is bold.
    if (mode == kNovelsBoldForPeriod) return qint64(date) - qint64(validFrom) < qint64(days);
    return false;
}

}  // namespace kodex::viewer
