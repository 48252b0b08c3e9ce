// Whether the amended places of a provision are drawn in bold: the user's choice between
// always, never, and only for a number of days after the change took effect.
//
// Amended places are marked only where the change took effect with the version shown, so the
// age of the change is the viewer's date minus the effective date of that version.
#pragma once

#include <QtGlobal>

namespace kodex::viewer {

// The modes of the option "Show novels".
constexpr int kNovelsAlwaysBold = 0;
constexpr int kNovelsNeverBold = 1;
constexpr int kNovelsBoldForPeriod = 2;

// The stored choice: the option values "Show novels" and "Show novels days".
struct tnovelsrule {
    int mode = kNovelsAlwaysBold;
    int days = 30;

    // The rule of the current options.
    static tnovelsrule fromOptions();

    // True when amended text of a provision whose version took effect on validFrom is bold in
    // a viewer showing date: mode 0 always; mode 2 while date - validFrom is below the period;
    // mode 1 and any other value never.
    bool bold(qint32 date, qint32 validFrom) const;

    bool operator==(const tnovelsrule&) const = default;
};

}  // namespace kodex::viewer
