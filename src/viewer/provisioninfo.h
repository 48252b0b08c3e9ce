// What the editorial staff's provision information window shows: the stored row of one
// provision and the listing of its format stream, and the printing of that listing as plain
// lines. The window itself lives in ui/dialogs; everything it shows is made here so that it
// can be checked without a window.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QPagedPaintDevice;

namespace kodex::db {
class Transaction;
}

namespace kodex::viewer {

// One row of USTANOVENI as the window reads it.
struct tprovisionrow {
    qint32 id = 0;         // ID
    qint32 act = 0;        // KODEX
    qint32 amendment = 0;  // NOVELA
    qint32 first = 0;      // PREDCHUDCE
    qint32 depth = 0;      // HIERARCHIE
    QString kind;          // DRUHTEXTU
    QString name;          // NAZEV
    QString path;          // CESTA
    QByteArray text;       // TEXT as stored (code page 1250 with escapes)
    QByteArray format;     // FORMAT
};

// The question asked before the window opens; Yes lists every command, No only the table
// commands.
QString provisionInfoQuestion();

// Reads the row of USTANOVENI with identifier id in data (started when it is not active).
// Returns false when there is no such row. Raises db::Error.
bool readProvisionRow(db::Transaction& data, qint32 id, tprovisionrow& row);

// The window's text, every line ending in CR LF: the heading
// "*** Ustanovení [IDH=.., IDU=.., P=.., IDZ=.., IDN=.., Název=\"..\"] ***" with levelId,
// then "Cesta: ", "Hierarchie: " and "Druh textu: " lines, then the listing of the format
// stream (viewer/formatdump.h) with textFont printed for font 0.
QString provisionInfoText(qint32 levelId, const tprovisionrow& row, bool verbose,
                          const QString& textFont);

// Prints lines on device, one text line per line in font, as many lines a page as fit between
// the device's margins, starting a new page when one is full. Lines longer than the page are
// cut at its right edge. Returns false when painting on the device could not begin.
bool printPlainLines(QPagedPaintDevice& device, const QStringList& lines, const QFont& font);

}  // namespace kodex::viewer
