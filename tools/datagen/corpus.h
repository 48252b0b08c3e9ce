// The corpus: the text files from which we build a data database, as they were written.
//
// A corpus folder holds collection.txt (periodicals, symbolic dates, releases, areas of law,
// tips), acts/*.txt (one file per act: its particulars, its change events and the wording of
// its provisions), and the input files those refer to: pictures/, files/ and tips/. The
// format is described in docs/corpus-format.md. This file only reads: it checks the syntax,
// keeps every directive with the place it was written, and leaves the meaning (versions,
// paths, links) to corpusexpand.h. Every mistake is a CorpusError naming the file and line.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "datagen/builder.h"

namespace kodex::datagen {

// Where something was written: the file (the corpus folder joined with its name) and the
// 1-based line; line 0 stands for the file as a whole.
struct SourcePlace {
    QString file;
    int line = 0;
};

// A mistake in the corpus, with a Czech message for the person who wrote it.
class CorpusError : public std::runtime_error {
  public:
    CorpusError(const SourcePlace& place, const QString& message);

    const SourcePlace& place() const { return place_; }
    const QString& message() const { return message_; }
    // "file:line: message", or "file: message" for line 0.
    QString text() const;

  private:
    SourcePlace place_;
    QString message_;
};

// An act as it is cited: number/year and the periodical's code.
struct Citation {
    int number = 0;
    int year = 0;
    int periodical = 0;
    friend bool operator==(const Citation&, const Citation&) = default;
    friend auto operator<=>(const Citation&, const Citation&) = default;
};

struct CitationAt {
    Citation citation;
    SourcePlace place;
};

struct CorpusArea {
    SourcePlace place;
    QString name;
    std::vector<CitationAt> acts;  // in the area's order
};

struct CorpusTip {
    SourcePlace place;
    Tip tip;  // the RTF document already read (a .txt file is turned into RTF)
};

struct SpecialDate {
    int date = 0;
    QString text;
};

// Everything collection.txt says.
struct CorpusCollection {
    std::vector<Periodical> periodicals;
    std::vector<SpecialDate> specialDates;
    std::vector<Release> releases;
    std::vector<CorpusArea> areas;
    std::vector<CorpusTip> tips;
};

// One unit (one provision) as written: its header directive and its text lines.
struct UnitSource {
    SourcePlace place;  // the header line
    QString keyword;    // "nadpis", "část", "§", "odst.", "text", "jednotka", ...
    QString key;        // the number or key after the keyword
    // Attributes written on the header; unset ones take the keyword's defaults.
    std::optional<QString> path;
    std::optional<QString> name;
    std::optional<int> hierarchy;
    std::optional<QChar> kind;
    bool novel = false;
    QStringList lines;  // text lines in markup, as written
    std::vector<int> lineNumbers;
};

enum class OperationKind { Change, Replace, InsertAfter, InsertBefore, Append, Delete };

// One change an amendment makes to the previous version.
struct OperationSource {
    SourcePlace place;
    OperationKind kind = OperationKind::Change;
    QString path;  // the unit the operation addresses (empty for Append)
    // Change: the new text (no lines: the text stays) and changed attributes.
    UnitSource change;
    // Replace and the inserts: the units written after the operation.
    std::vector<UnitSource> units;
};

// One change event of an act.
struct EventSource {
    SourcePlace place;
    QChar kind = u'A';  // "A", "N", "O", "P", "Z"
    int effective = 0;  // day number
    std::optional<CitationAt> cause;
    int phase = 1;
    std::optional<int> order;
    std::vector<UnitSource> units;            // "A": the whole text
    std::vector<OperationSource> operations;  // "N": what it changes
};

struct ActSource {
    QString file;
    SourcePlace place;  // the @předpis line
    Citation citation;
    int issue = 0;
    int published = 0;
    int firstPage = 0;
    int lastPage = 0;
    QString shortTitle;
    QString fullTitle;
    bool amending = false;
    std::vector<CitationAt> implements;
    std::vector<EventSource> events;
};

struct Corpus {
    QString folder;
    CorpusCollection collection;
    std::vector<ActSource> acts;  // in the order of their file names

    // "number/year abbreviation" of a citation, as written in the corpus.
    QString citationText(const Citation& citation) const;
    // The periodical code of an abbreviation; 0 when unknown.
    int periodicalCode(const QString& abbreviation) const;
};

// Reads a corpus folder: collection.txt, then every acts/*.txt in the order of the names, and
// the tips' documents. Raises CorpusError for every mistake it can see without relating the
// acts to one another (syntax, unknown directives, bad dates, unknown periodicals, missing
// tip files); relations are checked when the corpus is expanded.
Corpus readCorpus(const QString& folder);

// Parses "N/YYYY" and an abbreviation into a citation of corpus; raises CorpusError at place
// when either is malformed or the periodical is unknown.
Citation parseCitation(const Corpus& corpus, const QString& numberYear, const QString& abbreviation,
                       const SourcePlace& place);

// A day number from "YYYY-MM-DD"; raises CorpusError at place otherwise.
int parseCorpusDate(const QString& text, const SourcePlace& place);

// "YYYY-MM-DD" of a day number, for messages.
QString corpusDateText(int dayNumber);

}  // namespace kodex::datagen
