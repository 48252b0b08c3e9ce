// The text markup of the corpus: how the lines written for one unit become its stored TEXT and
// its FORMAT stream.
//
// Every text line is one paragraph. Braces carry the formatting: character tags such as {b}
// ... {/b} or {odkaz 12/1998 Sb. §5}...{/odkaz}, paragraph tags at the start of a line such as
// {zarovnání střed} or {obrázek plan.jpg}, and table lines such as {buňka 2000 rozpětí=2}
// standing alone on their line. The tags map one to one onto the commands of the format
// stream; the compiler only works out the text positions and refuses anything the reader
// would misread (an unclosed tag, a paragraph command inside a line, text outside a cell).
// Picture and attached-file identifiers are not known until the database is written, so the
// compiler leaves zero bytes for them and says where they go.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "datagen/corpus.h"

namespace kodex::datagen {

// A link written in a unit's text ({odkaz} or a note mark {pozn}).
struct MarkupLink {
    int number = 0;  // ICO: links and note marks of one unit are numbered 1, 2, ... in order
    SourcePlace place;
    bool note = false;            // a note mark leading to the note unit of the same act
    std::optional<Citation> act;  // the target act; none: the act the unit belongs to
    QString path;                 // the target unit; empty: the first unit of the version
    bool exact = false;
    int exactDate = 0;  // exact links: the target's version in force on this day; 0: on the
                        // day the linking wording takes effect
    bool suspect = false;
    int direction = 0;  // SMER: 0 both ways, 1 there only, 2 back only
    bool caseLaw = false;

    bool internal() const { return !act.has_value(); }
};

// Four bytes of the format stream that receive an identifier when the database is written.
struct MarkupSlot {
    QString file;  // the picture (under pictures/) or the attached file (under files/)
    qsizetype offset = 0;
    SourcePlace place;
};

struct CompiledText {
    QByteArray text;    // stored TEXT
    QByteArray format;  // FORMAT, with zero bytes in the slots
    std::vector<MarkupLink> links;
    std::vector<MarkupSlot> pictures;
    std::vector<MarkupSlot> files;
};

// Compiles the text lines of one unit, written in file at the given line numbers. novel marks
// the whole text as amended. A unit without lines becomes one empty paragraph. Raises
// CorpusError at the offending line (at header for mistakes of the unit as a whole).
CompiledText compileMarkup(const Corpus& corpus, const QStringList& lines,
                           const std::vector<int>& lineNumbers, bool novel,
                           const SourcePlace& header);

}  // namespace kodex::datagen
