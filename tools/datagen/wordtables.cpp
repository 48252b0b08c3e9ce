// The word index and then the dictionary of its words.
#include "datagen/wordtables.h"

namespace kodex::datagen {

WordTablesSummary buildWordTables(DataBuilder& builder, const HunspellFiles& files) {
    WordTablesSummary summary;
    summary.index = buildWordIndex(builder);
    summary.dictionary = buildDictionary(builder, summary.index.words, files);
    return summary;
}

}  // namespace kodex::datagen
