// The comparison of two versions as the comparison view shows it.
#include "history/compareview.h"

#include <QByteArray>
#include <algorithm>
#include <unordered_map>

#include "core/helpers.h"
#include "core/progress.h"
#include "core/protocol.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "viewer/labels.h"
#include "viewer/storedtext.h"

namespace kodex::history {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// A heading has a depth from 1 to 6 and a kind other than 'O'. Whether a pair counts as a heading
// is decided from the provision that provisionOf returns.
bool isHeadingProvision(const tcprovision& p) {
    return p.hierarchie >= 1 && p.hierarchie <= 6 && p.druhtextu != QLatin1Char('O');
}

// The end of the first line of a text: the index of its first CR or LF, or end.
int firstLineEnd(const char16_t* text, int end) {
    for (int k = 0; k < end; ++k)
        if (text[k] == kCr || text[k] == kLf) return k;
    return end;
}

struct trowspan {
    int start, end;  // relative to the text, end inclusive; end < start for an empty row
};

// Each row after the first starts at a non-blank character, so an empty row ({0, -1}) can only be
// the first one, when the text starts with CR or LF. The loop always moves forward: when rowEnd
// gives s - 1, the character at s is CR or LF, and nextRowStart skips it. For example, "\r\n"
// alone gives one row {0, -1}.
std::vector<trowspan> rowsOf(const char16_t* text, int end) {
    std::vector<trowspan> rows;
    int s = 0;
    while (s < end) {
        const int e = rowEnd(text, s, end);
        rows.push_back({s, e});
        s = nextRowStart(text, e, end);
    }
    return rows;
}

}  // namespace

// Example: with s = 0 and a long text that has a blank at 57, the row ends at 57 with the blank
// included. If there is no blank among the 60 characters, the row is cut hard at s + 59. For
// "ab\r\n" with end 4, e starts at 3 and the CR at 2 gives 1.
int rowEnd(const char16_t* text, int s, int end) {
    int e = end - 1;
    if (s + kRowChars - 1 < end) {
        e = s + kRowChars - 1;
        for (int k = s + kRowChars - 1; k >= s; --k) {
            if (text[k] <= 32) {
                e = k;
                break;
            }
        }
    }
    for (int k = s; k <= e; ++k)
        if (text[k] == kCr || text[k] == kLf) return k - 1;
    return e;
}

int nextRowStart(const char16_t* text, int e, int end) {
    int k = e + 1;
    while (k < end && text[k] <= 32) ++k;
    return k;
}

void tcomparison::readSide(db::Transaction& data, tside& side, qint32 first, qint32 last,
                           qint32 level, bool showProgress) {
    side.buffer.clear();
    side.buffer.reserve(102400);
    side.provisions.clear();
    qint32 start = first;
    // The level ids are walked downwards one at a time, matching the query below, which takes ids
    // from start to last as the act's ordered levels. For example, if level 120 has depth 8 and
    // 118 is a heading of depth 3, then start becomes 118. If no heading is found, the walk ends
    // at first.
    if (level > 0) {
        // The unit starts at the enclosing heading of depth at most 6.
        db::Statement one(data);
        one.prepare(
            QStringLiteral("select U.HIERARCHIE, U.DRUHTEXTU from HLADINY H, USTANOVENI U "
                           "where H.ID=:ID and U.ID=H.USTANOVENI"));
        start = level;
        for (;;) {
            one.setInt(QStringLiteral("ID"), start);
            one.execute();
            if (one.next()) {
                const qint64 depth = one.getInt(0);
                const QString kind = one.getString(1);
                // The statement is closed before the next execute because it is run again for
                // every id.
                one.close();
                if (depth <= 6 && kind != QStringLiteral("O") && kind != QStringLiteral("R")) break;
            }
            if (start <= first) break;
            --start;
        }
    }
    db::Statement st(data);
    st.prepare(QStringLiteral(
        "select H.ID as IDH, U.ID, U.PREDCHUDCE, U.HIERARCHIE, U.DRUHTEXTU, U.NAZEV, U.TEXT from "
        "HLADINY H, USTANOVENI U where H.USTANOVENI=U.ID and H.ID>=:HZACATEK and H.ID<=:HKONEC "
        "order by H.ID"));
    st.setInt(QStringLiteral("HZACATEK"), start);
    st.setInt(QStringLiteral("HKONEC"), last);
    st.execute();
    QByteArray stored;
    bool firstRecord = true;
    qint32 unitDepth = 0;
    tprogress& progress = currentProgress();
    while (st.next()) {
        if (showProgress) progress.step();
        tcprovision p;
        p.idh = qint32(st.getInt(0));
        p.idu = qint32(st.getInt(1));
        p.predchudce = qint32(st.getInt(2));
        p.hierarchie = qint32(st.getInt(3));
        const QString kind = st.getString(4);
        p.druhtextu = kind.isEmpty() ? QChar() : kind.front();
        // Records of kind 'R' are dropped before the unit check, so they never fix unitDepth or
        // end the unit.
        if (p.druhtextu == QLatin1Char('R')) continue;
        if (level > 0) {
            // The unit ends at the first later record that is shallower than its first record, or
            // at the same depth and not of kind 'O'. A first record of depth 0 ends the unit after
            // itself. For example, with depth 3, the depths 4, 5 and 4 are kept, and the next 3 of
            // kind 'T' stops the reading.
            if (firstRecord) {
                unitDepth = p.hierarchie;
            } else if (unitDepth == 0 || p.hierarchie < unitDepth ||
                       (p.hierarchie == unitDepth && p.druhtextu != QLatin1Char('O'))) {
                st.close();
                break;
            }
        }
        firstRecord = false;
        p.nazev = st.getString(5);
        st.getBlob(6, stored, 4096);
        const qsizetype length = viewer::decodedLength(stored);
        p.start = qint32(side.buffer.size());
        // Two characters beyond the decoded length are reserved, then the buffer is cut back to
        // what was actually written. The closing CR LF below may then reuse that room.
        side.buffer.resize(side.buffer.size() + size_t(length) + 2);
        const qsizetype written = viewer::decodeStoredText(stored, side.buffer.data() + p.start);
        side.buffer.resize(size_t(p.start + written));
        // Every provision ends in CR LF, which counts in its length. For example, a stored "abc"
        // becomes "abc\r\n" with length 5, so firstLineEnd and rowEnd always find a line end.
        if (written < 2 || side.buffer[side.buffer.size() - 2] != kCr ||
            side.buffer.back() != kLf) {
            side.buffer.push_back(kCr);
            side.buffer.push_back(kLf);
        }
        p.length = qint32(side.buffer.size()) - p.start;
        side.provisions.push_back(std::move(p));
    }
}

// The provisions paired through their first wording: matched pairs in order, and in every gap
// the provisions only in the new list before those only in the old one. The probes alternate
// between the lists and the first partner found on either side fixes where the lists meet.
void tcomparison::pairProvisions() {
    const tprov& o = old_.provisions;
    const tprov& n = new_.provisions;
    const int no = int(o.size()), nn = int(n.size());
    std::unordered_map<qint32, std::vector<int>> inOld, inNew;
    // The positions are pushed in ascending order, so each list in the index is sorted and
    // lower_bound in firstFrom finds the first position at or after from that has the key.
    for (int k = 0; k < no; ++k) inOld[o[size_t(k)].predchudce].push_back(k);
    for (int k = 0; k < nn; ++k) inNew[n[size_t(k)].predchudce].push_back(k);
    auto firstFrom = [](const std::unordered_map<qint32, std::vector<int>>& index, qint32 key,
                        int from) {
        const auto it = index.find(key);
        if (it == index.end()) return -1;
        const auto pos = std::lower_bound(it->second.begin(), it->second.end(), from);
        return pos == it->second.end() ? -1 : *pos;
    };
    map_.clear();
    int i = 0, j = 0;
    while (i < nn || j < no) {
        // Equal first wordings at both heads form a pair. The pair counts as the same text only
        // when the provision ids are equal.
        if (i < nn && j < no && n[size_t(i)].predchudce == o[size_t(j)].predchudce) {
            map_.push_back({n[size_t(i)].idu == o[size_t(j)].idu, j, i, {}});
            ++i;
            ++j;
            continue;
        }
        // Example: new wordings [A, B, C] and old [X, B, C]. A has no partner in old and X none in
        // new, then B is found at old 1. So A is added as new-only and X as old-only, and the next
        // pass pairs B and then C. When no partner is found, pairNew and pairOld stay at the ends,
        // all the rest is unpaired and the loop ends.
        int p = i, q = j;
        int pairNew = nn, pairOld = no;
        while (p < nn || q < no) {
            if (p < nn) {
                const int x = firstFrom(inOld, n[size_t(p)].predchudce, j);
                if (x >= 0) {
                    pairNew = p;
                    pairOld = x;
                    break;
                }
                ++p;
            }
            if (q < no) {
                const int y = firstFrom(inNew, o[size_t(q)].predchudce, i);
                if (y >= 0) {
                    pairNew = y;
                    pairOld = q;
                    break;
                }
                ++q;
            }
        }
        for (int k = i; k < pairNew; ++k) map_.push_back({false, -1, k, {}});
        for (int k = j; k < pairOld; ++k) map_.push_back({false, k, -1, {}});
        // The new heads are exactly the partner found, so the next pass pairs them at once. Every
        // entry has at least one side.
        i = pairNew;
        j = pairOld;
    }
}

bool tcomparison::open(db::Transaction& data, const list::tregisters& registers,
                       const tcompareparams& params, tprotocol* testLog) {
    const qint32 oi = registers.versions.versionIndex(params.oldIdn);
    const qint32 ni = registers.versions.versionIndex(params.newIdn);
    if (oi < 0 || ni < 0) return false;
    const list::tversion& ov = registers.versions.at(oi);
    const list::tversion& nv = registers.versions.at(ni);
    wholeAct_ = params.oldLevel == -1 && params.newLevel == -1;
    newDate_ = nv.effectiveFrom;
    differences_ = 0;
    lines_.clear();

    const auto actNumber = [&registers](qint32 act, const char* text, int day) {
        const list::tregulation* r = registers.acts.find(act);
        if (r == nullptr) return QString();
        return QString::fromUtf8(text)
            .arg(r->number)
            .arg(r->year)
            .arg(list::dateText(day))
            .trimmed();
    };
    // The old version is valid until the day before the new one takes effect, for example to day
    // 99 when newDate_ is 100. A date of 0 or kOpenEndDate is kept as it is.
    const int dayBefore = newDate_ > 0 && newDate_ < kOpenEndDate ? newDate_ - 1 : newDate_;
    rightLabel_ = actNumber(nv.causingAct, "Ve znění %1/%2 platném od %3", newDate_);
    leftLabel_ = actNumber(ov.causingAct, "Ve znění %1/%2 platném do %3", dayBefore);

    const bool progress = wholeAct_ && !params.computeOnly;
    if (progress)
        currentProgress().show(std::max(0, ov.lastLevel - ov.firstLevel + 1) +
                                   std::max(0, nv.lastLevel - nv.firstLevel + 1) + 2,
                               QStringLiteral("Porovnávám znění předpisu"));
    try {
        readSide(data, old_, ov.firstLevel, ov.lastLevel, params.oldLevel, progress);
        readSide(data, new_, nv.firstLevel, nv.lastLevel, params.newLevel, progress);
    } catch (...) {
        // The progress is hidden before rethrowing so that a reading error does not leave it on
        // screen.
        if (progress) currentProgress().hide();
        throw;
    }
    if (progress) currentProgress().hide();
    // The rows can only be built after the pairs exist, because every row refers to a pair index
    // in map_.
    pairProvisions();
    const qint32 actId = registers.acts.at(nv.act).id;
    buildRows(registers, data, testLog, registers.acts.actLabel(actId, true),
              registers.acts.actLabel(nv.causingAct, false));

    const qint32 show = params.showLevel != -1 ? params.showLevel : params.oldLevel;
    initialRow_ = 0;
    // When show is 0 or less, the loop does not run and the first row is shown. Otherwise the
    // first row of the first pair with that level on either side is shown.
    for (int r = 0; r < int(lines_.size()) && show > 0; ++r) {
        const tprovmapentry& e = map_[size_t(lines_[size_t(r)].pair)];
        if ((e.old >= 0 && old_.provisions[size_t(e.old)].idh == show) ||
            (e.nw >= 0 && new_.provisions[size_t(e.nw)].idh == show)) {
            initialRow_ = r;
            break;
        }
    }
    return true;
}

void tcomparison::buildRows(const list::tregisters& registers, db::Transaction& data,
                            tprotocol* testLog, const QString& actLabel,
                            const QString& versionLabel) {
    std::vector<char> changedOld, changedNew;
    for (int k = 0; k < int(map_.size()); ++k) {
        const tprovmapentry& e = map_[size_t(k)];
        // A provision on one side only counts as one difference and is shown wholly changed.
        if (e.old < 0 || e.nw < 0) {
            ++differences_;
            addRows(k, false, nullptr, nullptr);
            continue;
        }
        const tcprovision& po = old_.provisions[size_t(e.old)];
        const tcprovision& pn = new_.provisions[size_t(e.nw)];
        const bool heading = isHeadingProvision(po);
        // An empty row, whose starts stay -1, goes before each heading except at the very top. It
        // carries the heading's pair so that navigation can treat it as part of the heading.
        if (heading && !lines_.empty()) {
            tline empty;
            empty.pair = k;
            lines_.push_back(empty);
        }
        if (e.same) {
            addRows(k, heading, nullptr, nullptr);
            continue;
        }
        // The comparison fills scratch_ with spans given as positions in the whole buffers, so
        // po.start and pn.start are subtracted below. A count below 1 means there is no usable
        // map.
        const int count = compareTexts(old_.buffer.data(), po.start, po.length, new_.buffer.data(),
                                       pn.start, pn.length, scratch_);
        if (count < 1) {
            if (testLog != nullptr) {
                testLog->line(QStringLiteral("Kvirodif"));
                testLog->text(QStringLiteral("Předpis : "));
                testLog->line(actLabel);
                testLog->text(QStringLiteral("Ve znění: "));
                testLog->line(versionLabel);
                testLog->text(QStringLiteral("Ustanov.: "));
                testLog->line(viewer::levelPathLabel(data, registers, pn.idh, false, false));
                testLog->line(
                    QStringLiteral("Chyba   : Špatná délka srovnávací mapy (%1)").arg(count));
                testLog->separator();
            }
            // With all-zero maps, a provision that could not be compared is shown without marks
            // and adds no difference.
            changedOld.assign(size_t(po.length), 0);
            changedNew.assign(size_t(pn.length), 0);
            addRows(k, heading, &changedOld, &changedNew);
            continue;
        }
        changedOld.assign(size_t(po.length), 0);
        changedNew.assign(size_t(pn.length), 0);
        // Each span that is not equal counts as one difference. For example, startA = po.start + 5
        // with lengthA 3 marks characters 5, 6 and 7 of the old text.
        for (const tsrovmapentry& m : scratch_) {
            if (m.kind == kPairEqual) continue;
            ++differences_;
            for (int c = m.startA; c < m.startA + m.lengthA; ++c)
                changedOld[size_t(c - po.start)] = 1;
            for (int c = m.startB; c < m.startB + m.lengthB; ++c)
                changedNew[size_t(c - pn.start)] = 1;
        }
        addRows(k, heading, &changedOld, &changedNew);
    }
}

// Rows of one pair. Without change maps a side alone is wholly changed and a pair on both
// sides is unchanged.
void tcomparison::addRows(int pair, bool heading, const std::vector<char>* changedOld,
                          const std::vector<char>* changedNew) {
    const tprovmapentry& e = map_[size_t(pair)];
    const bool alone = e.old < 0 || e.nw < 0;
    struct tsideview {
        const char16_t* text = nullptr;
        int base = 0, length = 0, headingEnd = 0;
        std::vector<trowspan> rows;
    } sides[2];
    for (int s = 0; s < 2; ++s) {
        const int index = s == 0 ? e.old : e.nw;
        if (index < 0) continue;
        const tside& side = s == 0 ? old_ : new_;
        const tcprovision& p = side.provisions[size_t(index)];
        sides[s].text = side.buffer.data() + p.start;
        sides[s].base = p.start;
        sides[s].length = p.length;
        sides[s].headingEnd = heading ? firstLineEnd(sides[s].text, p.length) : 0;
        sides[s].rows = rowsOf(sides[s].text, p.length);
    }
    // Row r of the old side stands beside row r of the new side. For example, 3 old rows and 5 new
    // rows give 5 lines, and the last two have an empty old side.
    const size_t count = std::max(sides[0].rows.size(), sides[1].rows.size());
    for (size_t r = 0; r < count; ++r) {
        tline line;
        line.pair = pair;
        for (int s = 0; s < 2; ++s) {
            const tsideview& v = sides[s];
            // A missing row or an empty row leaves that side's start and end at -1 and its flags
            // at zero.
            if (r >= v.rows.size() || v.rows[r].end < v.rows[r].start) continue;
            const trowspan span = v.rows[r];
            const std::vector<char>* changed = s == 0 ? changedOld : changedNew;
            auto& flags = s == 0 ? line.oldFlags : line.newFlags;
            for (int c = span.start; c <= span.end; ++c) {
                std::uint8_t f = 0;
                if (alone || (changed != nullptr && (*changed)[size_t(c)] != 0)) f |= kFlagChanged;
                if (c < v.headingEnd) f |= kFlagHeading;
                // c - span.start stays below 60 because rowEnd never makes a row longer than
                // kRowChars. The flags of heading characters mark only the first line of the text.
                flags[size_t(c - span.start)] = f;
                if (f & kFlagChanged) line.changed = true;
            }
            (s == 0 ? line.oldStart : line.newStart) = v.base + span.start;
            (s == 0 ? line.oldEnd : line.newEnd) = v.base + span.end;
        }
        lines_.push_back(line);
    }
}

QString tcomparison::rowText(int row, bool oldSide) const {
    const tline& l = lines_[size_t(row)];
    const int start = oldSide ? l.oldStart : l.newStart;
    const int end = oldSide ? l.oldEnd : l.newEnd;
    if (start < 0 || end < start) return {};
    const std::vector<char16_t>& buffer = oldSide ? old_.buffer : new_.buffer;
    // The start and end are inclusive, so the length is end - start + 1.
    return QString(reinterpret_cast<const QChar*>(buffer.data() + start), end - start + 1);
}

QString tcomparison::firstLine(int pair, bool oldSide) const {
    const tprovmapentry& e = map_[size_t(pair)];
    const int index = oldSide ? e.old : e.nw;
    if (index < 0) return {};
    const tside& side = oldSide ? old_ : new_;
    const tcprovision& p = side.provisions[size_t(index)];
    const char16_t* text = side.buffer.data() + p.start;
    return QString(reinterpret_cast<const QChar*>(text), firstLineEnd(text, p.length));
}

const tcprovision& tcomparison::provisionOf(int pair) const {
    const tprovmapentry& e = map_[size_t(pair)];
    // Every pair has at least one side, so when the old side is absent the new index is valid.
    return e.old >= 0 ? old_.provisions[size_t(e.old)] : new_.provisions[size_t(e.nw)];
}

bool tcomparison::isHeading(int pair) const { return isHeadingProvision(provisionOf(pair)); }

int tcomparison::firstRowOf(int pair) const {
    // lower_bound works because buildRows adds rows in ascending pair order. A pair found here has
    // at least one row, because each provision's text holds at least CR LF.
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), pair,
                                     [](const tline& l, int p) { return l.pair < p; });
    if (it == lines_.end() || it->pair != pair) return -1;
    int r = int(it - lines_.begin());
    // The empty row before a heading belongs to it but is not where it starts.
    if (lines_[size_t(r)].oldStart < 0 && lines_[size_t(r)].newStart < 0 &&
        r + 1 < int(lines_.size()) && lines_[size_t(r) + 1].pair == pair)
        ++r;
    return r;
}

int tcomparison::nextDifference(int row) const {
    // The rest of the changed run of the row's own pair is skipped, and then the first changed row
    // after it is returned. For example, if rows 3 to 5 of pair 2 are changed and row 8 is
    // changed, starting at 3 gives 8.
    const int n = int(lines_.size());
    if (row < 0 || row >= n) return -1;
    int r = row;
    const int pair = lines_[size_t(row)].pair;
    while (r < n && lines_[size_t(r)].changed && lines_[size_t(r)].pair == pair) ++r;
    for (; r < n; ++r)
        if (lines_[size_t(r)].changed && r != row) return r;
    return -1;
}

int tcomparison::previousDifference(int row) const {
    // The search starts above row, finds the nearest changed row, and then goes back to the start
    // of its run within the same pair. For example, starting at 8 with rows 3 to 5 changed in one
    // pair gives 3.
    int r = std::min(row, int(lines_.size())) - 1;
    while (r >= 0 && !lines_[size_t(r)].changed) --r;
    if (r < 0) return -1;
    const int pair = lines_[size_t(r)].pair;
    while (r > 0 && lines_[size_t(r) - 1].changed && lines_[size_t(r) - 1].pair == pair) --r;
    return r;
}

int tcomparison::nextHeading(int row) const {
    const int n = int(lines_.size());
    if (row < 0 || row >= n) return -1;
    const int pair = lines_[size_t(row)].pair;
    for (int r = row + 1; r < n; ++r) {
        const int p = lines_[size_t(r)].pair;
        // Rows of the current pair are passed over, so the result is a different heading, taken at
        // its first row after its empty row.
        if (p != pair && isHeading(p)) return firstRowOf(p);
    }
    return -1;
}

int tcomparison::previousHeading(int row) const {
    const int n = int(lines_.size());
    if (row <= 0 || row > n) return -1;
    for (int r = row - 1; r >= 0; --r) {
        const int p = lines_[size_t(r)].pair;
        if (!isHeading(p)) continue;
        const int first = firstRowOf(p);
        // When row lies inside a heading past its first row, this returns that heading's own
        // start.
        if (first < row) return first;
    }
    return -1;
}

std::vector<tcontententry> tcomparison::contents(int depth) const {
    std::vector<tcontententry> list;
    for (int k = 0; k < int(map_.size()); ++k) {
        const tcprovision& p = provisionOf(k);
        if (p.hierarchie < 1 || p.hierarchie > depth || p.nazev.trimmed().isEmpty() ||
            p.druhtextu == QLatin1Char('O'))
            continue;
        list.push_back({k, true});
    }
    // An entry is unchanged only when every pair from it up to the next entry is the same. For
    // example, entries at pairs 4 and 9 are decided by pairs 4 to 8. Pairs before the first entry
    // belong to no entry.
    for (size_t i = 0; i < list.size(); ++i) {
        const int end = i + 1 < list.size() ? list[i + 1].pair : int(map_.size());
        for (int k = list[i].pair; k < end; ++k) {
            if (!map_[size_t(k)].same) {
                list[i].unchanged = false;
                break;
            }
        }
    }
    return list;
}

int tcomparison::nextContentDepth(int depth, bool more) const {
    const size_t count = contents(depth).size();
    int d = depth;
    for (;;) {
        // The depth cycles from 1 to 9. For example, going more detailed from 6 tries 7, 8, 9, 1
        // and so on, and returns 6 itself after a whole cycle that found no other count.
        d = more ? (d >= 9 ? 1 : d + 1) : (d <= 1 ? 9 : d - 1);
        if (d == depth) return d;
        const size_t now = contents(d).size();
        if (now != 0 && now != count) return d;
    }
}

QString tcomparison::caption(db::Transaction& data, const list::tregisters& registers, int row) {
    if (row < 0 || row >= int(lines_.size())) return {};
    // The label is cached in the pair entry, so the path is read from the database only once for
    // each pair. That cache is why the method is not const.
    tprovmapentry& e = map_[size_t(lines_[size_t(row)].pair)];
    if (e.label.isEmpty()) {
        const tcprovision& p =
            e.nw >= 0 ? new_.provisions[size_t(e.nw)] : old_.provisions[size_t(e.old)];
        e.label = viewer::levelPathLabel(data, registers, p.idh, true, false);
    }
    return QStringLiteral("%1  -  změna od %2").arg(e.label, list::dateText(newDate_));
}

}  // namespace kodex::history
