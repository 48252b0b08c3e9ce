// The dictionary of word forms (table SLOVNIK): every form of every word of the collection that
// Debian's Czech Hunspell dictionary knows, grouped under the word's basic form, so that the
// search finds "zákon" also as ZÁKONA and ZÁKONEM.
//
// Hunspell's dictionary lists stems with affix flags; its tool unmunch expands every stem into
// its forms. A flagless marker line before each stem keeps unmunch's flat output grouped by
// stem, and the forms that carry a second suffix (printed as "form/FLAGS|") are expanded in a
// second run and credited to the same stem. A stem joins SLOVNIK when one of its forms occurs
// in the collection, with all of its forms and the stem itself as the basic form; a form that
// belongs to several stems (DANĚ to DAŇ and DANÝ) keeps every pair. Forms and basic forms are
// upper-cased in code page 1250 like the words of VYSKYTY; a form the code page cannot hold, or
// that the search's tokenizer would not take as one word (abbreviations with a full stop), is
// left out. Rows are written in byte order of (basic form, form), so the same input always
// gives the same table.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kodex::datagen {

class DataBuilder;

// Where the Hunspell dictionary and the expansion tool are.
struct HunspellFiles {
    QString dic = QStringLiteral("/usr/share/hunspell/cs_CZ.dic");  // hunspell-cs
    QString aff = QStringLiteral("/usr/share/hunspell/cs_CZ.aff");
    QString unmunch = QStringLiteral("unmunch");  // hunspell-tools; looked up in PATH
};

// What a dictionary build wrote.
struct DictionarySummary {
    int stems = 0;       // stems taken into SLOVNIK
    int rows = 0;        // (form, basic form) pairs written
    int knownWords = 0;  // words of the collection found among the forms
};

// Writes SLOVNIK for the words of the collection (code page 1250, upper case, as the word index
// stores them; any order) through the builder, identifiers from 1. Words the dictionary does
// not know stay out. Raises std::runtime_error with a Czech message when the dictionary files
// or unmunch are missing or unmunch fails, and what the builder raises.
DictionarySummary buildDictionary(DataBuilder& builder, const std::vector<QByteArray>& words,
                                  const HunspellFiles& files = {});

}  // namespace kodex::datagen
