// The provision record: one per row a viewer loaded, in text order, with everything the viewer
// shows about that provision without asking the database again (its place in the act, the
// version it was loaded for and that version's validity, the state of its act, its background,
// its search hits and its cached marks).
//
// The version fields repeat for every provision of a version. The loader copies them from the
// previous record when the version repeats, and QString shares their storage, so a version of
// forty thousand rows keeps one copy of its act title.
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

namespace kodex::viewer {

// A highlighted word: inclusive text positions and the number of the typed word of its group
// that produced it. Only marks with word number 1 count as hits.
struct thitmark {
    qint32 start = 0;
    qint32 end = 0;
    qint32 wordNo = 0;
};

// The state of a provision's act on the day the program started.
enum tactstate : quint8 {
    kActInForce = 0,
    kActRepealed = 1,  // its validity ended before today
    kActNotYetInForce = 2,
};

// The four background colours of provisions; the options hold their colour values.
enum tbackgroundslot : quint8 {
    kBackgroundInForce = 0,    // "Background color 1"
    kBackgroundRepealed = 1,   // "Background color 1z"
    kBackgroundNotYet = 2,     // "Background color 1b"
    kBackgroundAlternate = 3,  // "Background color 2": alternates with the first between acts
};

// The colour value (COLORREF: byte 0 red, 1 green, 2 blue) the options give a slot now.
quint32 backgroundColor(tbackgroundslot slot);

struct tprovision {
    qint32 start = 0;          // text position of the provision's first character
    qint32 id = 0;             // USTANOVENI.ID
    qint32 idh = 0;            // HLADINY.ID
    qint32 firstId = 0;        // PREDCHUDCE
    QString firstPath;         // CESTA of the first wording
    qint32 act = 0;            // KODEX of the provision
    qint32 amendment = 0;      // NOVELA: the change event that produced this wording
    qint32 amendmentDate = 0;  // that event's effective date; 0 when not in the register

    // The version shown (for found text: the occurrence's version).
    QChar versionKind;  // DRUH_ZMENY; null when the version is not in the register
    QString actTitle;
    qint32 actNumber = 0;
    qint32 actYear = 0;
    QString periodical;
    quint8 actState = kActInForce;
    qint32 causeNumber = 0;  // number and year of the causing act; 0 when unknown
    qint32 causeYear = 0;
    qint32 versionId = 0;
    qint32 validFrom = 0;
    qint32 validTo = 0;     // last day of validity; 0 when open
    bool repealed = false;  // the act is repealed and this is its last version

    QString name;      // NAZEV
    QString path;      // CESTA
    quint8 depth = 0;  // HIERARCHIE, replaced in the found-text view
    QChar kind;        // DRUHTEXTU

    QString noteText;
    QString refHint;
    QString caseHint;
    qint32 hitCount = 0;      // hit marks with word number 1 inside the provision
    qint32 tocHitCount = 0;   // hits of its table-of-contents row
    bool groupStart = false;  // found text: opens a group, drawn with space above

    // Marks, computed on first need; all zero when the record is made.
    qint8 bookmarkNo = 0;
    qint32 bookmarkGen = 0;
    quint8 hasNote = 0;
    qint32 noteGen = 0;
    quint8 isReferred = 0;
    quint8 isCaseReferred = 0;
    quint8 refKnown = 0;
    quint8 caseKnown = 0;

    quint32 bgColor = 0;                           // background colour when loaded
    tbackgroundslot bgBrush = kBackgroundInForce;  // the slot whose brush paints it
};

}  // namespace kodex::viewer
