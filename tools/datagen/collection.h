// What every collection we publish shares, whatever its acts: the periodicals, the texts of the
// symbolic effective dates, the release row and the tips, plus the small RTF writer the tips
// need.
#pragma once

#include <QString>

#include "datagen/builder.h"

namespace kodex::datagen {

// Periodical codes. The first three are the periodicals of the reader's default filter; the
// fourth lies outside it.
constexpr int kCollection = 1;         // "Sbírka zákonů"
constexpr int kTreaties = 2;           // "Sbírka mezinárodních smluv"
constexpr int kOfficialJournal = 3;    // "Úřední věstník"
constexpr int kGovernmentGazette = 4;  // "Věstník vlády"

// Symbolic effective dates the collections use, from the open-end date on.
constexpr int kOnTreatyInForce = kOpenEndDate;
constexpr int kOnPromulgation = kOpenEndDate + 1;
constexpr int kOnSeparateAct = kOpenEndDate + 2;

// The four periodicals with their abbreviations and the dates from which they are covered.
void addStandardPeriodicals(DataBuilder& builder);

// The display texts of the symbolic dates above.
void addStandardSpecialDates(DataBuilder& builder);

// A handful of tips on using the reader.
void addStandardTips(DataBuilder& builder);

// A minimal RTF document in code page 1250: the title in bold, then the body, whose '\n'
// separate paragraphs. Characters outside code page 1250 become "?".
QByteArray rtfDocument(const QString& title, const QString& body);

}  // namespace kodex::datagen
