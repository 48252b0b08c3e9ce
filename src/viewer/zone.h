// The document state of a viewer: which act and version it shows for which date, the document
// itself (text, runs, paragraphs, tables), the provision records, hit marks, the table of
// contents, the caret, selection and scroll positions, and the two sets of referred levels.
//
// The state is a value: copying it copies every list, so two viewers, or a viewer and a state
// saved in a history, never share a list and can never change each other's document. The
// referred sets belong to the state rather than to the viewer because they describe the levels
// of the version shown: a state taken back from a history or from another viewer must bring
// the sets of its own version along.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "core/tsetofinteger.h"
#include "viewer/document.h"
#include "viewer/provision.h"

namespace kodex::viewer {

// Growth steps of the state's own lists.
constexpr qsizetype kProvisionStep = 2048;
constexpr qsizetype kHitMarkStep = 512;
constexpr qsizetype kTocRowStep = 2048;

// The detail level of the table of contents of a cleared document.
constexpr qint32 kDefaultTocDepth = 6;

// A laid-out line: the paragraph and the line within it; -1 when none.
struct tlineref {
    qint32 paragraph = -1;
    qint32 line = -1;
};

// A display unit: a line outside tables, or a row of a table (table and row not -1). position
// is the text position of the unit's first character, kept by the layout; -1 when unknown.
struct tunitref {
    tlineref line;
    qint16 table = -1;
    qint16 row = -1;
    qint32 position = -1;
};

struct txzonerec {
    qint32 date = 0;       // day number the version was chosen for
    qint32 actId = 0;      // -1 in the found-text view
    qint32 versionId = 0;  // IDN; -1 in the found-text view
    QString caption;

    tdocument document;
    std::vector<thitmark> hitMarks;  // ordered by start
    qint32 hitGroupCount = 0;
    qint32 tocDepth = kDefaultTocDepth;
    std::vector<qint32> tocRows;  // indexes into provisions
    std::vector<tprovision> provisions;
    bool multiAct = false;  // found-text view

    qint32 caretX = 0;
    tlineref caretLine;
    tunitref topUnit;
    qint32 selectionAnchor = -1;
    qint32 selectionStart = -1;
    qint32 selectionEnd = -1;
    qint32 scrollX = 0;
    qint32 scrollY = 0;
    qint32 lastTopPos = 0;
    double scrollFactor = 0;
    bool warnNotBold = true;
    // What the cached lines and row heights of the document were made with besides their own
    // keys (the text font and when amended text is bold), as the layout that made them writes
    // it. A state taken back from a history after the display options changed has another
    // look than its viewer's layout, which then lays it out again.
    QString layoutLook;

    // Levels of the version that links with direction 0 or 2 point to: ordinary references
    // and case law.
    tsetofinteger referred;
    tsetofinteger caseReferred;

    // Clears the document: the text is one space, the lists hold only their default records,
    // no hit marks, rows, provisions or tables, the flags off, the table of contents at depth
    // 6, no caret or selection, scroll positions 0, warnNotBold set. date, actId, versionId,
    // caption and the referred sets are left to the caller, which sets them next.
    void clear(qsizetype paragraphStep = kParagraphStep);

    // Becomes a copy of other for another viewer: every list copied, the pictures that other
    // had loaded dropped (this viewer loads its own) and the layout cache emptied.
    void copyForViewer(const txzonerec& other);

    // Appends a provision record, growing the list (and the table-of-contents list with it) by
    // kProvisionStep when full. Returns its index.
    qint32 appendProvision(const tprovision& provision);
    // Appends a hit mark, growing the list by kHitMarkStep when full.
    void appendHitMark(const thitmark& mark);

    // The index of the last provision whose start is at or before position; -1 when none.
    qint32 provisionAt(qint32 position) const;
    // The index of the first provision loaded from level; -1 when none.
    qint32 provisionOfLevel(qint32 level) const;
    // Links every paragraph (from the last down to index 1) to the last provision that starts
    // at or before it, and every run (likewise) to the last paragraph that starts at or before
    // it.
    void linkRecords();

    // The document's characters from position 1 to the end, paragraph breaks included: the
    // whole text as the export writes it.
    QString wholeText() const;
};

}  // namespace kodex::viewer
