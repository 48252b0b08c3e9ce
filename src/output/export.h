// Text leaving a viewer as a file: the sections a user may pick, the plain texts of a section,
// a selection, the whole text and the table of contents, the editorial text of a version in
// the Kamenický code page (KEYBCS2) under the editorial office's own file names, the bulk
// export of every version, and writing a file so that a failure never leaves a half-written
// file under the name asked for.
//
// Plain texts are written in code page 1250, the code page of the stored texts; characters it
// lacks become spaces, as the stored-text encoder writes them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

namespace kodex::list {
class tregisters;
}
namespace kodex::viewer {
struct tviewercontext;
struct txzonerec;
}  // namespace kodex::viewer

namespace kodex::output {

// What the export and print dialogs offer.
enum class tpart {
    section,    // "Paragraf"
    selection,  // "Vybraný text"
    screen,     // "Obrazovku" (print only)
    whole,      // "Celý text"
    toc,        // "Obsah předpisu"
    list,       // "Seznam předpisů"
};

// ---- Sections ----

// The provisions offered as sections, in text order: depth 1 to 6, a non-empty name, kind
// other than "O".
std::vector<qint32> sectionProvisions(const viewer::txzonerec& zone);
// The entry of sections to preselect: the last one starting at or before position (the first
// when none does, or position is -1); -1 when sections is empty.
int preselectedSection(const viewer::txzonerec& zone, const std::vector<qint32>& sections,
                       qint32 position);
// The text range [start, end) of the section that starts at provision: up to the next
// provision of depth at most 6 whose kind is not "O", or the end of the text.
std::pair<qint32, qint32> sectionRange(const viewer::txzonerec& zone, qint32 provision);

// ---- Texts ----

// Code page 1250 bytes; characters the code page lacks become spaces.
QByteArray ansiBytes(const QString& text);
// KEYBCS2 bytes of text taken through code page 1250 first: typographic double quotes become
// '"', typographic single quotes '\'', ő ű Ő Ű the codes of ö ü Ö Ü, and every character
// without a code a space.
QByteArray keybcs2Bytes(const QString& text);

// The editorial text of a loaded version: every provision whose kind is neither "P" nor "R"
// in order, CR LF, then every provision of kind "P".
QString editorialText(const viewer::txzonerec& zone);
// The table of contents, one row a line ended by CR LF: in the found-text view with the act's
// number (5 wide), year (6) and periodical (7) before rows of kind "Z" and 18 spaces before
// others; allVersions adds the version to act rows as the grid shows it.
QString tocText(const viewer::txzonerec& zone, bool allVersions);

// The file an export of part writes from zone, as bytes: section is the provision of the
// chosen section (tpart::section), editorial makes the whole text the editorial text in
// KEYBCS2. tpart::list and tpart::screen have no text here (empty).
QByteArray exportBytes(const viewer::txzonerec& zone, tpart part, qint32 section, bool editorial,
                       bool allVersions);

// ---- File names ----

// n as three digits: padded with zeros on the left, cut to its last three digits.
QString threeDigits(qint32 n);
// The editorial file name of version (index into the version register) under root (ends with
// a separator; "\\" and "/" are both taken as one): by periodical code 1 "Kodexy/<year>/",
// 2 "SbMezSmluv/", 3 "FZ/", else nothing; then N "/" prefix N "_" V "ex.txt" with N the act's
// number and year in three digits each and V the amending act's number and year and part
// letter for kind "N", else "------_".
QString editorialFileName(const QString& root, const list::tregisters& registers,
                          qint32 versionIndex);
// The customer's default file name in folder: periodical abbreviation "_" number "_" year
// ".txt" of act, "predpis.txt" for an unknown act.
QString customerFileName(const QString& folder, const list::tregisters& registers, qint32 act);

// ---- Writing ----

// The Czech text of a system error number.
QString systemErrorText(int error);
// Writes bytes to path: the folders are created, the bytes go to a new temporary file in the
// target folder, which is flushed to disk and then renamed to path (replacing a file there).
// On failure nothing is left under a new name, an existing file at path stays as it was, and
// error (when given) receives the Czech text of the system's error. Returns success.
bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// "Chyba při exportu do souboru\r\n\r\n" + the error text.
QString exportErrorText(const QString& error);

// ---- Bulk export ----

struct tbulkresult {
    qint64 seconds = 0;
    QStringList failed;  // file names not written, in register order
    int done = 0;        // versions tried
    bool cancelled = false;
};
// Every version of the register whose first and last level are positive, in register order:
// opened in a tab of its own at its effective date, its editorial text written under its
// editorial name below root, the tab freed. A version that cannot be opened or written adds
// its file name to failed and the run goes on. step (when set) is told after each version
// how many are done of how many and returns false to stop.
tbulkresult bulkExport(const viewer::tviewercontext& context, const QString& root,
                       const std::function<bool(int done, int total)>& step = {});
// "Hromadný export textů je ukončen\r\n\r\nDoba trvání: <duration>\r\n\r\nPočet chyb: <n>
// \r\n\r\n<file names, one a line>", trimmed.
QString bulkReport(const tbulkresult& result);

}  // namespace kodex::output
