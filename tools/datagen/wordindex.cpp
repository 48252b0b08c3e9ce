// Building the word index: blocks and positions per version, run files, the merge and the
// stored lists. See wordindex.h for the model.
#include "datagen/wordindex.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "datagen/builder.h"
#include "platform/cp1250.h"
#include "search/wordtokens.h"
#include "viewer/storedtext.h"

namespace kodex::datagen {

namespace {

// Texts whose words stay cached: the versions of one act follow each other in level order, so a
// modest cache catches every unchanged provision without holding the whole collection.
constexpr qint64 kCachedTokenLimit = 4'000'000;

// Bytes read from and written to run files at a time.
constexpr qint64 kIoChunk = 1 << 20;

// Lays out an entry as 22 bytes: five little-endian 32-bit fields at offsets 0, 4, 8, 12 and 16,
// then redakce and poznamka as one byte each. Run files and stored lists share this layout, so
// unpackEntry must read the same offsets in the same order.
void packEntry(const Occurrence& e, char* out) {
    qToLittleEndian<qint32>(e.idh, out);
    qToLittleEndian<qint32>(e.offset, out + 4);
    qToLittleEndian<qint32>(e.position, out + 8);
    qToLittleEndian<qint32>(e.before, out + 12);
    qToLittleEndian<qint32>(e.after, out + 16);
    out[20] = static_cast<char>(e.redakce);
    out[21] = static_cast<char>(e.poznamka);
}

Occurrence unpackEntry(const char* in) {
    Occurrence e;
    e.idh = qFromLittleEndian<qint32>(in);
    e.offset = qFromLittleEndian<qint32>(in + 4);
    e.position = qFromLittleEndian<qint32>(in + 8);
    e.before = qFromLittleEndian<qint32>(in + 12);
    e.after = qFromLittleEndian<qint32>(in + 16);
    e.redakce = static_cast<quint8>(in[20]);
    e.poznamka = static_cast<quint8>(in[21]);
    return e;
}

// Code unit -> upper-cased code page 1250 byte, "?" where the code page has no character.
// Surrogates are left to the slow path, which converts a pair into one "?" like the database
// layer does.
struct tkeytable {
    // Indexed directly by a UTF-16 code unit, so every unit has exactly one key byte and no lookup
    // can fall outside the table.
    std::array<char, 0x10000> bytes{};
    tkeytable() {
        for (int unit = 0; unit < 0x10000; ++unit) {
            const QChar c(static_cast<char16_t>(unit));
            // at(0) keeps the first byte of the converted character, so each non-surrogate unit
            // always maps to a single byte.
            bytes[unit] = c.isSurrogate() ? '?' : toCp1250(QString(upperCp1250(c))).at(0);
        }
    }
};

// Built once, on first use, and shared by wordKeyInto and storedKeyByte, so both give the same
// byte for each unit.
const tkeytable& keyTable() {
    static const tkeytable table;
    return table;
}

// Writes into a caller's buffer so that scanning a text does not allocate a key for each word. On
// the fast path the key has exactly one byte per code unit, so its length equals word.size().
void wordKeyInto(QStringView word, std::string& key) {
    key.clear();
    const auto hasSurrogate =
        std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSurrogate(); });
    // A pair through the table would give two bytes. search::wordKey and toCp1250 give the single
    // "?" that the database layer stores instead.
    if (hasSurrogate) {
        const QByteArray bytes = toCp1250(search::wordKey(word));
        key.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        return;
    }
    const auto& table = keyTable().bytes;
    key.resize(static_cast<size_t>(word.size()));
    for (qsizetype i = 0; i < word.size(); ++i) key[i] = table[word[i].unicode()];
}

// A provision's text as the viewer decodes it: a text that does not end with CR LF is given
// one, so an empty text is one empty paragraph.
QString decodedText(const QByteArray& stored) {
    // Appends CR LF only when it is missing, so a text that already ends with one is not given a
    // second, empty paragraph.
    if (stored.endsWith("\r\n")) return viewer::decodeStoredText(stored);
    return viewer::decodeStoredText(stored + "\r\n");
}

// The first and last index of the block of every level of a version.
struct Block {
    int first;
    int last;
};

// Levels with hierarchy 1 to 6 are units. A unit of kind 'T' opens a block that following non-unit
// levels join. A 'Z' level or any other unit closes it and stands alone. Example: kinds T-unit,
// plain, plain, Z give first indices 0, 0, 0, 3. The backward pass then gives blocks 0..2, 0..2,
// 0..2 and 3..3.
std::vector<Block> blocksOf(const std::vector<IndexedLevel>& levels) {
    const int count = static_cast<int>(levels.size());
    std::vector<Block> blocks(static_cast<size_t>(count));
    const auto isUnit = [](const IndexedLevel& l) { return l.hierarchy >= 1 && l.hierarchy <= 6; };
    int start = -1;  // the unit that opened the current block, -1 outside one
    for (int i = 0; i < count; ++i) {
        const IndexedLevel& level = levels[static_cast<size_t>(i)];
        if (level.kind == u'Z' || (isUnit(level) && level.kind != u'T')) {
            start = -1;
            blocks[static_cast<size_t>(i)] = {i, i};
        } else if (isUnit(level)) {
            start = i;
            blocks[static_cast<size_t>(i)] = {i, i};
        } else if (start >= 0) {
            blocks[static_cast<size_t>(i)] = {start, i};
        } else {
            blocks[static_cast<size_t>(i)] = {i, i};
        }
    }
    // Every block now knows its first level; its last is the last level that names that start.
    for (int i = count - 1; i >= 0; --i) {
        Block& b = blocks[static_cast<size_t>(i)];
        // Walking backwards, a level takes the last index of its successor when both share a first
        // index, so the block's end spreads to all its members.
        b.last = (i + 1 < count && blocks[static_cast<size_t>(i) + 1].first == b.first)
                     ? blocks[static_cast<size_t>(i) + 1].last
                     : i;
    }
    return blocks;
}

// A run file: words in byte order, each "u16 length, bytes, u32 count, count packed entries".
class RunWriter {
  public:
    explicit RunWriter(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(
                QStringLiteral("Nelze zapsat soubor %1").arg(path).toLocal8Bit().toStdString());
        // Entries are flushed only once the buffer reaches kIoChunk. The buffer can therefore run
        // a little past that size, and the extra reserve covers the usual overshoot.
        buffer_.reserve(kIoChunk + 4096);
    }

    // Writes one word's record. The length is a u16 and the count a u32, both little-endian.
    // Callers pass words in byte order so that the merge in write can compare runs head to head.
    void word(const std::string& word, const std::vector<Occurrence>& entries) {
        char head[6];
        qToLittleEndian<quint16>(static_cast<quint16>(word.size()), head);
        buffer_.append(head, 2);
        buffer_.append(word.data(), static_cast<qsizetype>(word.size()));
        qToLittleEndian<quint32>(static_cast<quint32>(entries.size()), head);
        buffer_.append(head, 4);
        for (const Occurrence& e : entries) {
            char packed[kOccurrenceSize];
            packEntry(e, packed);
            buffer_.append(packed, kOccurrenceSize);
            if (buffer_.size() >= kIoChunk) flush();
        }
    }

    // Must be called, because the last partial chunk reaches the file only here.
    void close() {
        flush();
        file_.close();
    }

  private:
    void flush() {
        if (file_.write(buffer_) != buffer_.size())
            throw std::runtime_error(QStringLiteral("Nelze zapsat soubor %1")
                                         .arg(file_.fileName())
                                         .toLocal8Bit()
                                         .toStdString());
        buffer_.clear();
    }

    QFile file_;
    QByteArray buffer_;
};

class RunReader {
  public:
    // Reads the first header at once, so word() and count() are valid straight after construction.
    // An empty run file is at its end immediately.
    explicit RunReader(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly)) fail();
        advance();
    }

    bool atEnd() const { return done_; }
    const std::string& word() const { return word_; }
    quint32 count() const { return count_; }

    // Hands the current word's packed entries to sink in chunks, then moves to the next word.
    template <typename Sink>
    void drain(Sink&& sink) {
        // Each step is the largest multiple of the entry size that fits in kIoChunk, so every
        // chunk handed to sink holds whole entries.
        qint64 left = static_cast<qint64>(count_) * kOccurrenceSize;
        while (left > 0) {
            const qint64 step =
                std::min<qint64>(left, kIoChunk / kOccurrenceSize * kOccurrenceSize);
            chunk_.resize(step);
            if (file_.read(chunk_.data(), step) != step) fail();
            // sink receives the reused chunk_. Its contents are valid only during the call.
            sink(chunk_);
            left -= step;
        }
        // A word's entries must be drained before the next header is read, because advance reads
        // from the current file position.
        advance();
    }

  private:
    // Zero bytes where a header should start is a clean end. A partial header, word or count means
    // a truncated file and throws.
    void advance() {
        char head[4];
        const qint64 got = file_.read(head, 2);
        if (got == 0) {
            done_ = true;
            return;
        }
        if (got != 2) fail();
        word_.resize(qFromLittleEndian<quint16>(head));
        if (file_.read(word_.data(), static_cast<qint64>(word_.size())) !=
                static_cast<qint64>(word_.size()) ||
            file_.read(head, 4) != 4)
            fail();
        count_ = qFromLittleEndian<quint32>(head);
    }

    [[noreturn]] void fail() const {
        throw std::runtime_error(QStringLiteral("Nelze číst soubor %1")
                                     .arg(file_.fileName())
                                     .toLocal8Bit()
                                     .toStdString());
    }

    QFile file_;
    std::string word_;
    quint32 count_ = 0;
    bool done_ = false;
    QByteArray chunk_;
};

// Deflates one list as its parts arrive.
class ListDeflater {
  public:
    // One zlib stream serves every list and is reset between words, rather than being initialised
    // once per word.
    ListDeflater() {
        if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("zlib: deflateInit failed");
    }
    ~ListDeflater() { deflateEnd(&stream_); }
    ListDeflater(const ListDeflater&) = delete;
    ListDeflater& operator=(const ListDeflater&) = delete;

    // Must precede each list. It also discards the previous list's output, which finish returned
    // by reference.
    void reset() {
        deflateReset(&stream_);
        out_.clear();
    }
    void add(const QByteArray& bytes) { run(bytes, Z_NO_FLUSH); }
    // The returned reference stays valid only until the next reset or add.
    const QByteArray& finish() {
        run(QByteArray(), Z_FINISH);
        return out_;
    }

  private:
    // Each pass grows the output by at least 64 KiB, or by half the input when that is larger. A 1
    // MiB chunk, for example, grows it by 512 KiB. The loop continues until all input is consumed
    // and, when finishing, until zlib reports the stream end.
    void run(const QByteArray& bytes, int flush) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        int rc = Z_OK;
        do {
            const qsizetype used = out_.size();
            out_.resize(used + std::max<qsizetype>(65536, bytes.size() / 2));
            stream_.next_out = reinterpret_cast<Bytef*>(out_.data() + used);
            stream_.avail_out = static_cast<uInt>(out_.size() - used);
            rc = deflate(&stream_, flush);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("zlib: deflate failed");
            // Trims the buffer to the bytes deflate actually produced.
            out_.resize(out_.size() - stream_.avail_out);
        } while (stream_.avail_in > 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    z_stream stream_{};
    QByteArray out_;
};

}  // namespace

QByteArray compressOccurrences(const std::vector<Occurrence>& entries) {
    // An empty list is stored as an empty array, not as a zlib stream. decompressOccurrences maps
    // an empty array back to an empty list.
    if (entries.empty()) return {};
    QByteArray packed(static_cast<qsizetype>(entries.size()) * kOccurrenceSize, Qt::Uninitialized);
    for (size_t i = 0; i < entries.size(); ++i)
        packEntry(entries[i], packed.data() + i * kOccurrenceSize);
    ListDeflater deflater;
    deflater.add(packed);
    return deflater.finish();
}

std::vector<Occurrence> decompressOccurrences(const QByteArray& stored) {
    if (stored.isEmpty()) return {};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("zlib: inflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData()));
    stream.avail_in = static_cast<uInt>(stored.size());
    QByteArray packed;
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype used = packed.size();
        // Each pass adds room for at least three times the stored size, or 4096 bytes when that is
        // larger.
        packed.resize(used + std::max<qsizetype>(4096, stored.size() * 3));
        stream.next_out = reinterpret_cast<Bytef*>(packed.data() + used);
        stream.avail_out = static_cast<uInt>(packed.size() - used);
        rc = inflate(&stream, Z_NO_FLUSH);
        packed.resize(packed.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    // The loop stops on any result other than Z_OK. Anything short of a finished stream, including
    // a buffer error, is rejected here.
    if (rc != Z_STREAM_END) throw std::runtime_error("an occurrence list is not a zlib stream");
    if (packed.size() % kOccurrenceSize != 0)
        throw std::runtime_error("an occurrence list does not hold whole entries");
    std::vector<Occurrence> entries(static_cast<size_t>(packed.size() / kOccurrenceSize));
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = unpackEntry(packed.constData() + i * kOccurrenceSize);
    return entries;
}

// A lone surrogate unit gives "?" here, one byte per unit, without the pair handling of
// wordKeyInto.
char storedKeyByte(char16_t unit) { return keyTable().bytes[unit]; }

// Gives the same key the index is built with, so a key looked up this way matches a stored word.
QByteArray storedWordKey(QStringView word) {
    std::string key;
    wordKeyInto(word, key);
    return QByteArray(key.data(), static_cast<qsizetype>(key.size()));
}

WordIndexBuilder::WordIndexBuilder(const QString& workFolder, qint64 memoryBudget)
    : folder_(workFolder), budget_(memoryBudget) {
    if (!QDir().mkpath(folder_))
        throw std::runtime_error(
            QStringLiteral("Nelze vytvořit složku %1").arg(folder_).toLocal8Bit().toStdString());
}

// Removes runs that write never consumed, for example when building stops with an exception.
WordIndexBuilder::~WordIndexBuilder() {
    for (const QString& run : runs_) QFile::remove(run);
}

// True while the text's words are cached. The cache changes only at the end of addVersion, so a
// text reported here is still cached when its version is added.
bool WordIndexBuilder::hasText(int text) const { return cache_.count(text) != 0; }

// Ids are dense and assigned in first-seen order. words_ and lists_ are indexed by id and grow
// together, so they stay the same length.
quint32 WordIndexBuilder::wordId(const std::string& key) {
    const auto found = ids_.find(key);
    if (found != ids_.end()) return found->second;
    const auto id = static_cast<quint32>(words_.size());
    ids_.emplace(key, id);
    words_.push_back(key);
    lists_.emplace_back();
    return id;
}

// Tokens hold a word id and the word's offset in code units. length is the text's size in code
// units, which addVersion adds to the block position. The returned reference lives until the cache
// is cleared at the end of addVersion.
const WordIndexBuilder::CachedText& WordIndexBuilder::wordsOf(const IndexedLevel& level) {
    const auto known = cache_.find(level.text);
    if (known != cache_.end()) return known->second;
    const QString text = decodedText(level.storedText);
    CachedText cached;
    cached.length = static_cast<qint32>(text.size());
    search::WordScanner scanner(text);
    while (scanner.next()) {
        wordKeyInto(scanner.word(), key_);
        cached.tokens.push_back({wordId(key_), static_cast<qint32>(scanner.start())});
    }
    cachedTokens_ += static_cast<qint64>(cached.tokens.size());
    return cache_.emplace(level.text, std::move(cached)).first->second;
}

// Levels are numbered firstLevel onward, one per element. Positions count from the block's first
// level. Example: a block of two texts of 10 and 20 units, with a word at offset 3 in the second,
// gives position 13, before 1 and after 0.
void WordIndexBuilder::addVersion(int firstLevel, const std::vector<IndexedLevel>& levels) {
    if (firstLevel < nextLevel_)
        throw std::invalid_argument("versions must come in ascending level order");
    const std::vector<Block> blocks = blocksOf(levels);
    qint32 blockPosition = 0;  // code units of the block's texts before the current level
    for (size_t i = 0; i < levels.size(); ++i) {
        const IndexedLevel& level = levels[i];
        const Block& block = blocks[i];
        if (block.first == static_cast<int>(i)) blockPosition = 0;
        const CachedText& words = wordsOf(level);
        Occurrence entry;
        entry.idh = firstLevel + static_cast<qint32>(i);
        entry.before = static_cast<qint32>(i) - block.first;
        entry.after = block.last - static_cast<qint32>(i);
        entry.redakce = level.kind == u'R' ? 1 : 0;
        entry.poznamka = level.kind == u'P' ? 1 : 0;
        for (const Token& token : words.tokens) {
            entry.offset = token.offset;
            entry.position = blockPosition + token.offset;
            std::vector<Occurrence>& list = lists_[token.word];
            // An empty list marks a word not yet seen since the last run, because writeRun empties
            // every list it writes. touched_ therefore holds each id once per run.
            if (list.empty()) touched_.push_back(token.word);
            list.push_back(entry);
        }
        entries_ += static_cast<qint64>(words.tokens.size());
        // The budget is checked only after a whole version, so a run can exceed it by up to one
        // version's entries.
        heldBytes_ += static_cast<qint64>(words.tokens.size() * sizeof(Occurrence));
        blockPosition += words.length;
    }
    nextLevel_ = firstLevel + static_cast<int>(levels.size());
    if (heldBytes_ >= budget_) writeRun();
    // Clearing the cache also makes hasText false for every text, so the next rows fetch their
    // stored text again.
    if (cachedTokens_ > kCachedTokenLimit) {
        cache_.clear();
        cachedTokens_ = 0;
    }
}

void WordIndexBuilder::writeRun() {
    if (touched_.empty()) return;
    // std::string compares its chars as unsigned, so words are sorted by byte order, the order the
    // merge expects.
    std::sort(touched_.begin(), touched_.end(),
              [this](quint32 a, quint32 b) { return words_[a] < words_[b]; });
    const QString path = QDir(folder_).filePath(QStringLiteral("run%1").arg(runs_.size()));
    runs_.push_back(path);
    RunWriter run(path);
    for (const quint32 id : touched_) {
        run.word(words_[id], lists_[id]);
        // Swapping with an empty vector frees the capacity, not just the contents, so held memory
        // really drops.
        std::vector<Occurrence>().swap(lists_[id]);
    }
    run.close();
    touched_.clear();
    heldBytes_ = 0;
}

WordIndexSummary WordIndexBuilder::write(DataBuilder& builder) {
    // Writes the last run, then drops every in-memory structure before the merge begins.
    writeRun();
    cache_.clear();
    ids_.clear();
    std::vector<std::string>().swap(words_);
    std::vector<std::vector<Occurrence>>().swap(lists_);

    int longest = 0;
    {
        db::Statement column(builder.transaction());
        column.prepare(QStringLiteral("select SLOVO from VYSKYTY"));
        // A length of zero or below is treated as no limit on word length.
        longest = column.columnCharLength(0);
    }

    WordIndexSummary summary;
    summary.runs = static_cast<int>(runs_.size());
    std::vector<std::unique_ptr<RunReader>> readers;
    for (const QString& run : runs_) readers.push_back(std::make_unique<RunReader>(run));
    ListDeflater deflater;
    int id = 0;
    for (;;) {
        // Runs hold ascending levels, so a word's parts join in run order.
        const std::string* smallest = nullptr;
        for (const auto& reader : readers)
            if (!reader->atEnd() && (!smallest || reader->word() < *smallest))
                smallest = &reader->word();
        if (!smallest) break;
        // The word is copied because drain overwrites the reader's word_.
        const std::string word = *smallest;
        const bool fits = longest <= 0 || static_cast<int>(word.size()) <= longest;
        qint64 count = 0;
        deflater.reset();
        for (const auto& reader : readers) {
            if (reader->atEnd() || reader->word() != word) continue;
            count += reader->count();
            // Entries are drained even for words that do not fit, so every reader moves past the
            // word before the next round.
            reader->drain([&](const QByteArray& part) {
                if (fits) deflater.add(part);
            });
        }
        if (!fits) {
            ++summary.longWords;
            continue;
        }
        const QByteArray key(word.data(), static_cast<qsizetype>(word.size()));
        // Ids run from 1 over stored words only, so skipped long words leave no gaps. count is the
        // sum of the word's counts in all runs.
        builder.addWordOccurrences(++id, fromCp1250(key), static_cast<int>(count),
                                   deflater.finish());
        summary.entries += count;
        summary.words.push_back(key);
    }
    readers.clear();
    for (const QString& run : runs_) QFile::remove(run);
    runs_.clear();
    return summary;
}

QString wordIndexWorkFolder(const QString& databasePath) {
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".slova");
}

// Reads the level ranges of each version, then walks all levels in id order. It collects each
// version's consecutive levels and hands them to addVersion, then merges the runs into the
// database. The work folder is emptied first and removed on exit, whether or not writing succeeds.
WordIndexSummary buildWordIndex(DataBuilder& builder, qint64 memoryBudget) {
    const QString database = QFileInfo(builder.database().location()).absoluteFilePath();
    // Removes the folder when the index is written and when writing it fails.
    struct WorkFolder {
        QDir dir;
        ~WorkFolder() { dir.removeRecursively(); }
    } work{QDir(wordIndexWorkFolder(database))};
    if (!work.dir.removeRecursively() || !QDir().mkpath(work.dir.path()))
        throw std::runtime_error(QStringLiteral("Nelze vytvořit pracovní složku %1")
                                     .arg(work.dir.path())
                                     .toLocal8Bit()
                                     .toStdString());
    // index is declared after work, so its destructor removes leftover runs before the folder
    // itself is removed.
    WordIndexBuilder index(work.dir.path(), memoryBudget);

    db::Transaction& tr = builder.transaction();
    std::vector<std::pair<int, int>> versions;
    {
        db::Statement st(tr);
        st.execute(QStringLiteral(
            "select HZACATEK, HKONEC from NOVELY where HZACATEK>0 and HKONEC>0 order by "
            "HZACATEK"));
        while (st.next())
            versions.emplace_back(static_cast<int>(st.getInt(0)), static_cast<int>(st.getInt(1)));
    }

    db::Statement st(tr);
    st.execute(QStringLiteral(
        "select H.ID, H.USTANOVENI, U.HIERARCHIE, U.DRUHTEXTU, U.TEXT from HLADINY H join "
        "USTANOVENI U on U.ID=H.USTANOVENI order by H.ID"));
    const auto gap = [] {
        return std::runtime_error("the levels of a version are not consecutive");
    };
    std::vector<IndexedLevel> levels;
    size_t version = 0;
    while (version < versions.size() && st.next()) {
        const int level = static_cast<int>(st.getInt(0));
        // A level past the current version's end leaves that version unfinished if some of its
        // levels were already collected. Otherwise, versions whose ranges lie wholly before this
        // level are skipped.
        if (level > versions[version].second) {
            if (!levels.empty()) throw gap();
            while (version < versions.size() && level > versions[version].second) ++version;
            if (version == versions.size()) break;
        }
        // Levels that fall before the current version's start belong to no version and are
        // skipped.
        if (level < versions[version].first) continue;
        if (level != versions[version].first + static_cast<int>(levels.size())) throw gap();
        IndexedLevel l;
        l.text = static_cast<int>(st.getInt(1));
        l.hierarchy = static_cast<int>(st.getInt(2));
        const QString kind = st.getString(3);
        // An empty kind becomes a space, which matches none of the kinds the builder tests for.
        l.kind = kind.isEmpty() ? QChar(u' ') : kind.at(0);
        // The stored text is left unread for a text that is still cached, since wordsOf will find
        // it there and not decode it.
        if (!index.hasText(l.text)) l.storedText = st.getBlob(4);
        levels.push_back(std::move(l));
        // The version's last level has arrived, so the whole version is indexed and the next one
        // begins.
        if (level == versions[version].second) {
            index.addVersion(versions[version].first, levels);
            levels.clear();
            ++version;
        }
    }
    // The rows ran out part way through a version.
    if (!levels.empty()) throw gap();
    st.close();
    return index.write(builder);
}

}  // namespace kodex::datagen
