// Synthetic collections of any size, for benchmarks and for tests that need volume.
//
// A seed fixes everything: the same seed and size give the same database, row for row. The
// collection has the shape of the real one at a smaller scale of text: acts from 1945 to 2026
// in four periodicals (the fourth outside the default filter), about five change events per
// act (first texts, amendments by amending acts, some in two parts, corrections, consolidated
// texts, repeals, some on symbolic dates), acts and amending acts without text, implementing
// acts, links, a release row, symbolic dates and two publisher's areas of law. A version holds
// about eighteen provisions (sections, their paragraphs and letters, now and then a part, a
// footnote, an editorial comment), so 25,000 acts come to about two million levels, with the
// word index and the dictionary of word forms built over them.
#pragma once

#include <QString>
#include <functional>

namespace kodex::datagen {

// What a generation wrote.
struct SyntheticSummary {
    int acts = 0;
    int events = 0;
    int versions = 0;  // events with text
    int levels = 0;
    int texts = 0;           // provision texts (wordings)
    int words = 0;           // rows of the word index (VYSKYTY)
    qint64 occurrences = 0;  // entries of all its occurrence lists
    int wordForms = 0;       // rows of the dictionary (SLOVNIK)
};

// Called now and then with the number of acts written so far and the total.
using SyntheticProgress = std::function<void(int done, int total)>;

// Writes a new data database at path (no file may exist there) holding actCount acts
// generated from seed, and returns what it wrote. Raises std::invalid_argument when actCount
// is below 1 and db::Error when the database cannot be written (a partly written file is then
// left behind).
SyntheticSummary generateSynthetic(const QString& path, quint32 seed, int actCount,
                                   const SyntheticProgress& progress = {});

// A later state of the same collection, as the next update would bring it: everything
// generateSynthetic(path, seed, actCount) writes, row for row with the same identifiers, and
// after it changedPercent per cent of actCount acts changed: most gain an amendment (a new
// version with one to three provisions in a new wording, now and then a section more or
// less, caused by a new amending act without text), one in twenty-five is a new act with its
// first text. The subset is fixed by seed. The word index and dictionary cover the new state.
// Raises what generateSynthetic raises, and std::invalid_argument for a share outside 0..100.
SyntheticSummary generateSyntheticLater(const QString& path, quint32 seed, int actCount,
                                        int changedPercent, const SyntheticProgress& progress = {});

}  // namespace kodex::datagen
