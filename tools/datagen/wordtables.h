// The two word tables of a collection, built together once every version's text is written:
// the word index (VYSKYTY) first, whose words then choose what the dictionary (SLOVNIK) takes.
// Both the corpus build and the synthetic collections finish with this.
#pragma once

#include "datagen/dictionary.h"
#include "datagen/wordindex.h"

namespace kodex::datagen {

struct WordTablesSummary {
    WordIndexSummary index;
    DictionarySummary dictionary;
};

// Indexes every version of the builder's database and writes VYSKYTY, then SLOVNIK for the
// indexed words from Debian's Czech Hunspell dictionary. Runs in the builder's transaction and
// does not finish the builder. Raises what buildWordIndex and buildDictionary raise.
WordTablesSummary buildWordTables(DataBuilder& builder, const HunspellFiles& files = {});

}  // namespace kodex::datagen
