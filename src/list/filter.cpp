// The filter record, its text form and storage, the row tests and the evaluation over SEZNAM.
#include "list/filter.h"

#include <QtEndian>
#include <algorithm>

#include "core/helpers.h"
#include "core/tsetofinteger.h"
#include "db/firebird.h"
#include "list/actlist.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "platform/cp1250.h"

namespace kodex::list {

namespace {

// Compared with the area's short name to decide orderFallback.
const QString kAllActs = QStringLiteral("* Všechny předpisy *");
// The text form ends every line with CR LF, and applyFilterText splits only at this pair.
const QString kLineEnd = QStringLiteral("\r\n");

// Rows come in ID order because applyFilter merges them with the area members, which are sorted by
// act and walked forward only.
const QString kSelectSql = QStringLiteral(
    "select ID, UCINNOSTOD, UCINNOSTDO, CISLO, ROK, NAZEV, NOVELA, PROVADECKA, PERIODIKUM, "
    "PORADI from SEZNAM order by ID");
const QString kUpdateSql = QStringLiteral("update SEZNAM set PORADI=:PORADI where ID=:ID");

// Writes booleans as "-1" and "0"; parseBoolean reads any integer that is not zero as true.
QString booleanText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// Accepts an integer, "true" or "false" in any letter case. For anything else, such as "yes", it
// returns false and leaves value untouched.
bool parseBoolean(const QString& text, bool& value) {
    int number = 0;
    if (parseInteger(text, number)) {
        value = number != 0;
        return true;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

// When the text does not parse, the field keeps its prior value, so a malformed line leaves the
// default in place.
void readInteger(const QString& text, qint32& field) {
    int value = 0;
    if (parseInteger(text, value)) field = value;
}

void readBoolean(const QString& text, bool& field) {
    bool value = false;
    if (parseBoolean(text, value)) field = value;
}

// Splits at characters with codes up to 32, dropping empty words.
std::vector<QStringView> splitWords(QStringView text) {
    std::vector<QStringView> words;
    qsizetype start = -1;
    // The loop runs to i == size so that a word at the very end is flushed; "  ab c" gives "ab"
    // and "c". The views point into text, so the string must outlive them.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text[i].unicode() <= 32;
        if (separator) {
            if (start >= 0) words.push_back(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}

// Each code is followed by a backslash, in the order the periodicals are iterated; with
// onlyDefault, codes 1, 2 and 5 give "1\2\".
QString periodicalCodes(const tperiodicals& periodicals, bool onlyDefault) {
    QString codes;
    for (const auto& [name, code] : periodicals) {
        if (onlyDefault && (code < 1 || code > 3)) continue;
        codes += QString::number(code) + QLatin1Char('\\');
    }
    return codes;
}

// Reads the SADA blob of the filter's area; no members when the row is missing.
tsadapredpisu readAreaMembers(const tfilterrec& filter, const tfilterdatabases& databases) {
    QByteArray blob;
    // A user's area is read from the profile database by UID and ID, and a publisher's area from
    // the data database by ID alone.
    if (filter.sadauziv) {
        db::Transaction& profile = databases.profile;
        // A transaction is started and committed here only when none is active, so a caller's open
        // transaction stays open. On any error the transaction is rolled back, even a caller's,
        // and the error is rethrown.
        const bool own = !profile.isActive();
        try {
            if (own) profile.start();
            db::Statement select(profile);
            select.prepare(QStringLiteral("select SADA from SADY where UID=:UID and ID=:ID"));
            select.setInt(QStringLiteral("UID"), databases.uid);
            select.setInt(QStringLiteral("ID"), filter.sada);
            select.execute();
            if (select.next()) {
                blob = select.getBlob(0);
                select.close();
            }
        } catch (...) {
            if (profile.isActive()) profile.rollback();
            throw;
        }
        if (own) profile.commit();
    } else {
        db::Statement select(databases.data);
        select.prepare(QStringLiteral("select SADA from SADY where ID=:ID"));
        select.setInt(QStringLiteral("ID"), filter.sada);
        select.execute();
        if (select.next()) {
            blob = select.getBlob(0);
            select.close();
        }
    }
    // A missing row gives an empty blob and so no members, and then applyFilter rejects every row.
    tsadapredpisu members = decodeArea(blob);
    // Sorted by act so the forward merge in applyFilter can follow the ID order of the rows.
    std::stable_sort(members.begin(), members.end(),
                     [](const tsadaclen& a, const tsadaclen& b) { return a.act < b.act; });
    return members;
}

}  // namespace

// ---- Records ----

tfilterrec defaultFilter(const tperiodicals& periodicals) {
    tfilterrec filter;
    filter.periodikum = periodicalCodes(periodicals, true);
    return filter;
}

// Accepts all three date categories, amendments and implementing acts, and every known periodical
// rather than only codes 1 to 3.
tfilterrec showAllFilter(const tperiodicals& periodicals) {
    tfilterrec filter;
    filter.platne = true;
    filter.platnepred = true;
    filter.platnepo = true;
    filter.novely = true;
    filter.provadecky = true;
    filter.periodikum = periodicalCodes(periodicals, false);
    return filter;
}

// A stored working day of 0 means the caller's today.
qint32 workingDay(const tfilterrec& filter, qint32 today) {
    const auto day = static_cast<qint32>(filter.ucinnost);
    return day == 0 ? today : day;
}

// ---- Text form ----

QString filterToText(const tfilterrec& filter) {
    // The "Ucinnost" line is written only when it is not 0. Reading such text back through
    // filterFromText or loadFilter sets the working day to the today of that moment, not to 0.
    QString text;
    const auto line = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + QLatin1Char('=') + value + kLineEnd;
    };
    if (filter.ucinnost != 0) line("Ucinnost", QString::number(qint64(filter.ucinnost)));
    line("Cislo od", QString::number(filter.cislood));
    line("Cislo do", QString::number(filter.cislodo));
    line("Rok od", QString::number(filter.rokod));
    line("Rok do", QString::number(filter.rokdo));
    line("Nazev", filter.nazev);
    line("Sada", QString::number(filter.sada));
    line("Sada uziv", booleanText(filter.sadauziv));
    line("Platne", booleanText(filter.platne));
    line("Platne pred", booleanText(filter.platnepred));
    line("Platne po", booleanText(filter.platnepo));
    line("Oznacene", booleanText(filter.oznacene));
    line("Novely", booleanText(filter.novely));
    line("Provadecky", booleanText(filter.provadecky));
    line("Periodikum", filter.periodikum);
    return text;
}

// Only keys that are present change the record. Lines without '=' and unknown keys are skipped.
// The split is at the first '=', so a title may itself contain '='. A later line with the same key
// overrides an earlier one.
void applyFilterText(const QString& text, tfilterrec& filter) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(kLineEnd, start);
        if (end < 0) break;  // a last line without CR LF does not count
        const QString line = text.mid(start, end - start);
        start = end + kLineEnd.size();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (key == QLatin1String("Ucinnost")) {
            int day = 0;
            if (parseInteger(value, day)) filter.ucinnost = day;
        } else if (key == QLatin1String("Cislo od")) {
            readInteger(value, filter.cislood);
        } else if (key == QLatin1String("Cislo do")) {
            readInteger(value, filter.cislodo);
        } else if (key == QLatin1String("Rok od")) {
            readInteger(value, filter.rokod);
        } else if (key == QLatin1String("Rok do")) {
            readInteger(value, filter.rokdo);
        } else if (key == QLatin1String("Nazev")) {
            filter.nazev = value;
        } else if (key == QLatin1String("Sada")) {
            readInteger(value, filter.sada);
        } else if (key == QLatin1String("Sada uziv")) {
            readBoolean(value, filter.sadauziv);
        } else if (key == QLatin1String("Platne")) {
            readBoolean(value, filter.platne);
        } else if (key == QLatin1String("Platne pred")) {
            readBoolean(value, filter.platnepred);
        } else if (key == QLatin1String("Platne po")) {
            readBoolean(value, filter.platnepo);
        } else if (key == QLatin1String("Oznacene")) {
            readBoolean(value, filter.oznacene);
        } else if (key == QLatin1String("Novely")) {
            readBoolean(value, filter.novely);
        } else if (key == QLatin1String("Provadecky")) {
            readBoolean(value, filter.provadecky);
        } else if (key == QLatin1String("Periodikum")) {
            filter.periodikum = value;
        }
    }
}

// The order is defaults, then today as the working day, then the text, so the text wins wherever
// it has a key.
tfilterrec filterFromText(const QString& text, const tfilterrec& defaults, qint32 today) {
    tfilterrec filter = defaults;
    filter.ucinnost = today;
    applyFilterText(text, filter);
    return filter;
}

// ---- Storage ----

tfilterrec loadFilter(db::Transaction& profile, qint32 uid, const QString& name,
                      const tfilterrec& defaults, qint32 today) {
    // When no row has that name the result is the defaults with today. On a db::Error the
    // transaction is rolled back and the same result is returned; other exceptions propagate.
    tfilterrec filter = defaults;
    filter.ucinnost = today;
    try {
        db::Statement select(profile);
        select.prepare(QStringLiteral("select FILTR from FILTR where UID=:UID and NAZEV=:NAZEV"));
        select.setInt(QStringLiteral("UID"), uid);
        select.setString(QStringLiteral("NAZEV"), name);
        select.execute();
        if (select.next()) {
            const QString text = fromCp1250(select.getBlob(0));
            select.close();
            applyFilterText(text, filter);
        }
    } catch (const db::Error&) {
        if (profile.isActive()) profile.rollback();
        filter = defaults;
        filter.ucinnost = today;
    }
    return filter;
}

// Selects first to choose between update and insert. VYTVORENI is set only on insert, so the
// creation time survives later saves. Nothing is committed here; on any exception the transaction
// is rolled back and the exception rethrown.
void saveFilter(db::Transaction& profile, qint32 uid, const QString& name, const tfilterrec& filter,
                double now) {
    try {
        db::Statement select(profile);
        select.prepare(QStringLiteral("select NAZEV from FILTR where UID=:UID and NAZEV=:NAZEV"));
        select.setInt(QStringLiteral("UID"), uid);
        select.setString(QStringLiteral("NAZEV"), name);
        select.execute();
        const bool exists = select.next();
        if (exists) select.close();

        db::Statement write(profile);
        if (exists) {
            write.prepare(QStringLiteral(
                "update FILTR set ZMENA=:ZMENA, FILTR=:FILTR where UID=:UID and NAZEV=:NAZEV"));
        } else {
            write.prepare(QStringLiteral(
                "insert into FILTR (UID, NAZEV, VYTVORENI, ZMENA, FILTR) values (:UID, :NAZEV, "
                ":VYTVORENI, :ZMENA, :FILTR)"));
            write.setTimestamp(QStringLiteral("VYTVORENI"), now);
        }
        write.setInt(QStringLiteral("UID"), uid);
        write.setString(QStringLiteral("NAZEV"), name);
        write.setTimestamp(QStringLiteral("ZMENA"), now);
        write.setBlob(QStringLiteral("FILTR"), toCp1250(filterToText(filter)));
        write.execute();
    } catch (...) {
        if (profile.isActive()) profile.rollback();
        throw;
    }
}

// ---- Row tests ----

bool inForceOn(qint32 day, qint32 from, qint32 to) {
    // A symbolic day matches only a row whose start is exactly that day; a real day is tested
    // against the row's range.
    if (day >= kOpenEndDate) return from == day;
    return inRange(day, from, to);
}

// For a real day, the end must lie between 1 and the day before, so an end of 0 never counts. With
// day 100, an end of 99 passes and an end of 100 fails.
bool repealedBefore(qint32 day, qint32 to) {
    if (day >= kOpenEndDate) return to == day;
    return to >= 1 && to <= day - 1;
}

// A symbolic day never selects acts that come into force later.
bool inForceOnlyAfter(qint32 day, qint32 from) {
    if (day >= kOpenEndDate) return false;
    return inRange(day, 0, dayBefore(from));
}

// The three categories are joined by OR, so a filter with all three flags false rejects every row.
bool passesDates(const tfilterrec& filter, qint32 day, qint32 from, qint32 to) {
    return (filter.platne && inForceOn(day, from, to)) ||
           (filter.platnepred && repealedBefore(day, to)) ||
           (filter.platnepo && inForceOnlyAfter(day, from));
}

// Pattern words are upper-cased in CP1250 and split like titles. An empty pattern has no words and
// matches every title.
ttitlepattern::ttitlepattern(const QString& pattern) {
    const QString upper = upperCp1250(pattern);
    for (QStringView word : splitWords(upper)) words_.push_back(word.toString());
}

// Each pattern word must be a substring of a later title word than the previous match, and each
// title word is used once. "zák prá" matches "Zákon o právu" (ZÁKON, then PRÁVU). "prá zák" does
// not, because nothing after PRÁVU contains ZÁK.
bool ttitlepattern::matches(const QString& title) const {
    if (words_.empty()) return true;
    const QString upper = upperCp1250(title);
    const std::vector<QStringView> titleWords = splitWords(upper);
    size_t next = 0;
    for (const QString& word : words_) {
        while (next < titleWords.size() && !titleWords[next].contains(word)) ++next;
        if (next == titleWords.size()) return false;
        ++next;
    }
    return true;
}

bool titleMatches(const QString& pattern, const QString& title) {
    return ttitlepattern(pattern).matches(title);
}

// Only pieces that end in a backslash count. "1\2\x\7" gives 1 and 2: x does not parse and 7 has
// no backslash. An empty or wholly unusable text gives 1, 2 and 3.
std::vector<qint32> acceptedPeriodicals(const QString& periodikum) {
    std::vector<qint32> codes;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = periodikum.indexOf(QLatin1Char('\\'), start);
        if (end < 0) break;  // a piece without its backslash does not count
        int code = 0;
        if (parseInteger(periodikum.mid(start, end - start), code)) codes.push_back(code);
        start = end + 1;
    }
    if (codes.empty()) codes = {1, 2, 3};
    return codes;
}

// ---- Areas ----

tsadapredpisu decodeArea(const QByteArray& blob) {
    // Eight bytes per member, read as two little-endian 32-bit integers in the member's field
    // order. Bytes beyond a multiple of eight are ignored, so a 20-byte blob gives two members.
    tsadapredpisu members;
    const qsizetype count = blob.size() / 8;
    members.reserve(size_t(count));
    const auto* bytes = reinterpret_cast<const uchar*>(blob.constData());
    for (qsizetype i = 0; i < count; ++i) {
        members.push_back({qFromLittleEndian<qint32>(bytes + 8 * i),
                           qFromLittleEndian<qint32>(bytes + 8 * i + 4)});
    }
    return members;
}

// Cuts at the last four spaces followed by '['; "Daně    [12]" gives "Daně", and a name without
// them is returned whole.
QString areaShortName(const QString& areaDisplayName) {
    const qsizetype cut = areaDisplayName.lastIndexOf(QLatin1String("    ["));
    return cut < 0 ? areaDisplayName : areaDisplayName.left(cut);
}

// ---- Evaluation ----

tapplyresult applyFilter(const tfilterrec& filter, const QString& areaDisplayName,
                         const QString& currentOrder, const tfilterdatabases& databases,
                         tregisters& registers, const tfilterprogress& progress, tactlist* list) {
    tapplyresult result;
    result.areaName = areaDisplayName;
    result.areaShortName = areaShortName(areaDisplayName);

    const qint32 day = workingDay(filter, databases.today);
    const std::vector<qint32> periodicalList = acceptedPeriodicals(filter.periodikum);
    tsetofinteger periodicals;
    for (qint32 code : periodicalList) periodicals.add(code);
    const tsadapredpisu members =
        filter.sada != 0 ? readAreaMembers(filter, databases) : tsadapredpisu();
    // Skips upper-casing and matching each title when no title pattern is set.
    const bool withTitle = !filter.nazev.isEmpty();
    const ttitlepattern title(filter.nazev);

    // Rows arrive in ID order; the area's members are merged by a second index. Returns the
    // row's order number, or -1 when the row is rejected.
    size_t member = 0;
    // member is shared by every call and only moves forward, so both the rows and the members must
    // be ascending. Without an area, accepted rows get order 0.
    const auto evaluate = [&](qint32 id, qint32 from, qint32 to, qint32 cislo, qint32 rok,
                              const QString& nazev, qint32 novela, qint32 provadecka,
                              qint32 periodikum) -> qint32 {
        qint32 order = 0;
        if (filter.sada != 0) {
            while (member < members.size() && members[member].act < id) ++member;
            if (member == members.size() || members[member].act != id) return -1;
            order = members[member].order;
        }
        if (!passesDates(filter, day, from, to)) return -1;
        if (!inRange(cislo, filter.cislood, filter.cislodo) ||
            !inRange(rok, filter.rokod, filter.rokdo))
            return -1;
        if (withTitle && !title.matches(nazev)) return -1;
        if (!filter.novely && novela != 0) return -1;
        if (!filter.provadecky && provadecka != 0) return -1;
        if (!periodicals.contains(periodikum)) return -1;
        return order;
    };

    // Cleared before evaluation, so after a failure partway shown holds only the rows accepted so
    // far.
    registers.shown.clear();
    // With an in-memory list the order number is written into each accepted row and no database is
    // touched. A missing end, number, year or periodical counts as 0.
    if (list) {
        int rowsRead = 0;
        for (tlistrow& row : list->seznam()) {
            if (progress) progress(++rowsRead);
            const qint32 order = evaluate(row.id, row.ucinnostod, row.ucinnostdo.value_or(0),
                                          row.cislo.value_or(0), row.rok.value_or(0), row.nazev,
                                          row.novela, row.provadecka, row.periodikum.value_or(0));
            if (order < 0) continue;
            row.poradi = order;
            registers.shown.add(row.id);
        }
    } else {
        db::Transaction& temp = databases.temp;
        const bool own = !temp.isActive();
        try {
            // A transaction is started here only when none is active, and committed below only in
            // that case.
            if (own) temp.start();
            {
                db::Statement update(temp);
                update.prepare(kUpdateSql);
                db::Statement rows(temp);
                rows.execute(kSelectSql);
                int rowsRead = 0;
                while (rows.next()) {
                    if (progress) progress(++rowsRead);
                    const auto id = static_cast<qint32>(rows.getInt(0));
                    const qint32 order =
                        evaluate(id, rows.getDate(1), rows.getDate(2), qint32(rows.getInt(3)),
                                 qint32(rows.getInt(4)), rows.getString(5), qint32(rows.getInt(6)),
                                 qint32(rows.getInt(7)), qint32(rows.getInt(8)));
                    if (order < 0) continue;
                    // PORADI is written only when it is null or differs, which spares unchanged
                    // rows an update.
                    if (rows.isNull(9) || rows.getInt(9) != order) {
                        update.setInt(QStringLiteral("PORADI"), order);
                        update.setInt(QStringLiteral("ID"), id);
                        update.execute();
                    }
                    registers.shown.add(id);
                }
            }
            if (own) {
                temp.commit();
            } else {
                // commitRetaining keeps the caller's transaction active after committing.
                temp.commitRetaining();
            }
        } catch (const std::exception&) {
            result.complete = false;
            try {
                if (temp.isActive()) temp.rollback();
            } catch (const std::exception&) {
                // The evaluation ends quietly whatever the rollback says.
            }
        }
    }

    // Applied after either path, so "Oznacene" narrows the shown rows to the marked ones whatever
    // else matched.
    if (filter.oznacene) registers.shown.intersectWith(registers.marked);
    // True only for the all-acts area while the current order is IPORADI or IPORADID.
    result.orderFallback =
        result.areaShortName == kAllActs &&
        (currentOrder == QLatin1String("IPORADI") || currentOrder == QLatin1String("IPORADID"));
    return result;
}

// ---- Working-date label ----

tdatelabel workingDateLabel(qint32 day, qint32 today, qint32 releaseDate,
                            const QString& issueNumber, const QString& issueYear) {
    // Day 0, a symbolic day or today show the release label with flag false; any other day shows
    // the working date with flag true.
    if (day == 0 || day >= kOpenEndDate || day == today) {
        return {QStringLiteral("Předpisy k %1 (do částky %2/%3 Sb.)")
                    .arg(dateText(releaseDate), issueNumber, issueYear),
                false};
    }
    return {QStringLiteral("Pracovní datum: %1").arg(dateText(day)), true};
}

}  // namespace kodex::list
