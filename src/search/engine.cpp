// The word search engine.
#include "search/engine.h"

#include <QSet>
#include <algorithm>
#include <bitset>
#include <limits>

#include "core/interaction.h"
#include "core/progress.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "platform/cp1250.h"
#include "search/searchindex.h"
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
    : data_(data), registers_(registers) {}

tsearchengine::~tsearchengine() = default;
tsearchengine::tsearchengine(tsearchengine&&) noexcept = default;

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
    // The index's cover of the intervals is known again only when they stay as they were.
    const int coveredSaved = covered_;
    covered_ = -1;
    acts_.clear();
    std::vector<tintervals> previous;
    previous.swap(intervals_);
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
        // The same acts on the same day with the same options give the same intervals, which
        // the last build still holds: a second search in a session does not build them again.
        // The sets compare block by block, far cheaper than listing tens of thousands of acts.
        if (scopeKey_.valid && scopeKey_.scope == options.scope && scopeKey_.day == day_ &&
            scopeKey_.allVersions == options.allVersions &&
            scopeKey_.skipAmendments == options.skipAmendments &&
            scopeKey_.registersGeneration == registers_.generation && scopeKey_.acts == acts_) {
            intervals_.swap(previous);
            covered_ = coveredSaved;
            return int(intervals_.size());
        }
        intervals_.reserve(size_t(registers_.wordSearchIntervalSize));
        const std::vector<qint32> ids = acts_.toVector();
        const bool applySkip = options.scope != scopeOneAct;
        // Both the set and the register are ordered by act: one walk pairs them.
        const qint32 count = registers_.acts.count();
        qint32 i = 0;
        for (const qint32 id : ids) {
            while (i < count && registers_.acts.at(i).id < id) ++i;
            if (i < count && registers_.acts.at(i).id == id) addActIntervals(i, applySkip);
        }
        std::sort(intervals_.begin(), intervals_.end(),
                  [](const tintervals& a, const tintervals& b) { return a.first < b.first; });
        scopeKey_ = {true,         options.scope,           day_, options.allVersions,
                     options.skipAmendments, registers_.generation, acts_};
        return int(intervals_.size());
    }
    scopeKey_.valid = false;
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

db::Statement& tsearchengine::statement(std::unique_ptr<db::Statement>& slot,
                                        const QString& sql) {
    // Prepared once for the engine's life: a search costs a few executions, not preparations.
    if (!slot) {
        auto prepared = std::make_unique<db::Statement>(data_);
        prepared->prepare(sql);
        slot = std::move(prepared);
    }
    return *slot;
}

void tsearchengine::lookUp(const QString& word, qint32 wordno, std::vector<tlistref>& lists) {
    // Reads the lists the statement gives; returns the number of rows.
    const auto listRows = [&](db::Statement& st, int longest) {
        int rows = 0;
        while (st.next()) {
            ++rows;
            const QString form = st.getString(0);
            if (longest > 0 && form.size() > longest) continue;
            const quint64 blob = st.blobId(1);
            if (blob != 0) lists.push_back({blob, form, wordno});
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
            db::Statement& formsOf = statement(formsOf_, kForms);
            formsOf.setString(QStringLiteral("SLOVO"), word);
            formsOf.execute();
            QSet<QString> seen;
            while (formsOf.next()) {
                const QString form = formsOf.getString(0);
                if (!seen.contains(form) && form.size() <= kStoredWordLength) forms << form;
                seen.insert(form);
            }
        }
        for (const QString& form : forms) {
            db::Statement& st = statement(typedForm_, kTypedForm);
            st.setString(QStringLiteral("SLOVO"), form);
            st.execute();
            rows += listRows(st, 0);
        }
    }
    if (!options.typedFormOnly && rows == 0) {
        const QString stem = word.left(word.size() - prefixCut(word));
        if (stem.size() <= kStoredWordLength) {
            db::Statement& st = statement(prefix_, kPrefix);
            st.setString(QStringLiteral("SLOVO"), stem);
            st.execute();
            listRows(st, prefixLimit(word));
        }
    }
}

// One list being read: its blob, a buffer for its compressed pieces and its decoder.
struct tsearchengine::topenlist {
    static constexpr qsizetype kPiece = 32768;
    db::BlobStream blob;
    std::unique_ptr<char[]> piece{new char[kPiece]};
    toccurrencestream stream;

    topenlist(db::Transaction& data, quint64 id, const std::vector<tintervals>& intervals,
              const tlistfilter& filter, qint32 length, qint32 wordno)
        : blob(data, id),
          stream(
              [this]() -> std::pair<const char*, qsizetype> {
                  return {piece.get(), blob.read(piece.get(), kPiece)};
              },
              intervals, filter, length, wordno) {}
};

// One damaged list spoils its word, and a group cannot be found without it: a part of the
// occurrences would mislead more than none. The user hears of every damaged word of the group,
// in the order of the words, so the lists not yet read to their end are read now.
void tsearchengine::reportDamage(const std::vector<tlistref>& lists, const QStringList& words,
                                 std::vector<std::unique_ptr<topenlist>>& open,
                                 const std::vector<bool>& done) {
    const tlistfilter filter{options.footnotes, options.comments};
    std::vector<QString> damaged(lists.size());
    std::vector<tvyskytyex> scratch;
    for (size_t l = 0; l < lists.size(); ++l) {
        if (done[l]) continue;
        const tlistref& ref = lists[l];
        if (!open[l])
            open[l] = std::make_unique<topenlist>(data_, ref.blob, intervals_, filter,
                                                  qint32(ref.form.size()), ref.wordno);
        for (;;) {
            scratch.clear();
            if (open[l]->stream.take(std::numeric_limits<qint64>::max(), scratch,
                                     kOccurrenceStep) != tlistdamage::none) {
                damaged[l] = ref.form;
                break;
            }
            if (open[l]->stream.finished()) break;
        }
        open[l].reset();
    }
    std::vector<bool> told(size_t(kMaxGroupWords) + 1, false);
    std::vector<std::pair<qint32, size_t>> order;
    for (size_t l = 0; l < lists.size(); ++l)
        if (!damaged[l].isEmpty()) order.push_back({lists[l].wordno, l});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [wordno, l] : order) {
        if (told[size_t(wordno)]) continue;
        told[size_t(wordno)] = true;
        currentInteraction().error(damagedListMessage(damaged[l], words.at(wordno - 1)));
    }
}

bool tsearchengine::searchGroup(const std::vector<tlistref>& lists, const QStringList& words,
                                std::vector<tvyskytyex>& occ) {
    const int wordCount = int(words.size());
    if (lists.empty() || intervals_.empty()) return true;
    // A group needs every word: one without lists leaves nothing to read.
    for (int w = 1; w <= wordCount; ++w)
        if (std::none_of(lists.begin(), lists.end(),
                         [w](const tlistref& l) { return l.wordno == w; }))
            return true;

    // The lists are read side by side one range of levels after another, in text order. The
    // occurrences below the range's end are complete in every list, so the groups found among
    // them are the groups the whole lists would give there, and once enough groups are found
    // the rest of every list is left unread. The first range is a sixty-fourth of the levels
    // searched; each next one is half as long again, so that a rare group costs few rounds.
    const qint64 low = intervals_.front().first;
    qint64 high = low;
    for (const tintervals& in : intervals_) high = std::max<qint64>(high, in.last);
    const bool sideBySide = lists.size() <= kListsSideBySide;
    qint64 step = std::max<qint64>(1, (high - low + 1) / 64);
    qint64 bound = sideBySide ? low + step : std::numeric_limits<qint64>::max();

    const tlistfilter filter{options.footnotes, options.comments};
    std::vector<std::unique_ptr<topenlist>> open(lists.size());
    std::vector<bool> done(lists.size(), false);
    std::vector<tvyskytyex> batch;
    size_t processed = 0;
    const size_t wanted = size_t(limit_ - groupCount_);
    bool limitReached = false;
    for (;;) {
        const size_t held = batch.size();
        bool allDone = true;
        for (size_t l = 0; l < lists.size(); ++l) {
            if (done[l]) continue;
            const tlistref& ref = lists[l];
            if (!open[l])
                open[l] = std::make_unique<topenlist>(data_, ref.blob, intervals_, filter,
                                                      qint32(ref.form.size()), ref.wordno);
            if (open[l]->stream.take(bound, batch) != tlistdamage::none) {
                reportDamage(lists, words, open, done);
                return false;
            }
            if (open[l]->stream.finished()) {
                done[l] = true;
                open[l].reset();
            } else {
                allDone = false;
            }
        }
        // Entries read in this round lie beyond every entry held from the last one.
        std::sort(batch.begin() + qsizetype(held), batch.end(), textOrder);
        size_t complete = batch.size();
        if (!allDone) {
            // A block reaching past the range may gain occurrences in the next round: it waits.
            complete = size_t(std::find_if(batch.begin(), batch.end(),
                                           [bound](const tvyskytyex& x) {
                                               return qint64(x.blockend) >= bound;
                                           }) -
                              batch.begin());
        }
        if (occ.capacity() < occ.size() + complete)
            occ.reserve(std::max(occ.size() + complete, occ.capacity() * 2));
        occ.insert(occ.end(), batch.begin(), batch.begin() + qsizetype(complete));
        batch.erase(batch.begin(), batch.begin() + qsizetype(complete));
        if (wordCount <= 1) {
            if (occ.size() >= wanted) break;
        } else if (!chainPass(occ, processed, wordCount, true)) {
            limitReached = true;
            break;
        }
        processed = occ.size();
        if (allDone) break;
        bound = step > std::numeric_limits<qint64>::max() - bound ? std::numeric_limits<qint64>::max()
                                                                   : bound + step;
        step += step / 2;
    }
    if (wordCount <= 1) {
        for (tvyskytyex& x : occ) {
            if (groupCount_ >= limit_) break;
            x.taken = 1;
            ++groupCount_;
        }
    } else if (!limitReached) {
        chainPass(occ, 0, wordCount, false);
    }
    return true;
}

bool tsearchengine::indexCovers() {
    if (!index) return false;
    if (covered_ < 0 || coveredBy_ != index.get()) {
        covered_ = index->covers(intervals_) ? 1 : 0;
        coveredBy_ = index.get();
    }
    return covered_ == 1;
}

bool tsearchengine::lookUpIndexed(const QString& word, qint32 wordno,
                                  std::vector<tindexref>& lists) {
    // The same words as the statements of lookUp find, by the same rules.
    bool sound = true;
    const auto add = [&](int w) {
        if (!index->hasList(w)) return;
        if (index->damaged(w)) sound = false;
        lists.push_back({w, qint32(index->wordBytes(w).size()), wordno});
    };
    std::vector<int> words;
    size_t rows = 0;
    if (word.size() <= kStoredWordLength) {
        if (options.typedFormOnly) {
            const int w = index->word(toCp1250(word));
            if (w >= 0) words.push_back(w);
        } else {
            index->formsOf(toCp1250(word), words);
        }
        rows = words.size();
        for (const int w : words) add(w);
    }
    if (!options.typedFormOnly && rows == 0) {
        const QString stem = word.left(word.size() - prefixCut(word));
        if (stem.size() <= kStoredWordLength) {
            const int longest = prefixLimit(word);
            words.clear();
            index->wordsStartingWith(toCp1250(stem), words);
            for (const int w : words)
                if (index->wordBytes(w).size() <= longest) add(w);
        }
    }
    return sound;
}

tsearchengine::tindexed tsearchengine::searchGroupIndexed(const std::vector<tindexref>& lists,
                                                          int wordCount,
                                                          std::vector<tvyskytyex>& occ) {
    if (lists.empty() || intervals_.empty()) return tindexed::searched;
    std::vector<std::vector<size_t>> ofWord(size_t(wordCount) + 1);
    for (size_t l = 0; l < lists.size(); ++l) ofWord[size_t(lists[l].wordno)].push_back(l);
    for (int w = 1; w <= wordCount; ++w)
        if (ofWord[size_t(w)].empty()) return tindexed::searched;

    const tlistfilter filter{options.footnotes, options.comments};
    std::vector<tindexcursor> cursors;
    cursors.reserve(lists.size());
    for (const tindexref& ref : lists)
        cursors.emplace_back(*index, ref.word, intervals_, filter, ref.length, ref.wordno);
    const auto sound = [&] {
        return std::all_of(cursors.begin(), cursors.end(),
                           [](const tindexcursor& c) { return c.sound(); });
    };

    if (wordCount <= 1) {
        // The first occurrences in text order, as many as groups are still allowed: the lists
        // are merged only so far.
        const size_t wanted = size_t(limit_ - groupCount_);
        const auto later = [&](size_t a, size_t b) {
            return textOrder(cursors[b].current(), cursors[a].current());
        };
        std::vector<size_t> heap;
        for (size_t c = 0; c < cursors.size(); ++c)
            if (cursors[c].valid()) heap.push_back(c);
        std::make_heap(heap.begin(), heap.end(), later);
        while (occ.size() < wanted && !heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            tindexcursor& c = cursors[heap.back()];
            occ.push_back(c.current());
            c.next();
            if (c.valid())
                std::push_heap(heap.begin(), heap.end(), later);
            else
                heap.pop_back();
        }
        if (!sound()) return tindexed::unsound;
        for (tvyskytyex& x : occ) {
            x.taken = 1;
            ++groupCount_;
        }
        return tindexed::searched;
    }

    // A group lies in one block, so only blocks holding every word can hold one; the others
    // are skipped by level without being decoded. Groups never reach across blocks, so the
    // ordered pass over the blocks kept, one after another, and the free pass after it find
    // exactly the groups of both passes over all occurrences.
    qint64 target = std::numeric_limits<qint64>::min();
    bool limitReached = false;
    for (;;) {
        qint64 highest = target;
        bool exhausted = false;
        for (int w = 1; w <= wordCount && !exhausted; ++w) {
            qint64 first = std::numeric_limits<qint64>::max();
            for (const size_t c : ofWord[size_t(w)]) {
                cursors[c].seekBlock(target);
                if (cursors[c].valid())
                    first = std::min<qint64>(first, cursors[c].current().blockstart);
            }
            if (first == std::numeric_limits<qint64>::max()) exhausted = true;
            highest = std::max(highest, first);
        }
        if (exhausted) break;
        if (highest != target) {
            target = highest;
            continue;
        }
        const size_t from = occ.size();
        for (tindexcursor& c : cursors)
            for (; c.valid() && c.current().blockstart == target; c.next())
                occ.push_back(c.current());
        std::sort(occ.begin() + qsizetype(from), occ.end(), textOrder);
        if (!chainPass(occ, from, wordCount, true)) {
            limitReached = true;
            break;
        }
        ++target;
    }
    if (!sound()) return tindexed::unsound;
    if (!limitReached) chainPass(occ, 0, wordCount, false);
    return tindexed::searched;
}

bool tsearchengine::chainPass(std::vector<tvyskytyex>& occ, size_t from, int words,
                              bool ordered) {
    if (groupCount_ >= limit_) return false;
    std::vector<size_t> chain;
    chain.reserve(size_t(words));
    const size_t size = occ.size();
    for (size_t s = from; s < size; ++s) {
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

void tsearchengine::run() {
    limit_ = groupLimit();
    groupCount_ = 0;
    actCount_ = 0;
    blockCount_ = 0;
    indexedGroups_ = 0;
    {
        ProgressGuard progress(queryWordCount());
        std::vector<tlistref> lists;
        std::vector<tindexref> indexLists;
        const bool indexed = indexCovers();
        for (size_t g = 0; g < groups_.size(); ++g) {
            std::vector<tvyskytyex>& occ = groups_[g];
            occ.clear();
            if (groupCount_ >= limit_) continue;
            const QStringList words = groupWords(queries[g]);
            const int before = groupCount_;
            bool stepped = false;
            if (indexed) {
                // A group with a damaged list goes to the publisher's lists, which report it.
                indexLists.clear();
                bool sound = true;
                for (qsizetype i = 0; i < words.size(); ++i)
                    sound = lookUpIndexed(words[i], qint32(i + 1), indexLists) && sound;
                if (sound) {
                    for (qsizetype i = 0; i < words.size(); ++i) currentProgress().step();
                    stepped = true;
                    if (searchGroupIndexed(indexLists, int(words.size()), occ) ==
                        tindexed::searched) {
                        if (!words.isEmpty()) ++indexedGroups_;
                        continue;
                    }
                    groupCount_ = before;
                    occ.clear();
                }
            }
            lists.clear();
            for (qsizetype i = 0; i < words.size(); ++i) {
                lookUp(words[i], qint32(i + 1), lists);
                if (!stepped) currentProgress().step();
            }
            if (!searchGroup(lists, words, occ)) {
                groupCount_ = before;
                occ.clear();
            }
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
