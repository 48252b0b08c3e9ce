// The user's and the machine's settings stores.
#include "platform/settings.h"

namespace kodex {

std::unique_ptr<QSettings> userSettings() {
    // The native format is an INI file on Linux; it is named .conf, where IniFormat would
    // say .ini.
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Kesto"),
                                       QStringLiteral("Kodex"));
}

// Each call opens a new store object that the caller owns; with no application name, the machine's
// store is named after the organisation alone.
std::unique_ptr<QSettings> systemSettings() {
    return std::make_unique<QSettings>(QSettings::SystemScope, QStringLiteral("Tolvaro"));
}

QVariant systemValue(const QString& key, const QVariant& fallback) {
    const auto settings = systemSettings();
    // A store that exists but cannot be read or parsed yields the fallback rather than whatever
    // values were partly read.
    if (settings->status() != QSettings::NoError) return fallback;
    return settings->value(key, fallback);
}

namespace {

QString historyKey(const QString& name) { return QStringLiteral("History/") + name; }

// Keeps the first of equal entries, so the most recent position wins, and stops at kHistoryLimit.
// For example, {"a", "", "b", "a"} becomes {"a", "b"}.
QStringList cleaned(const QStringList& entries) {
    QStringList out;
    for (const QString& entry : entries) {
        if (entry.isEmpty() || out.contains(entry)) continue;
        out << entry;
        if (out.size() == kHistoryLimit) break;
    }
    return out;
}

}  // namespace

QStringList readHistory(const QString& name) {
    return cleaned(userSettings()->value(historyKey(name)).toStringList());
}

void writeHistory(const QString& name, const QStringList& entries) {
    userSettings()->setValue(historyKey(name), cleaned(entries));
}

// Removing the older copy before prepending keeps a single copy at the top. Cleaning afterwards
// cuts a full history of twenty back to twenty, so the oldest entry falls off.
QStringList addToHistory(const QString& name, const QString& entry) {
    QStringList entries = readHistory(name);
    entries.removeAll(entry);
    entries.prepend(entry);
    entries = cleaned(entries);
    writeHistory(name, entries);
    return entries;
}

}  // namespace kodex
