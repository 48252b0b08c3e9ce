// Typed access to the CONFIG table of the profile database, the user's options and the
// storage of the usage counters.
//
// Options live in one process-wide record with their defaults, read once while the data module
// is created and written once when it is destroyed; dialogs change the record at once and the
// database sees the change only at exit.
#pragma once

#include <QString>

#include "db/firebird.h"

namespace kodex {

class tusagecounters;

// Reads and writes CONFIG rows of one user (or of UID 0 with global set) in the caller's
// transaction.
class tconfigstore {
public:
    tconfigstore(db::Transaction& profileTr, int uid) : tr_(profileTr), uid_(uid) {}

    void writeText(const QString& key, const QString& text, bool global = false);
    void writeInteger(const QString& key, int value, bool global = false);
    void writeBool(const QString& key, bool value, bool global = false);
    void writeColour(const QString& key, int colour, bool global = false);
    void writeDateTime(const QString& key, double value, bool global = false);

    // Each read leaves target unchanged when the row is missing or its text does not convert.
    // Returns whether target was assigned.
    bool readText(const QString& key, QString& target, bool global = false);
    bool readInteger(const QString& key, int& target, bool global = false);
    bool readBool(const QString& key, bool& target, bool global = false);
    bool readColour(const QString& key, int& target, bool global = false);
    bool readDateTime(const QString& key, double& target, bool global = false);

private:
    db::Transaction& tr_;
    int uid_;
};

// The user's options with their defaults.
struct toptions {
    QString update;
    bool updateOnline = true;
    QString backup;
    QString notes;
    int showNovels = 0;
    int showNovelsDays = 30;
    int zoom = 100;
    bool intro = true;
    QString order = QStringLiteral("IROKD");
    bool filterFound = true;
    bool searchNovels = true;
    QString fontVariable = QStringLiteral("Times New Roman");
    int backgroundColor1 = 16777215;
    int backgroundColor1z = 15790335;
    int backgroundColor1b = 15794160;
    int backgroundColor2 = 15793151;
    bool panelBookmarks = false;

    // Reads every key in its order; "Notes" still empty afterwards becomes documentsFolder.
    void read(tconfigstore& store, const QString& documentsFolder);
    // Writes every key in the same order.
    void write(tconfigstore& store) const;
};

// The process-wide options.
toptions& options();

// Start of a counted run: reads "Actions", begins the run at now (counting one more start),
// reads or sets "Actions date" (0 or missing: today, written at once) and "Actions UID"
// (created when empty, written at once), and reads "Regulations".
void readUsageCounters(tconfigstore& store, tusagecounters& counters);
// End of a counted run: the average run length is updated and "Actions" and "Regulations"
// written.
void writeUsageCounters(tconfigstore& store, tusagecounters& counters);

}  // namespace kodex
