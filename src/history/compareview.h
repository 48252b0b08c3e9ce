// The comparison of two versions of an act, or of one provision with its sub-provisions, as
// the comparison view shows it: both sides read into text buffers, their provisions paired
// by their identity across versions, and the rows of 60 characters per side with the flags
// of changed and heading characters; the contents list, the difference and heading
// navigation and the window's labels. No window: the view, kodex-cli diff and the data check
// of test mode share it.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

#include "history/textcompare.h"

namespace kodex {
class tprotocol;
namespace db {
class Transaction;
}
namespace list {
class tregisters;
}
}  // namespace kodex

namespace kodex::history {

// One provision read for one side.
struct tcprovision {
    qint32 idh = 0;
    qint32 idu = 0;
    qint32 predchudce = 0;
    qint32 hierarchie = 0;
    QChar druhtextu;
    qint32 start = 0;  // index of the text in the side's buffer
    QString nazev;
    qint32 length = 0;  // of the text in the buffer, its closing CR LF included
};

using tprov = std::vector<tcprovision>;

// One displayed provision pair.
struct tprovmapentry {
    bool same = false;  // both sides present with the same provision text
    qint32 old = -1;    // index into the old list, -1 when absent
    qint32 nw = -1;     // index into the new list, -1 when absent
    QString label;      // the provision label with the act, filled when first needed
};

inline constexpr int kRowChars = 60;
inline constexpr std::uint8_t kFlagChanged = 1;
inline constexpr std::uint8_t kFlagHeading = 2;

// One row of the view.
struct tline {
    qint32 pair = 0;
    bool changed = false;
    qint32 oldStart = -1, oldEnd = -1;  // inclusive; -1 when the old side is empty
    std::array<std::uint8_t, kRowChars> oldFlags{};
    qint32 newStart = -1, newEnd = -1;
    std::array<std::uint8_t, kRowChars> newFlags{};
};

struct tcontententry {
    qint32 pair = 0;
    bool unchanged = false;
};

// What to compare. Both levels -1 compare the whole act.
struct tcompareparams {
    qint32 oldIdn = 0;
    qint32 newIdn = 0;
    qint32 oldLevel = -1;
    qint32 newLevel = -1;
    qint32 showLevel = -1;  // the level to position on; -1 for the old level
    bool computeOnly = false;
};

class tcomparison {
  public:
    // Reads both versions from data (active transaction), pairs and compares them and builds
    // the rows. False, with nothing built, when either version is not in the registers.
    // Unless computing only, shows the current progress while reading a whole act. With
    // testLog, a provision whose comparison gives no map is written to it ("Kvirodif") and
    // shown without marks. Raises db::Error when reading fails.
    bool open(db::Transaction& data, const list::tregisters& registers,
              const tcompareparams& params, tprotocol* testLog = nullptr);

    // The labels above the halves ("Ve znění n/y platném do/od date"), empty when the act that
    // made the version is unknown.
    const QString& leftLabel() const { return leftLabel_; }
    const QString& rightLabel() const { return rightLabel_; }
    int differences() const { return differences_; }
    int contentDepthStart() const { return wholeAct_ ? 6 : 9; }
    qint32 newDate() const { return newDate_; }
    // The row to show first: the first row of the provision at params.showLevel (the old
    // level when -1) on either side, else 0.
    int initialRow() const { return initialRow_; }

    const std::vector<tline>& rows() const { return lines_; }
    const std::vector<tprovmapentry>& pairs() const { return map_; }
    const tprov& oldProvisions() const { return old_.provisions; }
    const tprov& newProvisions() const { return new_.provisions; }

    // The texts read for each side, one provision after another, each ended by CR LF.
    QStringView oldText() const { return bufferView(old_); }
    QStringView newText() const { return bufferView(new_); }

    // The text of a side of a row (old when oldSide), at most 60 characters.
    QString rowText(int row, bool oldSide) const;
    // The first line of the text of a pair's provision on a side; empty when absent.
    QString firstLine(int pair, bool oldSide) const;
    // The provision of a pair that decides its depth and kind: the old one when present.
    const tcprovision& provisionOf(int pair) const;
    bool isHeading(int pair) const;

    // Navigation: the row to go to, or -1 when there is none.
    int nextDifference(int row) const;
    int previousDifference(int row) const;
    int nextHeading(int row) const;
    int previousHeading(int row) const;
    int firstRowOf(int pair) const;

    // The contents list at depth: pairs whose provision has a depth from 1 to depth, a name
    // and a kind other than "O".
    std::vector<tcontententry> contents(int depth) const;
    // The depth after one more (more true) or less detailed step from depth: the change
    // repeats until the list holds a different, non-zero number of entries or the depth is
    // back where it started.
    int nextContentDepth(int depth, bool more) const;

    // "label  -  změna od date" for the provision of row; reads its path label once.
    QString caption(db::Transaction& data, const list::tregisters& registers, int row);

  private:
    struct tside {
        std::vector<char16_t> buffer;
        tprov provisions;
    };
    static QStringView bufferView(const tside& side) {
        return QStringView(side.buffer.data(), qsizetype(side.buffer.size()));
    }
    void readSide(db::Transaction& data, tside& side, qint32 first, qint32 last, qint32 level,
                  bool showProgress);
    void pairProvisions();
    void buildRows(const list::tregisters& registers, db::Transaction& data, tprotocol* testLog,
                   const QString& actLabel, const QString& versionLabel);
    void addRows(int pair, bool heading, const std::vector<char>* changedOld,
                 const std::vector<char>* changedNew);

    tside old_, new_;
    std::vector<tprovmapentry> map_;
    std::vector<tline> lines_;
    int differences_ = 0;
    bool wholeAct_ = true;
    qint32 newDate_ = 0;
    int initialRow_ = 0;
    QString leftLabel_, rightLabel_;
    tsrovmapa scratch_;
};

// The end (inclusive) of the row that starts at s in text[0, end): at most 60 characters, cut
// after the last blank (code 32 or below) when the text goes on, and before the first CR or
// LF. May be s - 1 for an empty row.
int rowEnd(const char16_t* text, int s, int end);
// The start of the row after the one ending at e: past every character of code 32 or below.
int nextRowStart(const char16_t* text, int e, int end);

}  // namespace kodex::history
