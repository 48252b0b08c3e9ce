// Export to text files and the bulk export.
#include "output/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/helpers.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "platform/cp1250.h"
#include "viewer/loader.h"
#include "viewer/storedtext.h"
#include "viewer/toc.h"

namespace kodex::output {

using viewer::tprovision;
using viewer::txzonerec;

namespace {

// Provisions of depth 1 to this value are offered as sections, and in sectionRange any later
// provision not deeper than it ends a section, including one of depth 0 or below, since only the
// upper bound is checked there.
constexpr quint8 kSectionDepth = 6;

// Provisions of kind "O" are never offered as sections and never end one; a section's text runs on
// across them.
bool isNoteKind(const tprovision& p) { return p.kind == QChar(u'O'); }

qint32 provisionCount(const txzonerec& zone) { return static_cast<qint32>(zone.provisions.size()); }

// A provision's text runs from its own start to the next provision's start, and the last one runs
// to the end of the text. For example, with provisions starting at 0, 40 and 90 in a text of 120
// characters, index 1 ends at 90 and index 2 at 120.
qint32 provisionEnd(const txzonerec& zone, qint32 index) {
    return index + 1 < provisionCount(zone) ? zone.provisions[size_t(index) + 1].start
                                            : zone.document.textLength();
}

// The KEYBCS2 bytes of the characters of code page 1250 above 0x7F that it has.
const std::array<std::pair<char16_t, quint8>, 63>& keybcs2Table() {
    // Built once, on the first call. keybcs2Bytes searches it linearly and takes the first entry
    // whose character matches, so each character should appear only once; several characters may
    // share one byte.
    static const std::array<std::pair<char16_t, quint8>, 63> table{{
        {u'Č', 0x80},
        {u'ü', 0x81},
        {u'é', 0x82},
        {u'ď', 0x83},
        {u'ä', 0x84},
        {u'Ď', 0x85},
        {u'Ť', 0x86},
        {u'č', 0x87},
        {u'ě', 0x88},
        {u'Ě', 0x89},
        {u'Ĺ', 0x8A},
        {u'Í', 0x8B},
        {u'ľ', 0x8C},
        {u'ĺ', 0x8D},
        {u'Ä', 0x8E},
        {u'Á', 0x8F},
        {u'É', 0x90},
        {u'ž', 0x91},
        {u'Ž', 0x92},
        {u'ô', 0x93},
        {u'ö', 0x94},
        {u'Ó', 0x95},
        {u'ů', 0x96},
        {u'Ú', 0x97},
        {u'ý', 0x98},
        {u'Ö', 0x99},
        {u'Ü', 0x9A},
        {u'Š', 0x9B},
        {u'Ľ', 0x9C},
        {u'Ý', 0x9D},
        {u'Ř', 0x9E},
        {u'ť', 0x9F},
        {u'á', 0xA0},
        {u'í', 0xA1},
        {u'ó', 0xA2},
        {u'ú', 0xA3},
        {u'ň', 0xA4},
        {u'Ň', 0xA5},
        {u'Ů', 0xA6},
        {u'Ô', 0xA7},
        {u'š', 0xA8},
        {u'ř', 0xA9},
        {u'ŕ', 0xAA},
        {u'Ŕ', 0xAB},
        {u'§', 0xAD},
        {u'«', 0xAE},
        {u'»', 0xAF},
        {u'ß', 0xE1},
        {u'µ', 0xE6},
        {u'±', 0xF1},
        {u'÷', 0xF6},
        {u'°', 0xF8},
        {u'·', 0xFA},
        {u'\u00A0', 0xFF},
        // Approximations of what the code page lacks.
        {u'\u201E', '"'},
        {u'\u201C', '"'},
        {u'\u201D', '"'},
        {u'\u2018', '\''},
        {u'\u2019', '\''},
        {u'\u0151', 0x94},
        {u'\u0171', 0x81},
        {u'\u0150', 0x99},
        {u'\u0170', 0x9A},
    }};
    return table;
}

// QFileInfo resolves a relative path against the current directory, so writeFileSafely creates and
// writes in an absolute folder.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

// ---- Sections ----

std::vector<qint32> sectionProvisions(const txzonerec& zone) {
    // Holds indices into zone.provisions, not text positions. Callers pass one of them to
    // sectionRange and exportBytes.
    std::vector<qint32> list;
    for (qint32 i = 0; i < provisionCount(zone); ++i) {
        const tprovision& p = zone.provisions[size_t(i)];
        if (p.depth >= 1 && p.depth <= kSectionDepth && !p.name.isEmpty() && !isNoteKind(p))
            list.push_back(i);
    }
    return list;
}

// Keeps the last section whose start is at or before position, so it relies on sections being in
// text order. With sections starting at 10, 50 and 200, position 120 gives 1 and position 5 gives
// 0. A position of -1 never matches, so the default 0 stays.
int preselectedSection(const txzonerec& zone, const std::vector<qint32>& sections,
                       qint32 position) {
    if (sections.empty()) return -1;
    int chosen = 0;
    for (size_t i = 0; i < sections.size(); ++i)
        if (position >= 0 && zone.provisions[size_t(sections[i])].start <= position)
            chosen = int(i);
    return chosen;
}

std::pair<qint32, qint32> sectionRange(const txzonerec& zone, qint32 provision) {
    // An index outside the provisions gives the empty range {0, 0}, so exportBytes writes an empty
    // file for it.
    if (provision < 0 || provision >= provisionCount(zone)) return {0, 0};
    const qint32 start = zone.provisions[size_t(provision)].start;
    // Deeper provisions stay inside the section. For example, a section starting at 100 followed
    // by depth 8 at 150, an "O" at 180 and depth 3 at 240 gives [100, 240).
    for (qint32 i = provision + 1; i < provisionCount(zone); ++i) {
        const tprovision& p = zone.provisions[size_t(i)];
        if (p.depth <= kSectionDepth && !isNoteKind(p)) return {start, p.start};
    }
    return {start, zone.document.textLength()};
}

// ---- Texts ----

QByteArray ansiBytes(const QString& text) { return viewer::encodeText(text); }

QByteArray keybcs2Bytes(const QString& text) {
    QByteArray bytes;
    // Every character becomes exactly one byte, so the output is as long as the text.
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            bytes.append(char(u));
            continue;
        }
        // Any character not handled below stays a space, so the byte count never changes.
        char out = ' ';
        // Through code page 1250 first: what it cannot hold is a space already.
        if (u >= 0xA0 && isCp1250(c)) {
            for (const auto& [from, to] : keybcs2Table())
                if (from == u) {
                    out = char(to);
                    break;
                }
        }
        bytes.append(out);
    }
    return bytes;
}

// Each provision contributes the text from its start to the next provision's start, so any text
// before the first provision's start is left out. Kind "R" is dropped and kind "P" is moved behind
// the main text.
QString editorialText(const txzonerec& zone) {
    QString main;
    QString notes;
    const QString& text = zone.document.text;
    for (qint32 i = 0; i < provisionCount(zone); ++i) {
        const tprovision& p = zone.provisions[size_t(i)];
        const qint32 end = provisionEnd(zone, i);
        if (p.kind == QChar(u'R')) continue;
        QString& to = p.kind == QChar(u'P') ? notes : main;
        to.append(QStringView(text).mid(p.start, end - p.start));
    }
    // The CR LF separator is written even when there are no notes, so the text then ends with it.
    return main + QStringLiteral("\r\n") + notes;
}

QString tocText(const txzonerec& zone, bool allVersions) {
    QString out;
    // zone.tocRows holds provision indices, one for each table-of-contents row, in display order.
    for (qint32 row = 0; row < static_cast<qint32>(zone.tocRows.size()); ++row) {
        const tprovision& p = zone.provisions[size_t(zone.tocRows[size_t(row)])];
        if (zone.multiAct) {
            // In the found-text view only act rows (kind "Z") carry number, year and periodical.
            // Other rows get 18 spaces, the 5 + 6 + 7 width of that prefix, so their text lines
            // up.
            if (p.kind == QChar(u'Z'))
                out += pad(QString::number(p.actNumber), 5, 1) +
                       pad(QString::number(p.actYear), 6, 1) + pad(p.periodical, 7, 0);
            else
                out += QString(18, QChar(u' '));
        }
        out += viewer::tocRowText(zone, row, allVersions);
        out += QStringLiteral("\r\n");
    }
    return out;
}

QByteArray exportBytes(const txzonerec& zone, tpart part, qint32 section, bool editorial,
                       bool allVersions) {
    switch (part) {
        case tpart::section: {
            const auto [start, end] = sectionRange(zone, section);
            return ansiBytes(zone.document.text.mid(start, end - start));
        }
        case tpart::selection: {
            // A negative start, or an end before the start, means there is no usable selection,
            // and the file is empty.
            if (zone.selectionStart < 0 || zone.selectionEnd < zone.selectionStart) return {};
            // The end is inclusive, hence the +1, and both ends are clamped. A selection from 5 to
            // 9 exports mid(5, 5), five characters. A start of 0 is raised to 1.
            const qint32 start = std::max(zone.selectionStart, 1);
            const qint32 end = std::min(zone.selectionEnd + 1, zone.document.textLength());
            return ansiBytes(zone.document.text.mid(start, std::max(0, end - start)));
        }
        case tpart::whole:
            // Only the whole text has the editorial form. Every other part is written in code page
            // 1250.
            return editorial ? keybcs2Bytes(editorialText(zone)) : ansiBytes(zone.wholeText());
        case tpart::toc:
            return ansiBytes(tocText(zone, allVersions));
        case tpart::screen:
        // These parts fall through to the empty result after the switch.
        case tpart::list:
            break;
    }
    return {};
}

// ---- File names ----

QString threeDigits(qint32 n) {
    // The sign is dropped before padding or cutting: 7 gives "007", 2023 gives "023" and -45 gives
    // "045".
    const QString digits = QString::number(std::abs(n));
    if (digits.size() >= 3) return digits.right(3);
    return QString(3 - digits.size(), QChar(u'0')) + digits;
}

QString editorialFileName(const QString& root, const list::tregisters& registers,
                          qint32 versionIndex) {
    QString base = root;
    // Backslashes become slashes, and a missing trailing slash is added. An empty root stays
    // empty, so the name is then relative.
    base.replace(QChar(u'\\'), QChar(u'/'));
    if (!base.isEmpty() && !base.endsWith(QChar(u'/'))) base += QChar(u'/');
    // Both lookups are bounds-checked by index. A version or act that is out of range leaves
    // "------" in the name instead of failing, so a name is always returned.
    const list::tversion* version = versionIndex >= 0 && versionIndex < registers.versions.count()
                                        ? &registers.versions.at(versionIndex)
                                        : nullptr;
    const list::tregulation* act =
        version != nullptr && version->act >= 0 && version->act < registers.acts.count()
            ? &registers.acts.at(version->act)
            : nullptr;
    QString folder;
    QString prefix;
    if (act != nullptr) {
        switch (act->periodical) {
            case 1:
                folder = QStringLiteral("Kodexy/%1/").arg(act->year);
                prefix = QStringLiteral("Sb_");
                break;
            case 2:
                folder = QStringLiteral("SbMezSmluv/");
                prefix = QStringLiteral("SMS");
                break;
            case 3:
                folder = QStringLiteral("FZ/");
                prefix = QStringLiteral("FZ_");
                break;
            default:
                break;
        }
    }
    const QString n = act != nullptr ? threeDigits(act->number) + threeDigits(act->year)
                                     : QStringLiteral("------");
    QString v = QStringLiteral("------_");
    if (version != nullptr && version->kind == QChar(u'N')) {
        // The amending act is looked up with find on causingAct, not by index the way version->act
        // is. An unknown one gives "------".
        const list::tregulation* cause = registers.acts.find(version->causingAct);
        const QString numbers = cause != nullptr
                                    ? threeDigits(cause->number) + threeDigits(cause->year)
                                    : QStringLiteral("------");
        // Part 1 or less gives '_'. Higher parts map to letters from 64 + part, so part 2 gives
        // 'B' and part 3 gives 'C'.
        const QChar letter = version->part <= 1 ? QChar(u'_') : QChar(char16_t(64 + version->part));
        v = numbers + letter;
    }
    // Act 5/2001 with periodical 1 under root "D:\Sbirka" gives
    // "D:/Sbirka/Kodexy/2001/005001/Sb_005001_------_ex.txt". If the version has kind "N",
    // amending act 12/2010 and part 2, the file becomes "Sb_005001_012010Bex.txt".
    return base + folder + n + QChar(u'/') + prefix + n + QChar(u'_') + v +
           QStringLiteral("ex.txt");
}

QString customerFileName(const QString& folder, const list::tregisters& registers, qint32 act) {
    QString base = folder;
    // Unlike editorialFileName, backslashes are not converted here. Number and year are not
    // padded: " Sb. ", 5 and 2001 give "Sb._5_2001.txt".
    if (!base.isEmpty() && !base.endsWith(QChar(u'/'))) base += QChar(u'/');
    const list::tregulation* a = registers.acts.find(act);
    if (a == nullptr) return base + QStringLiteral("predpis.txt");
    return base + QStringLiteral("%1_%2_%3.txt")
                      .arg(a->periodicalAbbreviation.trimmed())
                      .arg(a->number)
                      .arg(a->year);
}

// ---- Writing ----

QString systemErrorText(int error) {
    // Several error numbers share one Czech message. Any other number falls back to the C
    // library's text, decoded from the local 8-bit encoding.
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("Přístup byl odepřen.");
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return QStringLiteral("Na disku není dostatek místa.");
        case EINVAL:
        case ENAMETOOLONG:
        case EILSEQ:
            return QStringLiteral("Syntaxe názvu souboru, adresáře nebo svazku je nesprávná.");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("Systém nemůže nalézt uvedenou cestu.");
        case EISDIR:
            return QStringLiteral("Zadaný název je název složky, ne souboru.");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
    // Every failure goes through this lambda, so error is set only when a failure happens and the
    // caller asked for it.
    const auto fail = [error](int code) {
        if (error != nullptr) *error = systemErrorText(code);
        return false;
    };
    const QFileInfo target(path);
    // An empty path, or one ending in a separator (no file name), is reported as a bad name.
    if (path.isEmpty() || target.fileName().isEmpty()) return fail(EINVAL);
    if (target.isDir()) return fail(EISDIR);
    const QString folder = folderOf(path);
    // errno is cleared so that a stale value is not reported if mkpath fails without setting it.
    // In that case EACCES is used.
    errno = 0;
    if (!QDir().mkpath(folder)) {
        // A file standing where a folder of the path should be.
        if (errno == EEXIST) return fail(ENOTDIR);
        return fail(errno != 0 ? errno : EACCES);
    }
    // The temporary name is short, so that a name the file system refuses for its length is
    // refused by the rename below and not while writing.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.kodex-XXXXXX"));
    // mkstemp creates the file exclusively and replaces XXXXXX in pattern in place. From here on
    // pattern holds the real temporary name that unlink and rename use.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return fail(errno);
    // Removes the temporary file on every later failure, so nothing new stays behind.
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(pattern.constData());
        return fail(code);
    };
    qsizetype written = 0;
    // write may store fewer bytes than asked, so the loop goes on from where it stopped. A write
    // interrupted by a signal (EINTR) is retried.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        written += n;
    }
    // A new file gets the permissions the user's umask gives, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The data reaches the disk before the rename, so the name never points at a file whose
    // contents are still unwritten.
    if (::fsync(fd) != 0) return abandon(errno);
    // close can report a delayed write error, so its failure also discards the file.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(pattern.constData());
        return fail(code);
    }
    // The temporary file sits in the target folder, on the same file system, so rename replaces
    // any existing file at path in one step.
    if (::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(pattern.constData());
        return fail(code);
    }
    return true;
}

QString exportErrorText(const QString& error) {
    return QStringLiteral("Chyba při exportu do souboru\r\n\r\n%1").arg(error);
}

// ---- Bulk export ----

tbulkresult bulkExport(const viewer::tviewercontext& context, const QString& root,
                       const std::function<bool(int, int)>& step) {
    tbulkresult result;
    QElapsedTimer timer;
    timer.start();
    const list::tregisters& registers = *context.registers;
    std::vector<qint32> chosen;
    // Only versions with positive first and last levels are exported, collected as register
    // indices in register order.
    for (qint32 i = 0; i < registers.versions.count(); ++i) {
        const list::tversion& v = registers.versions.at(i);
        if (v.firstLevel > 0 && v.lastLevel > 0) chosen.push_back(i);
    }
    // One set of tabs and one loader serve every version in turn.
    viewer::tviewertabs tabs;
    viewer::tloader loader(context, tabs);
    const int total = int(chosen.size());
    for (const qint32 index : chosen) {
        const list::tversion& v = registers.versions.at(index);
        const QString name = editorialFileName(root, registers, index);
        bool ok = false;
        viewer::tviewer* viewer = nullptr;
        try {
            viewer = loader.openVersion(v.changeEvent, -1, viewer::kTabAct, 0, v.effectiveFrom);
            if (viewer != nullptr)
                ok = writeFileSafely(name, keybcs2Bytes(editorialText(viewer->zone)));
        } catch (const db::Error&) {
            ok = false;
        }
        // The tab is freed whenever one was opened, even when writing failed.
        if (viewer != nullptr) tabs.freeTab(viewer);
        if (!ok) result.failed << QDir::toNativeSeparators(name);
        // done counts every version tried, failed ones included. After a cancel it stays below
        // total.
        ++result.done;
        if (step && !step(result.done, total)) {
            result.cancelled = true;
            break;
        }
    }
    // Whole seconds, rounded down.
    result.seconds = timer.elapsed() / 1000;
    return result;
}

QString bulkReport(const tbulkresult& result) {
    // trimmed removes the trailing CR LFs when no file failed, so the text then ends with "Počet
    // chyb: 0".
    return QStringLiteral(
               "Hromadný export textů je ukončen\r\n\r\nDoba trvání: %1\r\n\r\nPočet chyb: "
               "%2\r\n\r\n%3")
        .arg(protocolDuration(result.seconds))
        .arg(result.failed.size())
        .arg(result.failed.join(QStringLiteral("\r\n")))
        .trimmed();
}

}  // namespace kodex::output
