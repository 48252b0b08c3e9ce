// The go-to-act search over the shown list, the whole list and the version register.
#include "list/findact.h"

#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/actlist.h"
#include "list/filterform.h"
#include "list/listview.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "platform/cp1250.h"

namespace kodex::list {

namespace {

// Shared by every branch of goToAct() that ends without a match.
const QString kNothingFound = QStringLiteral("Nebyl nalezen žádný předpis");
// SLOVNIK.SLOVO holds at most this many characters.
constexpr int kDictionaryWordLength = 60;
// Years from here on are the symbolic dates of the collection, never typed years.
constexpr int kOpenEndYear = 2100;

// The words of text as next word reads them, with their 0-based start.
std::vector<std::pair<int, QString>> wordsOf(const QString& text) {
    std::vector<std::pair<int, QString>> words;
    // nextWord() takes a 1-based position and advances it past the word it returns; each start is
    // derived from where it stops minus the word's length.
    int position = 1;
    for (;;) {
        const QString word = nextWord(text, position);
        if (word.isEmpty()) break;
        words.emplace_back(position - 1 - static_cast<int>(word.size()), word);
    }
    return words;
}

std::optional<qint32> optionalInteger(const db::Statement& st, int column) {
    // A NULL column becomes nullopt, which rowMatches() treats as 0, so a row without CISLO fails
    // any number condition.
    if (st.isNull(column)) return std::nullopt;
    return static_cast<qint32>(st.getInt(column));
}

// The acts of the shown list that match, in the list's order.
void walkShown(const Tdata& data, tfindstate& state) {
    // Without a list nothing is found here, and goToAct() then goes on to walkAll().
    if (!data.list) return;
    for (int i = 0; i < data.list->rowCount(); ++i) {
        const tlistrow& row = data.list->row(i);
        if (state.rowMatches(row)) state.found.add(row.id);
    }
}

// The acts of every row of SEZNAM that match, whatever the filter shows.
void walkAll(Tdata& data, tfindstate& state) {
    // The list in memory holds every SEZNAM row, so the table is not read at all.
    if (data.list) {
        for (const tlistrow& row : data.list->seznam()) {
            if (state.rowMatches(row)) state.found.add(row.id);
        }
        return;
    }
    // Only a transaction started here is committed or rolled back here; one already active is left
    // open for whoever started it.
    const bool own = !data.tatemp.isActive();
    try {
        if (own) data.tatemp.start();
        {
            // The statement lives in its own scope so that it is gone before the commit.
            db::Statement st(data.tatemp);
            st.execute(QStringLiteral("select ID, NAZEV, CISLO, ROK, PERIODIKUM from SEZNAM"));
            while (st.next()) {
                // Columns 1 to 4 are NAZEV, CISLO, ROK and PERIODIKUM, in the order rowMatches()
                // takes them.
                if (state.rowMatches(st.getString(1), optionalInteger(st, 2),
                                     optionalInteger(st, 3), optionalInteger(st, 4)))
                    state.found.add(static_cast<qint32>(st.getInt(0)));
            }
        }
        if (own) data.tatemp.commit();
    } catch (const db::Error&) {
        // A row that cannot be read counts as no match.
        try {
            if (own && data.tatemp.isActive()) data.tatemp.rollback();
        } catch (const db::Error&) {
        }
    }
}

// The amending act N/Y without text of its own: the listed acts it amended.
void collectAmended(tfindstate& state, qint32 number, qint32 year) {
    const tregisters& regs = registers();
    QSet<qint32> amending;
    // A number and year may match several register entries, so all their IDs are gathered first.
    for (qint32 i = 0; i < regs.acts.count(); ++i) {
        const tregulation& act = regs.acts.at(i);
        if (act.number == number && act.year == year) amending.insert(act.id);
    }
    if (amending.isEmpty()) return;
    for (qint32 i = 0; i < regs.versions.count(); ++i) {
        const tversion& version = regs.versions.at(i);
        // Only versions of kind 'N' caused by one of these count; causingAct holds an ID, while
        // version.act indexes regs.acts.
        if (version.kind != QLatin1Char('N') || !amending.contains(version.causingAct)) continue;
        const qint32 act = regs.acts.at(version.act).id;
        // Amended acts outside the listed register are left out.
        if (regs.listed.contains(act)) state.found.add(act);
    }
}

// Reads the first title word as a citation ("123/04", "2004"); false when it has no leading
// digits.
bool readCitation(const QString& word, qint32& number, qint32& year) {
    // isDigit() also accepts non-ASCII digits, so codes are held below 128; at most 9 digits keeps
    // toInt() within 32 bits.
    int digits = 0;
    while (digits < word.size() && word[digits].isDigit() && word[digits].unicode() < 128) ++digits;
    if (digits == 0 || digits > 9) return false;
    number = word.left(digits).toInt();
    if (digits < word.size() && word[digits] == QLatin1Char('/')) {
        int end = digits + 1;
        while (end < word.size() && word[end].isDigit() && word[end].unicode() < 128) ++end;
        // "123/04" gives 123 and twoDigitYear("04"); "123/" gives year 0, which sets no year
        // condition.
        year = end > digits + 1 ? twoDigitYear(word.mid(digits + 1, end - digits - 1)) : 0;
    } else if (number >= 1800) {
        // A number of 1800 or more without a slash is a year: "2004" gives number 0 and year 2004.
        year = number;
        number = 0;
    } else {
        // A bare small number names no year; the walk then finds nothing.
        year = -1;
    }
    return true;
}

int firstMatchingRow(const Tdata& data) {
    if (!data.list) return -1;
    for (int i = 0; i < data.list->rowCount(); ++i) {
        // Reads the global search state, so it is meaningful only after goToAct() has filled it;
        // -1 when no row matches.
        if (findState().rowMatches(data.list->row(i))) return i;
    }
    return -1;
}

}  // namespace

// ---- State ----

bool tfindstate::active() const {
    // A 0 in number, year or periodical means no condition on it.
    return !words.empty() || number != 0 || year != 0 || periodical != 0;
}

bool tfindstate::titleMatches(const QString& title, std::vector<std::pair<int, int>>* spans) const {
    // No words match every title, and spans are then left untouched.
    if (words.empty()) return true;
    const std::vector<std::pair<int, QString>> titleWords = wordsOf(upperCp1250(title));
    size_t next = 0;
    std::vector<std::pair<int, int>> matched;
    for (const tfindword& entry : words) {
        bool hit = false;
        // Each title word is tried at most once, since next moves past it whether it hits or not,
        // so the search words must occur in later and later title words.
        while (next < titleWords.size() && !hit) {
            const QString& candidate = titleWords[next].second;
            // A word without dictionary forms is found inside any title word, so "DAN" matches
            // "DANI"; with forms, the punctuation-trimmed title word must equal one of them.
            hit = entry.forms.isEmpty() ? candidate.contains(entry.word)
                                        : entry.forms.contains(trimPunctuation(candidate).text);
            if (hit && spans)
                matched.emplace_back(titleWords[next].first, static_cast<int>(candidate.size()));
            ++next;
        }
        if (!hit) return false;
    }
    // Spans, as start and length of each matched title word, are written only on success.
    if (spans) *spans = std::move(matched);
    return true;
}

bool tfindstate::rowMatches(const QString& title, std::optional<qint32> cislo,
                            std::optional<qint32> rok, std::optional<qint32> periodikum) const {
    // A missing value counts as 0, so any set condition excludes rows lacking that column.
    if (number != 0 && cislo.value_or(0) != number) return false;
    if (year != 0 && rok.value_or(0) != year) return false;
    if (periodical != 0 && periodikum.value_or(0) != periodical) return false;
    return titleMatches(title);
}

bool tfindstate::rowMatches(const tlistrow& row) const {
    return rowMatches(row.nazev, row.cislo, row.rok, row.periodikum);
}

void tfindstate::end() {
    found.clear();
    words.clear();
    number = 0;
    year = 0;
    periodical = 0;
    // Clearing areaCaption makes shownAreaName() fall back to the data's area name.
    areaCaption.clear();
}

tfindstate& findState() {
    // One search state for the whole program, shared by the next and previous walks and by
    // escapeSearch().
    static tfindstate state;
    return state;
}

QString shownAreaName(const Tdata& data) {
    const tfindstate& state = findState();
    return state.areaCaption.isEmpty() ? data.areaName : state.areaCaption;
}

QSet<QString> wordForms(db::Transaction& data, const QString& word) {
    QSet<QString> forms;
    // A longer word cannot be stored in SLOVNIK, so the query is skipped.
    if (word.size() > kDictionaryWordLength) return forms;
    try {
        if (!data.isActive()) data.start();
        db::Statement st(data);
        // The self-join on ZAKLAD yields every word sharing the base of the given word.
        st.prepare(
            QStringLiteral("select T.SLOVO from SLOVNIK S, SLOVNIK T where "
                           "S.SLOVO=:SLOVO and S.ZAKLAD=T.ZAKLAD"));
        st.setString(QStringLiteral("SLOVO"), word);
        st.execute();
        while (st.next()) forms.insert(upperCp1250(st.getString(0).trimmed()));
    } catch (const db::Error&) {
        // On an error the set is empty, as for an unknown word, and titleMatches() then uses the
        // substring test; the data transaction is left open in every case.
        forms.clear();
    }
    return forms;
}

// ---- The dialog's OK ----

tfindfields shiftedFields(const tfindfields& fields) {
    int title = 0;
    int number = 0;
    // A title of 1 to 999 with a year 1901 to 2099 in the number field and an empty year field
    // moves one field right: "123", "2004", "" becomes "", "123", "2004".
    if (parseInteger(trimBlanks(fields.title), title) && title >= 1 && title <= 999 &&
        parseInteger(trimBlanks(fields.number), number) && number > 1900 && number < kOpenEndYear &&
        trimBlanks(fields.year).isEmpty())
        return {QString(), fields.title, fields.number};
    return fields;
}

void findActs(Tdata& data, tlistview& view, const tfindfields& fields, qint32 periodical,
              bool filterFound) {
    const QString title = trimBlanks(fields.title);
    if (!title.isEmpty()) usageCounters().count(usage::goToActTitle);
    if (!trimBlanks(fields.number).isEmpty()) usageCounters().count(usage::goToActNumber);
    if (!trimBlanks(fields.year).isEmpty()) usageCounters().count(usage::goToActYear);
    // An unparsable number becomes 0 below, which sets no number condition.
    const qint32 year = twoDigitYear(fields.year);
    options().filterFound = filterFound;
    int number = 0;
    if (!parseInteger(trimBlanks(fields.number), number)) number = 0;
    goToAct(data, view, title, number, periodical, year, filterFound);
}

// ---- The search ----

void goToAct(Tdata& data, tlistview& view, const QString& title, qint32 number, qint32 periodical,
             qint32 year, bool restrict) {
    tfindstate& state = findState();
    tinteraction& user = currentInteraction();
    // A new search: the title's words with all their forms, the number, year and periodical.
    state.end();
    if (!data.tadata.isActive()) data.tadata.start();
    for (const auto& [start, word] : wordsOf(upperCp1250(title))) {
        Q_UNUSED(start);
        state.words.push_back({word, wordForms(data.tadata, word)});
    }
    state.number = number;
    state.year = year;
    state.periodical = periodical;
    // Nothing asked for: the list stays as it is.
    if (!state.active()) {
        // Only the status is refreshed; the rows and the current row stay.
        view.statusChanged();
        return;
    }
    // First the shown list.
    const int rememberedRow = view.currentRow();
    // Painting is off while the walks and a possible reapplication of the filter change the list.
    view.setPainting(false);
    bool rowsReread = false;
    walkShown(data, state);
    // Then the acts the filter hides, shown only when the user wants them.
    if (state.found.isEmpty()) {
        walkAll(data, state);
        if (!state.found.isEmpty()) {
            if (user.question(QStringLiteral("Předpis který hledáte existuje, není ale obsažen "
                                             "v odfiltrovaných předpisech\r\n\r\nChcete jej "
                                             "přesto zobrazit?"),
                              true)) {
                // The filter becomes the show-all filter with the working date kept, and the
                // search state is put back after the reapplication.
                const tfindstate saved = state;
                const double date = data.currentFilter.ucinnost;
                data.currentFilter = data.showAllFilterRec;
                data.currentFilter.ucinnost = date;
                data.applyCurrentFilter(kAllActsArea);
                state = saved;
                rowsReread = true;
            } else {
                // Declining clears the matches, so the list and the current row stay as they were.
                state.found.clear();
            }
        } else if (state.words.empty() && number != 0 && year != 0) {
            // An amending act without text of its own: the acts it amends.
            collectAmended(state, number, year);
            if (state.found.isEmpty()) {
                user.information(kNothingFound);
            } else if (user.question(
                           QStringLiteral("Předpis č. %1/%2 je novelou. Není k dispozici jako\r\n"
                                          "samostatný text, je zabudován do předpisů, které "
                                          "novelizuje\r\n(celkem %3 předpisů)\r\n\r\nZobrazit "
                                          "novelizované předpisy?")
                               .arg(number)
                               .arg(year)
                               .arg(state.found.count()),
                           true)) {
                // The caption replaces the area name in the status; with number, year and
                // periodical cleared every row matches, so the restricted list's first row becomes
                // current and next and previous walk all of it.
                state.areaCaption = QStringLiteral("Co novelizuje %1/%2 Sb.").arg(number).arg(year);
                state.number = 0;
                state.year = 0;
                state.periodical = 0;
                restrict = true;
            } else {
                state.found.clear();
            }
        } else if (state.words.empty() || number != 0 || year != 0) {
            user.information(kNothingFound);
        } else {
            // The title words were the only condition; the first may be a citation.
            qint32 citedNumber = 0;
            qint32 citedYear = 0;
            // "123/04" alone becomes number 123 and the year of "04"; only the shown list is
            // searched again.
            if (readCitation(state.words.front().word, citedNumber, citedYear)) {
                state.words.clear();
                state.number = citedNumber;
                state.year = citedYear;
                walkShown(data, state);
                if (state.found.isEmpty()) user.information(kNothingFound);
            } else {
                user.information(kNothingFound);
            }
        }
    }
    // Restrict the list to what was found when asked to, and go to the first match.
    int target = rememberedRow;
    if (!state.found.isEmpty()) {
        if (restrict) {
            // The shown register becomes exactly the found acts and the list is rebuilt from it.
            registers().shown = state.found;
            if (data.list) data.list->refresh();
            rowsReread = true;
        }
        // -1 when no row of the list matches, since found acts may lie outside it.
        target = firstMatchingRow(data);
    }
    view.setPainting(true);
    // Reread rows need a full refresh of the view; otherwise only its status changes.
    if (rowsReread) {
        view.rowsChanged();
    } else {
        view.statusChanged();
    }
    view.setCurrentRow(target);
}

int nextFoundRow(const Tdata& data, int row) {
    if (!data.list) return row;
    // The given row comes back unchanged when no later row matches.
    for (int i = row + 1; i < data.list->rowCount(); ++i) {
        if (findState().rowMatches(data.list->row(i))) return i;
    }
    return row;
}

int previousFoundRow(const Tdata& data, int row) {
    if (!data.list) return row;
    // min() makes a row past the end start the walk at the last row; the given row comes back when
    // none matches.
    for (int i = std::min(row, data.list->rowCount()) - 1; i >= 0; --i) {
        if (findState().rowMatches(data.list->row(i))) return i;
    }
    return row;
}

bool escapeSearch(Tdata& data, tlistview& view) {
    tfindstate& state = findState();
    // Without a found set there is no search to end.
    if (state.found.isEmpty()) return false;
    state.end();
    // Reapplying the filter rebuilds shown from the current filter, undoing a restriction to the
    // found acts.
    applyFilterInteractive(data, data.areaName, view);
    return true;
}

}  // namespace kodex::list
