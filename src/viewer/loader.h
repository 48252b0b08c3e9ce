// Opening an act in a viewer: choosing the version for a date (asking the user when the act is
// not in force on the working date), choosing the tab, and loading the version's rows into the
// viewer's document, or reusing a document that another viewer or a saved history state
// already holds. Also the found-text view of a search, which loads the passages around the
// hits of several acts into one document.
//
// A version is read with one statement ordered by level, in one pass; everything else a row
// needs (act, version, validity) comes from the registers in memory. The windows are not part
// of this engine: a tab host creates, finds and frees the viewers of tabs and is told when a
// document is ready to be shown.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "viewer/context.h"
#include "viewer/history.h"
#include "viewer/occurrence.h"
#include "viewer/zone.h"

namespace kodex::viewer {

// Tab kinds.
constexpr quint8 kTabAct = 0;
constexpr quint8 kTabFoundText = 1;
constexpr quint8 kTabPeriodicals = 2;
constexpr quint8 kTabHistory = 3;

// The caption of the found-text view.
extern const QString kFoundTextCaption;  // "Vyhledaný text"
// The error when no version can be opened.
extern const QString kActNotFound;  // "Předpis nebyl nalezen"

// The engine's side of one act tab.
class tviewer {
  public:
    // A viewer starts with a cleared document and an empty history.
    tviewer(quint8 kind, quint8 subKind) : kind_(kind), subKind_(subKind) {}

    quint8 kind() const { return kind_; }
    quint8 subKind() const { return subKind_; }

    txzonerec zone;
    thistory history;
    QString tabCaption;
    // The table of contents is shown instead of the text.
    bool tocShown = false;
    // Where the caret goes once the document is shown, and the position whose unit goes to
    // the top (-1: none); set by every load.
    qint32 goalPosition = -1;
    qint32 topPosition = -1;

  private:
    quint8 kind_;
    quint8 subKind_;
};

// The tabs of the main window, as the loader sees them.
class tviewerhost {
  public:
    virtual ~tviewerhost() = default;
    // The viewers of the act tabs in page order.
    virtual std::vector<tviewer*> viewers() = 0;
    // Adds a tab of kind and subKind with a new, empty viewer and returns the viewer.
    virtual tviewer* createTab(quint8 kind, quint8 subKind) = 0;
    // Gives the tab of viewer a new, empty viewer (the old one is discarded) and returns it.
    virtual tviewer* renewViewer(tviewer* viewer) = 0;
    // Reuses the tab of viewer for an opening of subKind: a new, empty viewer as renewViewer
    // gives. A host should let the tab take subKind, so that a reused tab of kind 3 reopens,
    // when it is closed, the dialog it was last opened from; by default the tab keeps its own.
    virtual tviewer* reuseTab(tviewer* viewer, quint8 /*subKind*/) { return renewViewer(viewer); }
    // Frees the tab of viewer together with the viewer.
    virtual void freeTab(tviewer* viewer) = 0;
    // Makes the tab of viewer the active page.
    virtual void activate(tviewer* /*viewer*/) {}
    // The document of viewer is ready: the window shows its text, puts the unit of
    // topPosition at the top when it is not -1 and the caret at goalPosition.
    virtual void documentLoaded(tviewer& /*viewer*/) {}
};

// A tab host without windows: the viewers in a list (kodex-cli, the self-check, tests).
class tviewertabs : public tviewerhost {
  public:
    std::vector<tviewer*> viewers() override;
    tviewer* createTab(quint8 kind, quint8 subKind) override;
    tviewer* renewViewer(tviewer* viewer) override;
    tviewer* reuseTab(tviewer* viewer, quint8 subKind) override;
    void freeTab(tviewer* viewer) override;
    void activate(tviewer* viewer) override { active_ = viewer; }
    tviewer* active() const { return active_; }

  private:
    std::vector<std::unique_ptr<tviewer>> tabs_;
    tviewer* active_ = nullptr;
};

// What to load into a viewer.
struct tloadrequest {
    qint32 firstLevel = 0;
    qint32 lastLevel = 0;
    // Occurrences to mark as hits (ordered by level and offset); none for a plain load.
    const tvyskytyexlist* occurrences = nullptr;
    // A link to another place of the same document: nothing is read again.
    bool keepDocument = false;
    qint32 topPosition = -1;
    QString caption;
    qint32 date = 0;
    qint32 idn = 0;
    qint32 act = 0;
    // The level whose provision the caret goes to.
    qint32 level = 0;
};

class tloader {
  public:
    // context.data and context.registers must be set and outlive the loader, as must host.
    tloader(const tviewercontext& context, tviewerhost& host);

    const tviewercontext& context() const { return context_; }
    tviewerhost& host() { return host_; }

    // Opens the act for date as the act list does: when the act is not in force on the
    // working date, asks whether to show it on another day (the question of the current
    // interaction, default Yes) and opens it there on Yes. Returns the viewer, or nullptr when
    // nothing was opened ("Předpis nebyl nalezen" has then been reported when no version
    // exists).
    tviewer* openActAtDate(qint32 actId, quint8 kind, quint8 subKind, qint32 date);
    // Opens the version valid on date without asking; "Předpis nebyl nalezen" and nullptr when
    // the act has no version valid on date.
    tviewer* openActVersionAtDate(qint32 actId, quint8 kind, quint8 subKind, qint32 date);
    // Opens version idn in a tab of kind (reusing the first tab of a kind other than 0) with
    // the caret at level (the version's first level when -1). With occurrences, their hits are
    // marked. "Předpis nebyl nalezen" and nullptr for an unknown idn. A failure while the tab
    // is filled frees the tab and propagates.
    tviewer* openVersion(qint32 idn, qint32 level, quint8 kind, quint8 subKind, qint32 date,
                         const tvyskytyexlist* occurrences = nullptr);
    // Shows a search result in the tab of kind 1: the passages around the occurrences, act
    // after act. allVersions says the search covered every version (each act then gets a
    // heading of its own). Returns nullptr and does nothing for an empty list.
    tviewer* openFoundText(const tvyskytyexlist& occurrences, qint32 date, bool allVersions);

    // Loads into viewer: keeps the document for a link inside it, or reuses a document of
    // another viewer or of a saved history state showing request.idn, or reads the version.
    // Then links the records, rebuilds the table of contents and tells the host. In test mode
    // every link of the document is tried afterwards. db::Error passes on.
    void load(tviewer& viewer, const tloadrequest& request);

  private:
    tviewer* openOnDate(qint32 actId, quint8 kind, quint8 subKind, qint32 date);
    tviewer* tabFor(quint8 kind, quint8 subKind, bool& created);
    bool reuse(tviewer& viewer, qint32 idn);
    void readVersion(tviewer& viewer, const tloadrequest& request, qint32& goal);
    void finish(tviewer& viewer, qint32 goal, qint32 topPosition, bool showToc = false);
    void tryLinks(tviewer& viewer);

    tviewercontext context_;
    tviewerhost& host_;
};

}  // namespace kodex::viewer
