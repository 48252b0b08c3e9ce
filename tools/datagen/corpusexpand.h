// The meaning of a corpus: acts with their identifiers, change events in the order the reader
// will put them, and the complete text of every version, worked out from the original text
// and the changes each amendment lists.
//
// Expanding is where the corpus is checked as a whole: causing and implemented acts must
// exist, versions must follow one another, paths must be unique within a version, links must
// lead to units that exist, and every picture and attached file must be there. All of it runs
// before a database is touched, so a corpus with a mistake never leaves a half-built one.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "datagen/corpus.h"
#include "datagen/corpusmarkup.h"

namespace kodex::datagen {

// One wording of one unit. Versions that keep a unit unchanged share its wording.
struct Wording {
    SourcePlace place;  // where the wording was written (the header, or the change)
    QString path;       // CESTA
    int hierarchy = 0;  // HIERARCHIE
    QChar kind = u'T';  // DRUHTEXTU
    QString name;       // NAZEV
    bool novel = false;
    QStringList lines;  // the markup as written, kept for changes that only touch attributes
    std::vector<int> lineNumbers;
    CompiledText compiled;
    int event = 0;  // index, among its act's events, of the event that produced it
};
using WordingRef = std::shared_ptr<const Wording>;

// The text of one version: its units in document order.
struct ExpandedVersion {
    int event = 0;  // index among the act's events
    std::vector<WordingRef> units;
    QHash<QString, int> indexOfPath;

    // The position of the unit with path, or -1; an empty path names the first unit.
    int find(const QString& path) const;
};

struct ExpandedEvent {
    int id = 0;     // NOVELY.ID
    int cause = 0;  // KODEXY.ID of the causing act
    int order = 1;  // PORADI
};

struct ExpandedAct {
    const ActSource* source = nullptr;
    int id = 0;                         // KODEXY.ID
    std::vector<ExpandedEvent> events;  // parallel to source->events
    std::vector<ExpandedVersion> versions;
    std::vector<int> implements;  // KODEXY.ID of the acts this act implements

    int effective(const ExpandedVersion& version) const {
        return source->events[static_cast<size_t>(version.event)].effective;
    }
    // The version in force on day (the last one that took effect on or before it), or null.
    const ExpandedVersion* versionOn(int day) const;
};

struct CorpusPicture {
    int format = 0;  // OBRAZKY.FORMAT: 3 JPEG, 4 PNG, 1 BMP, 2 GIF
    QByteArray data;
};

struct ExpandedArea {
    QString name;
    std::vector<int> acts;  // KODEXY.ID in the area's order
};

struct ExpandedCorpus {
    const Corpus* corpus = nullptr;
    std::vector<ExpandedAct> acts;  // by identifier: acts[i].id == i + 1
    std::map<Citation, int> actIndex;
    std::map<QString, CorpusPicture> pictures;  // by file name under pictures/
    std::map<QString, QByteArray> files;        // by file name under files/
    std::vector<ExpandedArea> areas;

    // The act a link leads to (its own act for an internal link).
    const ExpandedAct& target(const ExpandedAct& from, const MarkupLink& link) const;
};

// Picture formats by content: JPEG 3, PNG 4, BMP 1, GIF 2; 0 for anything else.
int pictureFormat(const QByteArray& data);

// Expands and checks a corpus read by readCorpus. Acts get identifiers in the order of
// (year, periodical, number), events in the order of acts and then as written. Raises
// CorpusError at the place of the first mistake found. corpus must outlive the result.
ExpandedCorpus expandCorpus(const Corpus& corpus);

}  // namespace kodex::datagen
