// The settings that lived in the registry: one store per user for the program's own values
// (window placement, input histories, the export folder) and one read-only store for the
// whole machine (the editorial flag, the root of the editorial export, database credentials,
// the power-off command).
//
// Both are INI files found through the XDG configuration folders: the user's store is
// $XDG_CONFIG_HOME/Kesto/Kodex.conf, the machine's store is Tolvaro.conf in a folder of
// $XDG_CONFIG_DIRS (/etc/xdg by default). Keys keep the names the values always had.
#pragma once

#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kodex {

// The user's store (organisation "Kesto", application "Kodex").
std::unique_ptr<QSettings> userSettings();

// The machine's store (organisation "Tolvaro"), to be read only.
std::unique_ptr<QSettings> systemSettings();

// A value of the machine's store, or fallback when it is missing or the store is unreadable.
QVariant systemValue(const QString& key, const QVariant& fallback = {});

// Input histories of editable combo boxes: at most kHistoryLimit entries under
// "History/<name>", most recent first.
constexpr int kHistoryLimit = 20;
QStringList readHistory(const QString& name);
// Stores the entries (cut to kHistoryLimit, empty and repeated entries dropped).
void writeHistory(const QString& name, const QStringList& entries);
// Puts entry first, removing an equal older entry, and stores the history.
QStringList addToHistory(const QString& name, const QString& entry);

}  // namespace kodex
