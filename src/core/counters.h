// Usage statistics: how often each function of the program is used and how often each act is
// opened, kept per user in the profile's configuration.
//
// The owning code of every action calls count(code) with a code of core/usagecodes.h before the
// action does its work; the statistics dialog lists the counters by name. This class only holds
// the numbers and their stored texts ("Actions", "Regulations"); reading and writing the CONFIG
// rows is done by the code that owns the profile database.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

#include "core/usagecodes.h"

namespace kodex {

struct tactcount {
    qint32 id = 0;     // act identifier
    qint32 count = 0;  // times a version of the act was loaded
};

class tusagecounters {
  public:
    static constexpr int kCodes = usage::kActivityCount;
    static constexpr int kProgramStarts = usage::programStarts;
    static constexpr int kAverageRunMinutes = usage::averageRunMinutes;
    // The act list grows in steps of this many entries.
    static constexpr int kActGrowth = 8192;

    // The display name of an activity code; empty for codes 43 and 77 (counted and stored but
    // never listed) and for codes outside 0 to 107.
    static QString activityName(int code);
    // True for the 106 codes that have a name.
    static bool isListed(int code);

    // A new installation identifier: 8 upper-case hexadecimal digits of a random 32-bit number
    // (the second form formats the given number, for tests).
    static QString newInstallationId();
    static QString installationIdOf(quint32 number);

    // Increments the counter of code, stopping at 2147483647. Codes outside 0 to 107 are
    // ignored.
    void count(int code);
    // The counter of code; 0 for codes outside 0 to 107.
    qint32 counter(int code) const;
    // Sets the counter of code; codes outside 0 to 107 are ignored.
    void setCounter(int code, qint32 value);
    // Sets every counter to 0 and then the program-start counter to 1 (the current run), as
    // the statistics dialog's reset does.
    void resetCounters();

    // Counts one more opening of the act: its entry is found by a linear search and appended
    // with count 0 when missing; the count has no upper stop.
    void countAct(qint32 id);
    // The act entries in insertion order (until the statistics dialog sorts them).
    const std::vector<tactcount>& acts() const { return acts_; }
    std::vector<tactcount>& acts() { return acts_; }
    void clearActs() { acts_.clear(); }

    // "Actions": the 108 counters in code order, each followed by a backslash.
    QString actionsText() const;
    // Reads "Actions": all counters become 0, then each text before a backslash is the next
    // counter (0 when it is not a decimal number). Reading stops after 108 values, at an empty
    // value, or at the end of the text; a value without a following backslash is not read.
    void readActionsText(const QString& text);

    // "Regulations": each act entry as identifier, backslash, count, backslash.
    QString regulationsText() const;
    // Reads "Regulations" into the act list (replacing it), splitting as readActionsText does;
    // pairs whose identifier or count is 0 (including values that are not numbers) are skipped.
    void readRegulationsText(const QString& text);

    // Start of a counted run: increments the program-start counter and remembers the start.
    void beginRun(const QDateTime& start);
    const QDateTime& runStart() const { return runStart_; }
    // The whole minutes from the start of the run to end (0 when no run was begun).
    int runMinutes(const QDateTime& end) const;
    // End of a counted run: the average-run counter becomes the nearest integer (a half to the
    // even neighbour) of (average × (starts − 1) + wholeMinutes) / starts. With no counted
    // start (starts ≤ 0) the average becomes wholeMinutes.
    void finishRun(int wholeMinutes);

    // The start of counting as a day number ("Actions date"); 0 when not set.
    int startOfCounting() const { return startOfCounting_; }
    void setStartOfCounting(int day) { startOfCounting_ = day; }
    // The installation identifier ("Actions UID").
    const QString& installationId() const { return installationId_; }
    void setInstallationId(const QString& id) { installationId_ = id; }

  private:
    std::array<qint32, kCodes> counters_{};
    std::vector<tactcount> acts_;
    QDateTime runStart_;
    int startOfCounting_ = 0;
    QString installationId_;
};

// The process-wide counters that every action counts into.
tusagecounters& usageCounters();

}  // namespace kodex
