// DataBuilder writes a data database row by row the way the publisher's tools do: acts, their
// change events, the text of every version, links, releases and the smaller tables.
//
// The builder owns the invariants the reader relies on, so that callers only say what the
// collection contains:
// - level identifiers are handed out in ascending order as versions are added, so the levels of
//   a version run in document order and the ranges of different versions never overlap;
// - a provision is known by its path (CESTA) within its act; when a new version repeats the
//   wording of the act's latest wording of that path (label, kind, depth, text and format all
//   equal), the level names the existing provision text, otherwise a new provision text is
//   written whose PREDCHUDCE is the first wording of the path (the first wording names itself)
//   and whose NOVELA is the event that brought it;
// - every event names an act that causes it (its own act for a first text).
// Everything runs in one transaction, committed retaining every 20,000 rows and for good
// by finish().
#pragma once

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

#include "db/firebird.h"

namespace kodex::datagen {

// The day number (days from 30 December 1899) of a calendar date; 1 January 2100 is 73051.
int dayNumber(int year, int month, int day);

// The first symbolic date: effective dates from here on stand for a rule, not a day.
constexpr int kOpenEndDate = 73051;

struct Periodical {
    int code = 0;
    QString name;
    QString abbreviation;  // at most 5 characters
    int coveredFrom = 0;   // day number; acts published earlier are outside the collection
};

struct Act {
    int id = 0;  // 0: the next free identifier
    int number = 0;
    int year = 0;
    int periodical = 1;
    int issue = 0;      // CASTKA
    int published = 0;  // VYDANO, day number
    int firstPage = 0;
    int lastPage = 0;
    QString shortTitle;  // NAZEV2, at most 80 characters
    QString fullTitle;   // NAZEV1
    bool amending = false;
};

struct ChangeEvent {
    int id = 0;  // 0: the next free identifier
    int act = 0;
    int causingAct = 0;  // 0: the act itself
    QChar kind = u'A';   // "A", "N", "O", "P" or "Z"
    int effective = 0;   // day number
    int phase = 1;       // FAZE
    int order = 1;       // PORADI
};

struct Provision {
    QString path;  // CESTA: the provision's key within its act, stable across versions
    int hierarchy = 0;
    QChar kind = u'T';  // DRUHTEXTU
    QString name;
    QByteArray text;    // stored form (see storedText)
    QByteArray format;  // formatting stream (see FormatStream)
};

// Where a version landed: its level range and, per provision in document order, the provision
// text standing at that level.
struct Version {
    int firstLevel = 0;
    int lastLevel = 0;
    std::vector<int> texts;
    int level(int index) const { return firstLevel + index; }
};

struct Link {
    int fromText = 0;   // ODKUD
    int number = 0;     // ICO
    int toLevel = 0;    // KAM
    int direction = 0;  // SMER: 0 both ways, 1 there only, 2 back only
    int kind = 0;       // DRUH: 4 case law
};

struct LinkSummary {
    int fromEvent = 0;
    int fromAct = 0;
    int toEvent = 0;
    int toAct = 0;
};

struct Release {
    int id = 0;
    int currentTo = 0;  // DATAKEDNI
    QString upToIssueNumber;
    QString upToIssueYear;
    QString category;
    int categoryNumber = 0;
};

struct Tip {
    int id = 0;
    QString title;
    QString description;
    QByteArray rtf;
    int action = 0;
};

// Every add raises db::Error when the database refuses the row and std::logic_error once
// finish() has run.
class DataBuilder {
  public:
    // Creates a new data database at path with the complete schema (createDataDatabase) and
    // opens the transaction every add joins. Raises db::Error when a file exists at path or
    // the database cannot be made.
    explicit DataBuilder(const QString& path);
    // Without finish(), rolls back what was written since the last commit (the builder commits
    // retaining every 20,000 rows) and detaches, leaving an incomplete database.
    ~DataBuilder();
    DataBuilder(const DataBuilder&) = delete;
    DataBuilder& operator=(const DataBuilder&) = delete;

    // Adds a periodical. Raises std::invalid_argument for an abbreviation longer than 5
    // characters, which the reader could not hold.
    void addPeriodical(const Periodical& periodical);

    // Adds an act and returns its identifier. Raises std::invalid_argument for an identifier
    // given twice.
    int addAct(const Act& act);

    // Adds a change event without text (HZACATEK and HKONEC 0) and returns its identifier.
    // Raises std::invalid_argument when its act or causing act was not added by this builder
    // or its identifier is given twice.
    int addEvent(const ChangeEvent& event);

    // Gives an event of kind "A" or "N" its text: the provisions in document order, each with a
    // path unique within the list. Sets HZACATEK and HKONEC of the event. Versions of one act
    // must be added in the order they follow each other, since each is compared with the
    // latest wording of every path. Raises std::invalid_argument for an unknown event, another
    // kind, an event that already has text, an empty list or a repeated path.
    Version addVersion(int event, const std::vector<Provision>& provisions);

    void addLink(const Link& link);
    void addLinkSummary(const LinkSummary& summary);
    // Records that implementingAct implements act (a PROVADI row).
    void addImplementing(int act, int implementingAct);
    void addRelease(const Release& release);
    // A display text for a symbolic effective date (CUCINNOST).
    void addSpecialDate(int date, const QString& text);
    // A publisher's area of law: the acts in the area's order (positions 1, 2, 3 ...).
    void addArea(int id, const QString& name, const std::vector<int>& actsInOrder);
    void addPicture(int id, int format, const QByteArray& data);
    void addAttachedFile(int id, const QString& fileName, const QByteArray& data);
    void addTip(const Tip& tip);
    // A word form and its base form (SLOVNIK).
    void addWordForm(const QString& form, const QString& base);
    // A row of the word index as stored: the compressed occurrence list and its entry count.
    void addWordOccurrences(int id, const QString& word, int count, const QByteArray& list);

    // Commits retaining: what was written is durable, the transaction goes on.
    void commitBatch();
    // Brings every generator to the greatest identifier of its table, commits, detaches and
    // switches the database's forced writes back on (they are off while it is built). Nothing
    // may be added afterwards.
    void finish();

    // How many levels and provision texts were written so far.
    int levelsWritten() const { return nextLevel_ - 1; }
    int textsWritten() const { return nextText_ - 1; }

    // The stored form of an area of law: 8-byte little-endian records (act, position).
    static QByteArray areaRecords(const std::vector<int>& actsInOrder);

    // For extensions and checks: the attachment and the transaction the rows are written in.
    db::Database& database() { return database_; }
    db::Transaction& transaction() { return *transaction_; }

  private:
    enum class Sql;
    struct Wording {
        int text = 0;   // USTANOVENI.ID of the latest wording
        int first = 0;  // its PREDCHUDCE
        QByteArray digest;
    };
    struct EventState {
        int act = 0;
        QChar kind;
        bool hasText = false;
    };

    db::Statement& statement(Sql sql);
    void rowWritten();
    void requireOpen() const;

    QString path_;
    db::Database database_;
    std::unique_ptr<db::Transaction> transaction_;
    std::vector<std::unique_ptr<db::Statement>> statements_;
    QSet<int> acts_;
    QHash<int, EventState> events_;
    QHash<int, QHash<QString, Wording>> wordings_;  // act -> path -> latest wording
    int nextAct_ = 1;
    int nextEvent_ = 1;
    int nextLevel_ = 1;
    int nextText_ = 1;
    int nextLink_ = 1;
    int nextLinkSummary_ = 1;
    int nextImplementing_ = 1;
    int nextSpecialDate_ = 1;
    int nextWordForm_ = 1;
    int rowsSinceCommit_ = 0;
    bool finished_ = false;
};

}  // namespace kodex::datagen
