// Writing a data database row by row; see builder.h for the invariants kept here.
#include "datagen/builder.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSet>
#include <QtEndian>
#include <iterator>
#include <stdexcept>

#include "datagen/schema.h"

namespace kodex::datagen {

// One prepared insert or update per kind of row, prepared on first use and reused: preparing
// is as costly as executing, and a large collection runs the same few texts millions of times.
enum class DataBuilder::Sql {
    // The order of these kinds must match kSqlTexts, which is indexed by them; Count is their
    // number, checked against kSqlTexts by a static_assert in statement().
    Periodical,
    Act,
    Event,
    // The one update: events are inserted with level range 0 to 0, and addVersion fills the range
    // in once the version's levels are known.
    EventLevels,
    Level,
    Text,
    Link,
    LinkSummary,
    Implementing,
    Release,
    SpecialDate,
    Area,
    Picture,
    AttachedFile,
    Tip,
    WordForm,
    WordOccurrences,
    Count
};

namespace {

// One text per Sql kind, in the same order. The periodical insert binds :ID to both ID and
// KODPERIODIKA, so a periodical's code is also its key.
const char* const kSqlTexts[] = {
    "insert into CPERIODIKA (ID, KODPERIODIKA, PERIODIKUM, ZKRATKA, ZMAPOVANOOD) values "
    "(:ID, :ID, :PERIODIKUM, :ZKRATKA, :ZMAPOVANOOD)",
    "insert into KODEXY (ID, NAZEV1, NAZEV2, CISLO, ROK, PERIODIKUM, CASTKA, VYDANO, "
    "ODSTRANY, DOSTRANY, NOVELA) values (:ID, :NAZEV1, :NAZEV2, :CISLO, :ROK, :PERIODIKUM, "
    ":CASTKA, :VYDANO, :ODSTRANY, :DOSTRANY, :NOVELA)",
    "insert into NOVELY (ID, KODEX, NOVELA, DRUH_ZMENY, UCINNOSTOD, FAZE, PORADI, HZACATEK, "
    "HKONEC) values (:ID, :KODEX, :NOVELA, :DRUH_ZMENY, :UCINNOSTOD, :FAZE, :PORADI, 0, 0)",
    "update NOVELY set HZACATEK=:HZACATEK, HKONEC=:HKONEC where ID=:ID",
    "insert into HLADINY (ID, USTANOVENI) values (:ID, :USTANOVENI)",
    "insert into USTANOVENI (ID, KODEX, NOVELA, PREDCHUDCE, HIERARCHIE, DRUHTEXTU, NAZEV, "
    "CESTA, TEXT, FORMAT) values (:ID, :KODEX, :NOVELA, :PREDCHUDCE, :HIERARCHIE, "
    ":DRUHTEXTU, :NAZEV, :CESTA, :TEXT, :FORMAT)",
    "insert into ODKAZY (ID, ODKUD, ICO, KAM, SMER, DRUH) values (:ID, :ODKUD, :ICO, :KAM, "
    ":SMER, :DRUH)",
    "insert into ODKAZMAPA (ID, ODKUDIDN, ODKUDIDZ, KAMIDN, KAMIDZ) values (:ID, :ODKUDIDN, "
    ":ODKUDIDZ, :KAMIDN, :KAMIDZ)",
    "insert into PROVADI (ID, KODEX, PROVADI) values (:ID, :KODEX, :PROVADI)",
    "insert into GENEZE (ID, DATAKEDNI, DOCASTKYCISLO, DOCASTKYROK, KATEGORIE, KATNUM) "
    "values (:ID, :DATAKEDNI, :DOCASTKYCISLO, :DOCASTKYROK, :KATEGORIE, :KATNUM)",
    "insert into CUCINNOST (ID, DATUM, TEXTDATUM) values (:ID, :DATUM, :TEXTDATUM)",
    "insert into SADY (ID, NAZEV, POCET, SADA) values (:ID, :NAZEV, :POCET, :SADA)",
    "insert into OBRAZKY (ID, FORMAT, OBRAZEK) values (:ID, :FORMAT, :OBRAZEK)",
    "insert into EXTFILE (ID, FILENAME, FILEDATA) values (:ID, :FILENAME, :FILEDATA)",
    "insert into TIPTRIK (ID, NAZEV, POPIS, TEXT, AKCE) values (:ID, :NAZEV, :POPIS, :TEXT, "
    ":AKCE)",
    "insert into SLOVNIK (ID, SLOVO, ZAKLAD) values (:ID, :SLOVO, :ZAKLAD)",
    "insert into VYSKYTY (ID, SLOVO, POCET, VYSKYTY) values (:ID, :SLOVO, :POCET, "
    ":VYSKYTY)",
};

// A fingerprint of everything that makes up a wording; equal fingerprints mean the provision
// did not change between two versions.
QByteArray wordingDigest(const Provision& p) {
    // Each field is hashed behind its 4-byte little-endian length so field borders cannot shift:
    // name "ab" with text "c" differs from name "a" with text "bc". The path is left out because
    // it is the key digests are compared under.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto addSized = [&hash](const QByteArray& bytes) {
        const quint32 size = qToLittleEndian(static_cast<quint32>(bytes.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
        hash.addData(bytes);
    };
    addSized(QByteArray::number(p.hierarchy));
    addSized(QString(p.kind).toUtf8());
    addSized(p.name.toUtf8());
    addSized(p.text);
    addSized(p.format);
    return hash.result();
}

// Rows written between two commits retaining: large enough that commits cost nothing, small
// enough that the undo log of one transaction stays small.
constexpr int kRowsPerCommit = 20000;

}  // namespace

// Counts days with 30 December 1899 as day 0, so 31 December 1899 is 1 and 1 January 1900 is 2;
// earlier dates give negative numbers.
int dayNumber(int year, int month, int day) {
    static const qint64 origin = QDate(1899, 12, 30).toJulianDay();
    return static_cast<int>(QDate(year, month, day).toJulianDay() - origin);
}

// The file is created, forced writes are turned off for the build (finish() turns them back on),
// and one transaction runs for the whole build. There is one statement slot per Sql kind, empty
// until first use.
DataBuilder::DataBuilder(const QString& path) : path_(path) {
    createDataDatabase(path);
    setForcedWrites(path, false);
    database_.open(path, publisherCredentials());
    transaction_ = std::make_unique<db::Transaction>(database_);
    transaction_->start();
    statements_.resize(static_cast<size_t>(Sql::Count));
}

DataBuilder::~DataBuilder() {
    // Statements go before the transaction and the attachment they belong to.
    statements_.clear();
    transaction_.reset();
}

// Every statement() call and commitBatch() passes through here, so once finish() has run, each add
// method throws std::logic_error instead of writing.
void DataBuilder::requireOpen() const {
    if (finished_) throw std::logic_error("the data builder has already finished");
}

// Each kind is prepared at most once, on first use, and the same statement is rebound and executed
// for every later row of that kind; slots are cleared only by finish() and the destructor.
db::Statement& DataBuilder::statement(Sql sql) {
    requireOpen();
    static_assert(std::size(kSqlTexts) == static_cast<size_t>(Sql::Count));
    auto& slot = statements_[static_cast<size_t>(sql)];
    if (!slot) {
        slot = std::make_unique<db::Statement>(*transaction_);
        slot->prepare(QString::fromLatin1(kSqlTexts[static_cast<size_t>(sql)]));
    }
    return *slot;
}

// Every inserted row counts, level rows included, so a version of 3 new provisions adds 6. At
// 20000 the rows so far are committed and the count restarts. The EventLevels update is not
// counted.
void DataBuilder::rowWritten() {
    if (++rowsSinceCommit_ >= kRowsPerCommit) commitBatch();
}

void DataBuilder::commitBatch() {
    requireOpen();
    transaction_->commitRetaining();
    rowsSinceCommit_ = 0;
}

void DataBuilder::addPeriodical(const Periodical& periodical) {
    // Checked before anything is written; codes are not checked for repeats.
    if (periodical.abbreviation.size() > 5)
        throw std::invalid_argument("a periodical's abbreviation has at most 5 characters");
    db::Statement& st = statement(Sql::Periodical);
    st.setInt(QStringLiteral("ID"), periodical.code);
    st.setString(QStringLiteral("PERIODIKUM"), periodical.name);
    st.setString(QStringLiteral("ZKRATKA"), periodical.abbreviation);
    st.setDate(QStringLiteral("ZMAPOVANOOD"), periodical.coveredFrom);
    st.execute();
    rowWritten();
}

int DataBuilder::addAct(const Act& act) {
    // An id of 0 or below takes nextAct_, which then moves past the largest id seen, so after an
    // explicit id 10 the next automatic id is 11. A repeated id throws before any row is written.
    const int id = act.id > 0 ? act.id : nextAct_;
    if (acts_.contains(id)) throw std::invalid_argument("act identifier given twice");
    db::Statement& st = statement(Sql::Act);
    st.setInt(QStringLiteral("ID"), id);
    st.setString(QStringLiteral("NAZEV1"), act.fullTitle);
    st.setString(QStringLiteral("NAZEV2"), act.shortTitle);
    st.setInt(QStringLiteral("CISLO"), act.number);
    st.setInt(QStringLiteral("ROK"), act.year);
    st.setInt(QStringLiteral("PERIODIKUM"), act.periodical);
    st.setInt(QStringLiteral("CASTKA"), act.issue);
    st.setDate(QStringLiteral("VYDANO"), act.published);
    st.setInt(QStringLiteral("ODSTRANY"), act.firstPage);
    st.setInt(QStringLiteral("DOSTRANY"), act.lastPage);
    st.setInt(QStringLiteral("NOVELA"), act.amending ? 1 : 0);
    st.execute();
    acts_.insert(id);
    nextAct_ = std::max(nextAct_, id + 1);
    rowWritten();
    return id;
}

int DataBuilder::addEvent(const ChangeEvent& event) {
    // A causing act of 0 or below makes the act the cause of its own event. Both acts must already
    // be added; an explicit repeated id throws. The event starts with no text.
    const int causing = event.causingAct > 0 ? event.causingAct : event.act;
    if (!acts_.contains(event.act) || !acts_.contains(causing))
        throw std::invalid_argument("a change event must name acts added before it");
    const int id = event.id > 0 ? event.id : nextEvent_;
    if (events_.contains(id)) throw std::invalid_argument("event identifier given twice");
    db::Statement& st = statement(Sql::Event);
    st.setInt(QStringLiteral("ID"), id);
    st.setInt(QStringLiteral("KODEX"), event.act);
    st.setInt(QStringLiteral("NOVELA"), causing);
    st.setString(QStringLiteral("DRUH_ZMENY"), QString(event.kind));
    st.setDate(QStringLiteral("UCINNOSTOD"), event.effective);
    st.setInt(QStringLiteral("FAZE"), event.phase);
    st.setInt(QStringLiteral("PORADI"), event.order);
    st.execute();
    events_.insert(id, EventState{event.act, event.kind, false});
    nextEvent_ = std::max(nextEvent_, id + 1);
    rowWritten();
    return id;
}

Version DataBuilder::addVersion(int event, const std::vector<Provision>& provisions) {
    // All checks come before any write: the event must exist, be of kind A or N and have no text
    // yet, and the list must be non-empty with no path given twice.
    const auto state = events_.find(event);
    if (state == events_.end()) throw std::invalid_argument("version of an unknown event");
    if (state->kind != u'A' && state->kind != u'N')
        throw std::invalid_argument("only events of kind A and N carry text");
    if (state->hasText) throw std::invalid_argument("the event already has its text");
    if (provisions.empty()) throw std::invalid_argument("a version needs provisions");
    QSet<QString> paths;
    for (const Provision& p : provisions) {
        if (paths.contains(p.path)) throw std::invalid_argument("a path repeats in one version");
        paths.insert(p.path);
    }

    const int act = state->act;
    // latest maps each path of this act to its last written wording and persists across versions,
    // so a later version of the same act reuses unchanged rows; other acts have their own maps.
    QHash<QString, Wording>& latest = wordings_[act];
    Version version;
    version.firstLevel = nextLevel_;
    version.texts.reserve(provisions.size());
    db::Statement& textInsert = statement(Sql::Text);
    db::Statement& levelInsert = statement(Sql::Level);
    for (const Provision& p : provisions) {
        QByteArray digest = wordingDigest(p);
        auto known = latest.find(p.path);
        int text = 0;
        // Only the latest wording of the path is compared, so a provision changed and then changed
        // back gets a new text row.
        if (known != latest.end() && known->digest == digest) {
            text = known->text;
        } else {
            text = nextText_++;
            // PREDCHUDCE holds the first text of the path, not the previous one. If § 2 is written
            // as text 5, then 9, then 14, rows 9 and 14 both name 5, and row 5 names itself.
            const int first = known != latest.end() ? known->first : text;
            textInsert.setInt(QStringLiteral("ID"), text);
            textInsert.setInt(QStringLiteral("KODEX"), act);
            textInsert.setInt(QStringLiteral("NOVELA"), event);
            textInsert.setInt(QStringLiteral("PREDCHUDCE"), first);
            textInsert.setInt(QStringLiteral("HIERARCHIE"), p.hierarchy);
            textInsert.setString(QStringLiteral("DRUHTEXTU"), QString(p.kind));
            textInsert.setString(QStringLiteral("NAZEV"), p.name);
            textInsert.setString(QStringLiteral("CESTA"), p.path);
            textInsert.setBlob(QStringLiteral("TEXT"), p.text);
            textInsert.setBlob(QStringLiteral("FORMAT"), p.format);
            textInsert.execute();
            rowWritten();
            latest.insert(p.path, Wording{text, first, std::move(digest)});
        }
        // Every provision gets a new level row in every version, whether its text is reused or
        // not, so levels run consecutively: from nextLevel_ 100, three provisions take 100 to 102.
        levelInsert.setInt(QStringLiteral("ID"), nextLevel_++);
        levelInsert.setInt(QStringLiteral("USTANOVENI"), text);
        levelInsert.execute();
        rowWritten();
        version.texts.push_back(text);
    }
    version.lastLevel = nextLevel_ - 1;

    // The range goes onto the event row written by addEvent. The event is marked as having text
    // only after this, so a throw from an earlier write leaves it marked without text.
    db::Statement& range = statement(Sql::EventLevels);
    range.setInt(QStringLiteral("ID"), event);
    range.setInt(QStringLiteral("HZACATEK"), version.firstLevel);
    range.setInt(QStringLiteral("HKONEC"), version.lastLevel);
    range.execute();
    state->hasText = true;
    return version;
}

// Link, summary, implementing, special-date and word-form rows take sequential ids from their own
// counters; the texts, levels, events and acts they refer to are not checked.
void DataBuilder::addLink(const Link& link) {
    db::Statement& st = statement(Sql::Link);
    st.setInt(QStringLiteral("ID"), nextLink_++);
    st.setInt(QStringLiteral("ODKUD"), link.fromText);
    st.setInt(QStringLiteral("ICO"), link.number);
    st.setInt(QStringLiteral("KAM"), link.toLevel);
    st.setInt(QStringLiteral("SMER"), link.direction);
    st.setInt(QStringLiteral("DRUH"), link.kind);
    st.execute();
    rowWritten();
}

void DataBuilder::addLinkSummary(const LinkSummary& summary) {
    db::Statement& st = statement(Sql::LinkSummary);
    st.setInt(QStringLiteral("ID"), nextLinkSummary_++);
    st.setInt(QStringLiteral("ODKUDIDN"), summary.fromEvent);
    st.setInt(QStringLiteral("ODKUDIDZ"), summary.fromAct);
    st.setInt(QStringLiteral("KAMIDN"), summary.toEvent);
    st.setInt(QStringLiteral("KAMIDZ"), summary.toAct);
    st.execute();
    rowWritten();
}

void DataBuilder::addImplementing(int act, int implementingAct) {
    db::Statement& st = statement(Sql::Implementing);
    st.setInt(QStringLiteral("ID"), nextImplementing_++);
    st.setInt(QStringLiteral("KODEX"), act);
    st.setInt(QStringLiteral("PROVADI"), implementingAct);
    st.execute();
    rowWritten();
}

void DataBuilder::addRelease(const Release& release) {
    db::Statement& st = statement(Sql::Release);
    st.setInt(QStringLiteral("ID"), release.id);
    st.setDate(QStringLiteral("DATAKEDNI"), release.currentTo);
    st.setString(QStringLiteral("DOCASTKYCISLO"), release.upToIssueNumber);
    st.setString(QStringLiteral("DOCASTKYROK"), release.upToIssueYear);
    st.setString(QStringLiteral("KATEGORIE"), release.category);
    st.setInt(QStringLiteral("KATNUM"), release.categoryNumber);
    st.execute();
    rowWritten();
}

void DataBuilder::addSpecialDate(int date, const QString& text) {
    db::Statement& st = statement(Sql::SpecialDate);
    st.setInt(QStringLiteral("ID"), nextSpecialDate_++);
    st.setDate(QStringLiteral("DATUM"), date);
    st.setString(QStringLiteral("TEXTDATUM"), text);
    st.execute();
    rowWritten();
}

// 8 bytes per act: its id, then its 1-based place, both as 32-bit little-endian. So {42, 7} gives
// 42, 1, 7, 2 in 16 bytes, and an empty list gives an empty array.
QByteArray DataBuilder::areaRecords(const std::vector<int>& actsInOrder) {
    QByteArray records(static_cast<qsizetype>(actsInOrder.size() * 8), '\0');
    char* out = records.data();
    for (size_t i = 0; i < actsInOrder.size(); ++i) {
        qToLittleEndian<qint32>(actsInOrder[i], out + 8 * i);
        qToLittleEndian<qint32>(static_cast<qint32>(i + 1), out + 8 * i + 4);
    }
    return records;
}

void DataBuilder::addArea(int id, const QString& name, const std::vector<int>& actsInOrder) {
    db::Statement& st = statement(Sql::Area);
    st.setInt(QStringLiteral("ID"), id);
    st.setString(QStringLiteral("NAZEV"), name);
    st.setInt(QStringLiteral("POCET"), static_cast<qint64>(actsInOrder.size()));
    st.setBlob(QStringLiteral("SADA"), areaRecords(actsInOrder));
    st.execute();
    rowWritten();
}

// Picture, area, release, tip and attached-file ids come from the caller and are not checked for
// repeats.
void DataBuilder::addPicture(int id, int format, const QByteArray& data) {
    db::Statement& st = statement(Sql::Picture);
    st.setInt(QStringLiteral("ID"), id);
    st.setInt(QStringLiteral("FORMAT"), format);
    st.setBlob(QStringLiteral("OBRAZEK"), data);
    st.execute();
    rowWritten();
}

void DataBuilder::addAttachedFile(int id, const QString& fileName, const QByteArray& data) {
    db::Statement& st = statement(Sql::AttachedFile);
    st.setInt(QStringLiteral("ID"), id);
    st.setString(QStringLiteral("FILENAME"), fileName);
    st.setBlob(QStringLiteral("FILEDATA"), data);
    st.execute();
    rowWritten();
}

void DataBuilder::addTip(const Tip& tip) {
    db::Statement& st = statement(Sql::Tip);
    st.setInt(QStringLiteral("ID"), tip.id);
    st.setString(QStringLiteral("NAZEV"), tip.title);
    st.setString(QStringLiteral("POPIS"), tip.description);
    st.setBlob(QStringLiteral("TEXT"), tip.rtf);
    st.setInt(QStringLiteral("AKCE"), tip.action);
    st.execute();
    rowWritten();
}

void DataBuilder::addWordForm(const QString& form, const QString& base) {
    db::Statement& st = statement(Sql::WordForm);
    st.setInt(QStringLiteral("ID"), nextWordForm_++);
    st.setString(QStringLiteral("SLOVO"), form);
    st.setString(QStringLiteral("ZAKLAD"), base);
    st.execute();
    rowWritten();
}

void DataBuilder::addWordOccurrences(int id, const QString& word, int count,
                                     const QByteArray& list) {
    db::Statement& st = statement(Sql::WordOccurrences);
    st.setInt(QStringLiteral("ID"), id);
    st.setString(QStringLiteral("SLOVO"), word);
    st.setInt(QStringLiteral("POCET"), count);
    st.setBlob(QStringLiteral("VYSKYTY"), list);
    st.execute();
    rowWritten();
}

void DataBuilder::finish() {
    requireOpen();
    // Prepared statements belong to the transaction, so they are dropped before it is used to
    // reset sequences and commit.
    statements_.clear();
    db::Statement st(*transaction_);
    // Each data table's sequence GEN_<table> restarts at that table's highest written ID, so it
    // agrees with the explicit ids inserted above.
    for (const QString& table : dataTableNames()) {
        st.execute(QStringLiteral("select max(ID) from %1").arg(table));
        // 0 when the query returns no row.
        const qint64 highest = st.next() ? st.getInt(0) : 0;
        st.close();
        db::executeImmediate(
            *transaction_,
            QStringLiteral("alter sequence GEN_%1 restart with %2").arg(table).arg(highest));
    }
    transaction_->commit();
    // Set only after the commit succeeds; from here on requireOpen() rejects every further call,
    // including a second finish().
    finished_ = true;
    database_.close();
    // Forced writes are turned back on only after the database is closed.
    setForcedWrites(path_, true);
}

}  // namespace kodex::datagen
