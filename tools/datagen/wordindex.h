// The word index of a data database: for every word form of every provision text, the list of
// its occurrences (table VYSKYTY), as the reader's search reads it and its update merge
// rewrites it.
//
// A list is one zlib stream of packed 22-byte little-endian entries sorted by (idh, offset).
// The offset counts decoded code units of the provision's text, the scale of the format stream,
// so the viewer puts its highlight exactly on the word. Words are split and upper-cased by the
// search's own tokenizer (search/wordtokens.h) and stored in code page 1250.
//
// A block is the passage the reader shows around a hit: a structural unit of depth 1 to 6 and
// kind "T" together with the levels after it, up to the next unit of depth 1 to 6 or the next
// heading; a heading, and any level that no such unit precedes, is a block of its own. The
// position of a word counts characters through the block's decoded texts joined in document
// order (each ending in CR LF), so that words of neighbouring provisions of one block are near
// each other and words of different blocks never are.
//
// Unchanged provisions stand at a level of every version and are indexed at each of them, so
// the index of a large collection is far bigger than memory should hold: versions are taken in
// level order, their entries gathered per word until a memory budget is spent and written as a
// sorted run file, and at the end the runs are merged word by word, each list deflated and
// inserted in byte order of the words.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <string>
#include <unordered_map>
#include <vector>

namespace kodex::datagen {

class DataBuilder;

// One entry of an occurrence list (the stored record tvyskyty).
struct Occurrence {
    qint32 idh = 0;       // level (HLADINY.ID) whose provision contains the word
    qint32 offset = 0;    // first code unit of the word in the provision's decoded text
    qint32 position = 0;  // code units from the start of the block to the word
    qint32 before = 0;    // the block starts at idh - before
    qint32 after = 0;     // the block ends at idh + after
    quint8 redakce = 0;   // 1: the word stands in an editorial comment (kind "R")
    quint8 poznamka = 0;  // 1: the word stands in a footnote (kind "P")
    bool operator==(const Occurrence&) const = default;
};

// Bytes of one stored entry.
constexpr int kOccurrenceSize = 22;

// The stored form of a list: entries packed little-endian and deflated into one zlib stream. An
// empty list gives an empty array.
QByteArray compressOccurrences(const std::vector<Occurrence>& entries);

// The entries of a stored list; an empty array gives none. Raises std::runtime_error when the
// bytes are not a zlib stream or do not inflate to whole entries.
std::vector<Occurrence> decompressOccurrences(const QByteArray& stored);

// The word as VYSKYTY stores it: upper-cased by the search's tokenizer and converted to code
// page 1250, a character the code page lacks becoming "?" exactly as the database layer
// converts the words a user types. word must be one word of the tokenizer.
QByteArray storedWordKey(QStringView word);

// One code unit of a stored word: upper-cased and converted to code page 1250, "?" when the code
// page has no such character.
char storedKeyByte(char16_t unit);

// A provision at one level, as the index needs it.
struct IndexedLevel {
    int text = 0;  // USTANOVENI.ID; one text is read and split once while it stays cached
    int hierarchy = 0;
    QChar kind = u'T';
    QByteArray storedText;  // TEXT; may stay empty when the index hasText(text)
};

// What the index holds once written.
struct WordIndexSummary {
    qint64 entries = 0;             // occurrences over all lists
    int runs = 0;                   // run files the entries passed through
    int longWords = 0;              // distinct words left out: longer than SLOVO can hold
    std::vector<QByteArray> words;  // the indexed words (code page 1250) in byte order
};

// Bytes of entries held in memory before a run file is written, unless told otherwise.
constexpr qint64 kWordIndexBudget = 256ll << 20;

class WordIndexBuilder {
  public:
    // Run files go to workFolder, which is created when missing and must be writable.
    // memoryBudget bounds the bytes of entries held before a run is written; the tokens of
    // recently seen texts come on top of it.
    explicit WordIndexBuilder(const QString& workFolder, qint64 memoryBudget = kWordIndexBudget);
    // Removes the run files.
    ~WordIndexBuilder();
    WordIndexBuilder(const WordIndexBuilder&) = delete;
    WordIndexBuilder& operator=(const WordIndexBuilder&) = delete;

    // True when the words of this provision text are cached: addVersion may then be given the
    // level without its stored text. Stays true until the next addVersion.
    bool hasText(int text) const;

    // Indexes one version: its levels in document order, the first at level firstLevel and the
    // others following without gaps. Versions must come in ascending level order. Raises
    // std::invalid_argument when firstLevel does not lie above every level added before, and
    // std::runtime_error when a run file cannot be written.
    void addVersion(int firstLevel, const std::vector<IndexedLevel>& levels);

    // Merges the runs and writes one VYSKYTY row per word through the builder, identifiers
    // from 1 in byte order of the words, with POCET the number of entries. Words longer than
    // the SLOVO column are left out (and counted). Call once, after the last version. Raises
    // what the builder raises and std::runtime_error when a run file cannot be read.
    WordIndexSummary write(DataBuilder& builder);

  private:
    struct Token {
        quint32 word;
        qint32 offset;
    };
    struct CachedText {
        qint32 length = 0;  // decoded code units, the final CR LF included
        std::vector<Token> tokens;
    };

    const CachedText& wordsOf(const IndexedLevel& level);
    quint32 wordId(const std::string& key);
    void writeRun();

    QString folder_;
    qint64 budget_;
    std::unordered_map<std::string, quint32> ids_;
    std::vector<std::string> words_;              // by word id
    std::vector<std::vector<Occurrence>> lists_;  // entries of the current run, by word id
    std::vector<quint32> touched_;                // word ids with entries in the current run
    qint64 heldBytes_ = 0;
    std::unordered_map<int, CachedText> cache_;
    qint64 cachedTokens_ = 0;
    std::vector<QString> runs_;
    int nextLevel_ = 1;
    qint64 entries_ = 0;
    std::string key_;  // reused while splitting texts
};

// The work folder of buildWordIndex for the database at databasePath: beside it, named after
// it, so that a run killed while it indexed leaves a folder the next run knows to clear.
QString wordIndexWorkFolder(const QString& databasePath);

// Indexes every version of the builder's database (events with a level range, in level order;
// each version's text is read with the reader's own query, each wording once while it stays
// cached) and writes VYSKYTY. Run files go to wordIndexWorkFolder(the database), emptied
// before and removed after. Raises
// std::runtime_error when the levels of a version are not consecutive, and what
// WordIndexBuilder and the builder raise.
WordIndexSummary buildWordIndex(DataBuilder& builder, qint64 memoryBudget = kWordIndexBudget);

}  // namespace kodex::datagen
