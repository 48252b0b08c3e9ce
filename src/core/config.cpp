// CONFIG rows, options and the stored usage counters.
#include "core/config.h"

#include "core/configvalue.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "platform/cp1250.h"

namespace kodex {

// Stores text under key for this store's user, or under UID 0 when global is set. The work runs in
// the caller's transaction, so nothing is committed here.
void tconfigstore::writeText(const QString& key, const QString& text, bool global) {
    const int uid = global ? 0 : uid_;
    db::Statement st(tr_);
    // An existence check chooses between update and insert, so this call writes exactly one
    // statement's worth of change for the (UID, CKEY) pair. The select is closed before the same
    // statement object is prepared again.
    st.prepare(QStringLiteral("select UID from CONFIG where UID=:UID and CKEY=:CKEY"));
    st.setInt(QStringLiteral("UID"), uid);
    st.setString(QStringLiteral("CKEY"), key);
    st.execute();
    const bool exists = st.next();
    st.close();
    st.prepare(exists ? QStringLiteral(
                            "update CONFIG set CVALUE=:CVALUE where UID=:UID and CKEY=:CKEY")
                      : QStringLiteral(
                            "insert into CONFIG (UID, CKEY, CVALUE) values (:UID, :CKEY, :CVALUE)"));
    st.setInt(QStringLiteral("UID"), uid);
    st.setString(QStringLiteral("CKEY"), key);
    // The text is stored as bytes in code page 1250, and readText converts it back with
    // fromCp1250.
    st.setBlob(QStringLiteral("CVALUE"), toCp1250(text));
    st.execute();
}

// Each typed writer turns the value into text with its encoder and stores it through writeText.
// For example, writeBool(key, true) stores "-1" and writeInteger(key, 30) stores "30".
void tconfigstore::writeInteger(const QString& key, int value, bool global) {
    writeText(key, encodeInteger(value), global);
}
void tconfigstore::writeBool(const QString& key, bool value, bool global) {
    writeText(key, encodeBool(value), global);
}
void tconfigstore::writeColour(const QString& key, int colour, bool global) {
    writeText(key, encodeColour(colour), global);
}
void tconfigstore::writeDateTime(const QString& key, double value, bool global) {
    writeText(key, encodeDateTime(value), global);
}

// When no row matches, this returns false and leaves target as it was, so a value preset by the
// caller acts as the default.
bool tconfigstore::readText(const QString& key, QString& target, bool global) {
    db::Statement st(tr_);
    st.prepare(QStringLiteral("select CVALUE from CONFIG where UID=:UID and CKEY=:CKEY"));
    st.setInt(QStringLiteral("UID"), global ? 0 : uid_);
    st.setString(QStringLiteral("CKEY"), key);
    st.execute();
    if (!st.next()) return false;
    // The blob comes back as code page 1250 bytes and is converted to a QString before the
    // statement is closed.
    target = fromCp1250(st.getBlob(0));
    st.close();
    return true;
}

namespace {

// Calls readText and then decode on whatever text results. A missing row reaches decode as an
// empty string, so the returned value comes from decode alone. Target changes only when decode
// assigns it.
template <typename T, typename Decode>
bool readConverted(tconfigstore& store, const QString& key, T& target, bool global,
                   Decode decode) {
    QString text;
    store.readText(key, text, global);
    return decode(text, target);
}

}  // namespace

// Each typed reader passes the matching decoder. For example, readBool accepts "-1", "0", "True"
// or "false", and readColour reads the decimal 0x00BBGGRR value.
bool tconfigstore::readInteger(const QString& key, int& target, bool global) {
    return readConverted(*this, key, target, global,
                         [](const QString& t, int& v) { return decodeInteger(t, v); });
}
bool tconfigstore::readBool(const QString& key, bool& target, bool global) {
    return readConverted(*this, key, target, global,
                         [](const QString& t, bool& v) { return decodeBool(t, v); });
}
bool tconfigstore::readColour(const QString& key, int& target, bool global) {
    return readConverted(*this, key, target, global,
                         [](const QString& t, int& v) { return decodeColour(t, v); });
}
bool tconfigstore::readDateTime(const QString& key, double& target, bool global) {
    return readConverted(*this, key, target, global,
                         [](const QString& t, double& v) { return decodeDateTime(t, v); });
}

// Reads each option of this user in place. Members whose rows are missing or do not convert keep
// their current values, which on a fresh record are the defaults declared in toptions.
void toptions::read(tconfigstore& s, const QString& documentsFolder) {
    s.readText(QStringLiteral("Update"), update);
    s.readBool(QStringLiteral("Update online"), updateOnline);
    s.readText(QStringLiteral("Backup"), backup);
    s.readText(QStringLiteral("Notes"), notes);
    // This runs after the read, so a stored empty "Notes" is replaced in the same way as a missing
    // one.
    if (notes.isEmpty()) notes = documentsFolder;
    s.readInteger(QStringLiteral("Show novels"), showNovels);
    s.readInteger(QStringLiteral("Show novels days"), showNovelsDays);
    s.readInteger(QStringLiteral("Zoom"), zoom);
    s.readBool(QStringLiteral("Intro"), intro);
    s.readText(QStringLiteral("Order"), order);
    s.readBool(QStringLiteral("Filter found"), filterFound);
    s.readBool(QStringLiteral("Search novels"), searchNovels);
    s.readText(QStringLiteral("Font variable"), fontVariable);
    s.readColour(QStringLiteral("Background color 1"), backgroundColor1);
    s.readColour(QStringLiteral("Background color 1z"), backgroundColor1z);
    s.readColour(QStringLiteral("Background color 1b"), backgroundColor1b);
    s.readColour(QStringLiteral("Background color 2"), backgroundColor2);
    s.readBool(QStringLiteral("Panel bookmarks"), panelBookmarks);
}

// Every option is written with the default global flag, so each key gets a row under this store's
// UID rather than UID 0.
void toptions::write(tconfigstore& s) const {
    s.writeText(QStringLiteral("Update"), update);
    s.writeBool(QStringLiteral("Update online"), updateOnline);
    s.writeText(QStringLiteral("Backup"), backup);
    s.writeText(QStringLiteral("Notes"), notes);
    s.writeInteger(QStringLiteral("Show novels"), showNovels);
    s.writeInteger(QStringLiteral("Show novels days"), showNovelsDays);
    s.writeInteger(QStringLiteral("Zoom"), zoom);
    s.writeBool(QStringLiteral("Intro"), intro);
    s.writeText(QStringLiteral("Order"), order);
    s.writeBool(QStringLiteral("Filter found"), filterFound);
    s.writeBool(QStringLiteral("Search novels"), searchNovels);
    s.writeText(QStringLiteral("Font variable"), fontVariable);
    s.writeColour(QStringLiteral("Background color 1"), backgroundColor1);
    s.writeColour(QStringLiteral("Background color 1z"), backgroundColor1z);
    s.writeColour(QStringLiteral("Background color 1b"), backgroundColor1b);
    s.writeColour(QStringLiteral("Background color 2"), backgroundColor2);
    s.writeBool(QStringLiteral("Panel bookmarks"), panelBookmarks);
}

// A function-local static gives one record for the whole process, built on the first call with the
// member defaults of toptions.
toptions& options() {
    static toptions instance;
    return instance;
}

// The order of steps matters. readActionsText zeroes all counters before loading, so beginRun,
// which counts this start, must come after it or the counted start would be lost.
void readUsageCounters(tconfigstore& store, tusagecounters& counters) {
    QString text;
    store.readText(QStringLiteral("Actions"), text);
    counters.readActionsText(text);
    counters.beginRun(now());
    double start = 0;
    store.readDateTime(QStringLiteral("Actions date"), start);
    // start begins at 0, so nothing read and a stored value of 0 or below are treated alike. The
    // new date is written at once, so later runs keep the same start of counting.
    if (start <= 0) {
        start = today();
        store.writeDateTime(QStringLiteral("Actions date"), start);
    }
    // The fraction of the day is dropped: a stored 45000.75 gives day 45000.
    counters.setStartOfCounting(static_cast<int>(start));
    QString id;
    store.readText(QStringLiteral("Actions UID"), id);
    // A value made only of spaces counts as empty and is replaced by a fresh random identifier,
    // which is written at once.
    if (id.trimmed().isEmpty()) {
        id = tusagecounters::newInstallationId();
        store.writeText(QStringLiteral("Actions UID"), id);
    }
    counters.setInstallationId(id);
    // The text is cleared because readText leaves it untouched on a missing row. Otherwise the
    // "Actions" text would be handed to readRegulationsText.
    text.clear();
    store.readText(QStringLiteral("Regulations"), text);
    counters.readRegulationsText(text);
}

void writeUsageCounters(tconfigstore& store, tusagecounters& counters) {
    // This run's whole minutes since beginRun are folded into the average before "Actions" is
    // written. The date and the identifier are not written here, because readUsageCounters already
    // stored them.
    counters.finishRun(counters.runMinutes(now()));
    store.writeText(QStringLiteral("Actions"), counters.actionsText());
    store.writeText(QStringLiteral("Regulations"), counters.regulationsText());
}

}  // namespace kodex
