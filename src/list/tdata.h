// The data module: owns every database connection of the process, opens and creates the
// databases at start-up in their fixed order, builds the act list, reads the options and the
// usage counters, applies the stored filter, and at the end saves the user's state and deletes
// the temporary database.
//
// Work that belongs to windows and to later subsystems (the splash window, the viewer's fonts
// and colours, the note index, the bookmarks, the zoom box, enabling actions) is reached
// through tdatahooks, which the program fills; kodex-cli and the tests leave it empty.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/databases.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/actlist.h"
#include "list/filter.h"

namespace kodex {
class tinteraction;
}  // namespace kodex

namespace kodex::list {

class Tdata;

// Actions whose availability the data module decides while it is created.
enum class tdataaction {
    wordSearch,      // the word index has rows
    editorialLook,   // the publisher's "Redakční sada" exists
    bulletin,        // the bulletin file exists
    latestChanges,   // the release category is not 4
};

class tdatahooks {
public:
    virtual ~tdatahooks() = default;
    // The splash window: its bar's maximum and position, and the release text.
    virtual void splashMaximum(int /*maximum*/) {}
    virtual void splashStep() {}
    virtual void splashFull() {}
    virtual void splashReleaseText(const QString& /*text*/) {}
    // After the options are read: the viewer's font and background colours, the bookmarks
    // panel.
    virtual void optionsRead() {}
    virtual void reloadNotes(Tdata& /*data*/) {}
    virtual void reloadBookmarks(Tdata& /*data*/) {}
    virtual void fillZoomBox(int /*zoomOption*/) {}
    virtual void setActionEnabled(tdataaction /*action*/, bool /*enabled*/) {}
    // The filter was applied: the working-date label and the status bar follow it.
    virtual void filterApplied(const tapplyresult& /*result*/) {}
};

struct tdatasettings {
    // False for kodex-cli: nothing of the user's state is written at exit.
    bool saveAtExit = true;
    // False for kodex-cli: its runs are not the user's use of the program, so the usage
    // counters are neither read nor started.
    bool countUsage = true;
};

class Tdata {
public:
    Tdata(const tstartup& startup, tinteraction& interaction, tdatahooks* hooks = nullptr,
          tdatasettings settings = tdatasettings());
    // The destruction sequence; every failure is swallowed.
    ~Tdata();
    Tdata(const Tdata&) = delete;
    Tdata& operator=(const Tdata&) = delete;

    // The creation sequence. A failure is shown through the interaction's error() and leaves
    // the module not ready (the databases that opened stay open). Returns ready().
    bool create();
    bool ready() const { return ready_; }
    // True when the data database could not be opened.
    bool dataMissing() const { return dataMissing_; }
    // The message of the creation failure, empty when there was none.
    QString failure() const { return failure_; }

    // Evaluates the current filter with the area name; non-interactive from start-up.
    tapplyresult applyCurrentFilter(const QString& areaDisplayName,
                                    const tfilterprogress& progress = {});
    // Makes name the list's order and stores it in the option "Order" ("IROKD" when the index
    // cannot be set).
    void setOrder(const QString& name);

    // Connections and transactions, named as the rest of the program knows them.
    db::Database ddata;
    db::Database dprofile;
    db::Database dtemp;
    db::Transaction tadata{ddata};
    db::Transaction taprofile{dprofile};
    db::Transaction tatemp{dtemp};
    db::Transaction talist{dtemp};

    tconnectionvalues connection;
    tdatabaselocations locations;
    qint32 uid = 0;
    treleaseinfo release;
    tperiodicals periodicals;
    tfilterrec defaultFilterRec;
    tfilterrec showAllFilterRec;
    tfilterrec currentFilter;
    QString areaName;  // display name of the current filter's area
    qint32 today = 0;  // taken once at start-up
    std::unique_ptr<tactlist> list;

    const tstartup& startup() const { return startup_; }

private:
    void openProfile();
    QString readAreaName();
    void readOptionsAndCounters();
    void saveState();
    void closeAll();

    tstartup startup_;
    tinteraction& interaction_;
    tdatahooks* hooks_;
    tdatahooks noHooks_;
    tdatasettings settings_;
    bool ready_ = false;
    bool dataMissing_ = false;
    QString failure_;
};

// "* Všechny předpisy *": the area name when no area of law is chosen.
extern const QString kAllActsArea;

}  // namespace kodex::list
