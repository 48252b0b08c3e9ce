// The word search engine.
#include "search/engine.h"

#include <QSet>
#include <algorithm>
#include <bitset>

#include "core/interaction.h"
#include "core/progress.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "search/wordtokens.h"

namespace kodex::search {

namespace {

// SLOVO holds at most this many characters; a longer word cannot be in the index, and the
// database would refuse it as a parameter.
constexpr int kStoredWordLength = 60;

// Characters of other text allowed between the end of one word of a group and the next.
constexpr qint64 kNearness = 15;

const QString kTypedForm = QStringLiteral("select SLOVO, VYSKYTY from VYSKYTY where SLOVO=:SLOVO");
// Every form sharing a basic form with the word; each is then looked up in VYSKYTY. Joined with
// VYSKYTY in one statement, the optimizer may walk the whole index table for a word the
// dictionary does not know, which costs more than all the rest of a search.
const QString kForms = QStringLiteral(
    "select T.SLOVO from SLOVNIK S, SLOVNIK T where S.SLOVO=:SLOVO and S.ZAKLAD=T.ZAKLAD");
const QString kPrefix =
    QStringLiteral("select SLOVO, VYSKYTY from VYSKYTY where SLOVO starting with :SLOVO");

bool hasTextRange(const list::tversion& version) {
    return version.firstLevel > 0 && version.lastLevel > 0;
}

bool textOrder(const tvyskytyex& a, const tvyskytyex& b) {
    if (a.idh != b.idh) return a.idh < b.idh;
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.wordno != b.wordno) return a.wordno < b.wordno;
    return a.length < b.length;
}

bool near(const tvyskytyex& a, const tvyskytyex& b) {
    return qint64(b.position) <= qint64(a.position) + a.length + kNearness &&
           b.position != a.position;
}

bool hasDigit(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Hides the current progress however the search ends.
struct ProgressGuard {
    explicit ProgressGuard(int maximum) { currentProgress().show(maximum, text()); }
    ~ProgressGuard() { currentProgress().hide(); }
    static QString text() { return QStringLiteral("Probíhá hledání ..."); }
};

}  // namespace

int prefixCut(const QString& word) {
    if (hasDigit(word)) return 0;
    const auto length = word.size();
    if (length <= 3) return 0;
    if (length <= 5) return 1;
    if (length <= 7) return 2;
    if (length <= 9) return 3;
    return 4;
}

int prefixLimit(const QString& word) {
    const int cut = prefixCut(word);
    return int(word.size()) - cut + 2 * cut + 3;
}

QString damagedListMessage(const QString& form, const QString& word) {
    if (form == word)
        return QStringLiteral(
                   "Seznam výskytů slova „%1“ ve slovním rejstříku je poškozený, "
                   "slovo se proto nehledá.")
            .arg(form);
    return QStringLiteral(
               "Seznam výskytů slova „%1“ ve slovním rejstříku je poškozený, slovo "
               "„%2“ se proto nehledá.")
        .arg(form, word);
}

tsearchengine::tsearchengine(db::Transaction& data, const list::tregisters& registers)
    : data_(data), registers_(registers) {
    reader_.shrink();
}

int tsearchengine::groupLimit() const {
    if (editorial) return kNoGroupLimit;
    return options.allVersions ? kGroupLimitAllVersions : kGroupLimit;
}

int tsearchengine::queryWordCount() const {
    int count = 0;
    for (const QString& query : queries) count += wordCount(query);
    return count;
}

void tsearchengine::addVersionInterval(qint32 actIndex, qint32 versionIndex) {
    const list::tversion& v = registers_.versions.at(versionIndex);
    if (!hasTextRange(v)) return;
    intervals_.push_back(
        {registers_.acts.at(actIndex).id, v.changeEvent, v.firstLevel, v.lastLevel, v.firstLevel});
}

void tsearchengine::addActIntervals(qint32 actIndex, bool applySkip) {
    const list::tregulation& act = registers_.acts.at(actIndex);
    if (act.versionCount == 0) return;
    if (applySkip && options.skipAmendments && act.amending) return;
    const qint32 end = act.firstVersion + act.versionCount;
    if (options.allVersions) {
        for (qint32 i = act.firstVersion; i < end; ++i) addVersionInterval(actIndex, i);
        return;
    }
    qint32 taken = act.firstVersion;
    for (qint32 i = act.firstVersion + 1; i < end; ++i) {
        const list::tversion& v = registers_.versions.at(i);
        if (hasTextRange(v) && list::tregisters::valid(true, day_, v.effectiveFrom, 0)) taken = i;
    }
    addVersionInterval(actIndex, taken);
}

int tsearchengine::buildScope(const tscopecontext& context) {
    acts_.clear();
    intervals_.clear();
    intervals_.reserve(size_t(registers_.wordSearchIntervalSize));
    day_ = context.workingDay;
    const tsetofinteger& marked = context.marked ? *context.marked : registers_.marked;
    const tsetofinteger& filtered = context.filtered ? *context.filtered : registers_.shown;

    bool perAct = true;
    switch (options.scope) {
        case scopeOneAct:
            if (options.allVersions) {
                acts_.add(context.viewerActive ? context.viewerAct : context.listAct);
            } else if (context.viewerActive) {
                perAct = false;
                const qint32 index = registers_.versions.versionIndex(context.viewerIdn);
                const qint32 actIndex = registers_.acts.actIndex(context.viewerAct);
                if (index >= 0 && actIndex >= 0) addVersionInterval(actIndex, index);
            } else {
                perAct = false;
                const list::tversionref v = registers_.versionOnDate(context.listAct, day_, false);
                if (v.found && v.firstLevel > 0 && v.lastLevel > 0)
                    intervals_.push_back(
                        {context.listAct, v.changeEvent, v.firstLevel, v.lastLevel, v.firstLevel});
            }
            break;
        case scopeMarked:
            acts_.assign(marked);
            acts_.intersectWith(filtered);
            break;
        case scopeFiltered:
            acts_.assign(filtered);
            break;
        case scopeAll:
            acts_.assign(registers_.listed);
            break;
        case scopeFoundText: {
            perAct = false;
            std::vector<std::pair<qint32, qint32>> firstShown;  // act, its first row shown
            const auto& rows = context.foundRows;
            for (size_t i = 0; i < rows.size();) {
                size_t j = i + 1;
                while (j < rows.size() && rows[j].act == rows[i].act &&
                       rows[j].idn == rows[i].idn && rows[j].idh == rows[j - 1].idh + 1)
                    ++j;
                auto shown = std::find_if(firstShown.begin(), firstShown.end(),
                                          [&](const auto& p) { return p.first == rows[i].act; });
                if (shown == firstShown.end())
                    shown = firstShown.insert(firstShown.end(), {rows[i].act, rows[i].idh});
                intervals_.push_back(
                    {rows[i].act, rows[i].idn, rows[i].idh, rows[j - 1].idh, shown->second});
                acts_.add(rows[i].act);
                i = j;
            }
            break;
        }
        default:
            perAct = false;
            break;
    }
    if (perAct) {
        const bool applySkip = options.scope != scopeOneAct;
        for (qint32 i = 0; i < registers_.acts.count(); ++i)
            if (acts_.contains(registers_.acts.at(i).id)) addActIntervals(i, applySkip);
    }
    std::sort(intervals_.begin(), intervals_.end(),
              [](const tintervals& a, const tintervals& b) { return a.first < b.first; });
    // The found text may show a row twice (an act's heading as a heading and as the first row
    // of its block); the merge needs intervals that do not overlap.
    if (options.scope == scopeFoundText) {
        std::vector<tintervals> disjoint;
        for (tintervals in : intervals_) {
            if (!disjoint.empty() && in.first <= disjoint.back().last)
                in.first = disjoint.back().last + 1;
            if (in.first <= in.last) disjoint.push_back(in);
        }
        intervals_.swap(disjoint);
    }
    return int(intervals_.size());
}

bool tsearchengine::readRow(const QString& form, const QByteArray& stored, qint32 wordno,
                            std::vector<tvyskytyex>& out) {
    const tlistfilter filter{options.footnotes, options.comments};
    return reader_.read(stored.constData(), stored.size(), intervals_, filter, qint32(form.size()),
                        wordno, out, enough_) == tlistdamage::none;
}

void tsearchengine::lookUp(const QString& word, qint32 wordno, std::vector<tvyskytyex>& out) {
    const size_t before = out.size();
    QString damagedForm;
    db::Statement st(data_);
    // Reads every row the statement gives; returns the number of rows.
    const auto readRows = [&](int longest) {
        int rows = 0;
        while (st.next()) {
            ++rows;
            const QString form = st.getString(0);
            if (longest > 0 && form.size() > longest) continue;
            st.getBlob(1, reader_.blob(), kBlobStep);
            if (!readRow(form, reader_.blob(), wordno, out) && damagedForm.isEmpty())
                damagedForm = form;
        }
        return rows;
    };
    int rows = 0;
    if (word.size() <= kStoredWordLength) {
        // A form reached through two basic forms is read once.
        QStringList forms;
        if (options.typedFormOnly) {
            forms << word;
        } else {
            db::Statement formsOf(data_);
            formsOf.prepare(kForms);
            formsOf.setString(QStringLiteral("SLOVO"), word);
            formsOf.execute();
            QSet<QString> seen;
            while (formsOf.next()) {
                const QString form = formsOf.getString(0);
                if (!seen.contains(form) && form.size() <= kStoredWordLength) forms << form;
                seen.insert(form);
            }
        }
        if (!forms.isEmpty()) st.prepare(kTypedForm);
        for (const QString& form : forms) {
            st.setString(QStringLiteral("SLOVO"), form);
            st.execute();
            rows += readRows(0);
        }
    }
    if (!options.typedFormOnly && rows == 0) {
        const QString stem = word.left(word.size() - prefixCut(word));
        if (stem.size() <= kStoredWordLength) {
            st.prepare(kPrefix);
            st.setString(QStringLiteral("SLOVO"), stem);
            st.execute();
            readRows(prefixLimit(word));
        }
    }
    if (!damagedForm.isEmpty()) {
        // One damaged list spoils the word: a part of its occurrences would mislead more than
        // none, and the user is told which word was left out.
        out.resize(before);
        currentInteraction().error(damagedListMessage(damagedForm, word));
    }
}

bool tsearchengine::chainPass(std::vector<tvyskytyex>& occ, int words, bool ordered) {
    if (groupCount_ >= limit_) return false;
    std::vector<size_t> chain;
    chain.reserve(size_t(words));
    const size_t size = occ.size();
    for (size_t s = 0; s < size; ++s) {
        if (occ[s].taken != 0 || (ordered && occ[s].wordno != 1)) continue;
        chain.assign(1, s);
        std::bitset<256> used;
        used.set(size_t(occ[s].wordno) & 255);
        qint32 expected = 2;
        size_t last = s;
        while (chain.size() < size_t(words)) {
            const size_t k = last + 1;
            if (k >= size || occ[k].blockstart != occ[s].blockstart || !near(occ[last], occ[k]))
                break;
            last = k;
            const tvyskytyex& x = occ[k];
            if (x.taken != 0 || used.test(size_t(x.wordno) & 255) ||
                (ordered && x.wordno != expected))
                continue;
            chain.push_back(k);
            used.set(size_t(x.wordno) & 255);
            ++expected;
        }
        if (chain.size() < size_t(words)) continue;
        for (const size_t i : chain) occ[i].taken = 1;
        if (++groupCount_ >= limit_) return false;
    }
    return true;
}

void tsearchengine::group(std::vector<tvyskytyex>& occ, int words) {
    if (words <= 1) {
        for (tvyskytyex& x : occ) {
            if (groupCount_ >= limit_) break;
            x.taken = 1;
            ++groupCount_;
        }
        return;
    }
    if (chainPass(occ, words, true)) chainPass(occ, words, false);
}

void tsearchengine::run() {
    limit_ = groupLimit();
    groupCount_ = 0;
    actCount_ = 0;
    blockCount_ = 0;
    {
        ProgressGuard progress(queryWordCount());
        for (size_t g = 0; g < groups_.size(); ++g) {
            std::vector<tvyskytyex>& occ = groups_[g];
            occ.clear();
            if (groupCount_ >= limit_) continue;
            occ.reserve(kOccurrenceStep);
            const QStringList words = groupWords(queries[g]);
            // A word searched alone keeps only the first occurrences in text order, as many as
            // groups are still allowed; each list, sorted in that order, need give no more.
            enough_ = words.size() == 1 ? size_t(limit_ - groupCount_) : SIZE_MAX;
            for (qsizetype i = 0; i < words.size(); ++i) {
                lookUp(words[i], qint32(i + 1), occ);
                currentProgress().step();
            }
            std::sort(occ.begin(), occ.end(), textOrder);
            group(occ, int(words.size()));
        }
        std::vector<tvyskytyex> final;
        size_t taken = 0;
        for (const auto& occ : groups_)
            taken += size_t(std::count_if(occ.begin(), occ.end(),
                                          [](const tvyskytyex& x) { return x.taken != 0; }));
        final.reserve(taken);
        for (const auto& occ : groups_)
            std::copy_if(occ.begin(), occ.end(), std::back_inserter(final),
                         [](const tvyskytyex& x) { return x.taken != 0; });
        std::sort(final.begin(), final.end(), textOrder);
        groups_[0].swap(final);
        groups_[1] = std::vector<tvyskytyex>();
        groups_[2] = std::vector<tvyskytyex>();
        reader_.shrink();
    }
    const auto& result = groups_[0];
    if (result.empty()) return;
    actCount_ = 1;
    blockCount_ = 1;
    for (size_t i = 1; i < result.size(); ++i) {
        if (result[i].act != result[i - 1].act) ++actCount_;
        if (result[i].blockstart != result[i - 1].blockstart) ++blockCount_;
    }
}

}  // namespace kodex::search
