// Building a data database from a corpus folder: "kodex-datagen build CORPUSDIR OUTDIR".
//
// The corpus is read and expanded completely first (corpus.h, corpusexpand.h), so that every
// mistake in it is reported before anything is written. The database is then written under a
// temporary name in OUTDIR and renamed to PREDPISY.FDB only once it is finished: a failed
// build never leaves a half-written database under the name the reader opens. The same corpus
// always gives the same rows: identifiers follow the order of acts, versions and units, never
// the order of a hash table or of the file system.
#pragma once

#include <QString>
#include <functional>

#include "datagen/builder.h"
#include "datagen/corpusexpand.h"

namespace kodex::datagen {

struct BuildOptions {
    // The word index and the dictionary (VYSKYTY, SLOVNIK). Called once every other table is
    // written, in the builder's transaction, right before the database is finished; the texts
    // of all versions are there to be read. Left empty, the two tables stay empty.
    std::function<void(DataBuilder&)> wordIndex;
};

struct BuildSummary {
    int acts = 0;
    int events = 0;
    int versions = 0;
    int levels = 0;
    int texts = 0;
    int links = 0;
    int linkSummaries = 0;
    int pictures = 0;
    int files = 0;
};

// Writes an expanded corpus into builder (which must be fresh): periodicals, acts, events,
// the text of every version, pictures, attached files, links and their summary, implementing
// acts, releases, symbolic dates, areas of law and tips. Does not finish the builder. Raises
// CorpusError when two wordings of one provision differ only in where their links lead (the
// stored text could not tell them apart), db::Error when the database refuses a row.
BuildSummary writeCorpus(const ExpandedCorpus& corpus, DataBuilder& builder);

// Reads, checks and writes the corpus in corpusFolder to outFolder/PREDPISY.FDB, replacing a
// database that is there. Raises CorpusError for mistakes in the corpus (with file and line)
// and for folders that cannot be written, db::Error for database failures; in every failure
// no new file is left in outFolder and an existing PREDPISY.FDB stays as it was.
BuildSummary buildCorpus(const QString& corpusFolder, const QString& outFolder,
                         const BuildOptions& options = {});

}  // namespace kodex::datagen
