// The provision information: the row, the text and its printing.
#include "viewer/provisioninfo.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

#include "db/firebird.h"
#include "viewer/formatdump.h"

namespace kodex::viewer {

QString provisionInfoQuestion() {
    return QStringLiteral(
        "Zobrazit všechny formátovací informace?\r\n[Ano] - Všechny formátovací informace\r\n"
        "[Ne] - Pouze formátovací informace pro tabulky");
}

// A transaction that is not active is started here, so the caller need not start one first. row is
// written only after a row is found, so when this returns false row keeps whatever it held before.
bool readProvisionRow(db::Transaction& data, qint32 id, tprovisionrow& row) {
    if (!data.isActive()) data.start();
    db::Statement st(data);
    st.prepare(QStringLiteral(
        "select ID, KODEX, NOVELA, PREDCHUDCE, HIERARCHIE, DRUHTEXTU, NAZEV, CESTA, TEXT, "
        "FORMAT from USTANOVENI where ID=:ID"));
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    if (!st.next()) return false;
    // Columns are read by position, so these indexes must follow the order of the select list
    // above.
    row.id = qint32(st.getInt(0));
    row.act = qint32(st.getInt(1));
    row.amendment = qint32(st.getInt(2));
    row.first = qint32(st.getInt(3));
    row.depth = qint32(st.getInt(4));
    row.kind = st.getString(5);
    row.name = st.getString(6);
    row.path = st.getString(7);
    row.text = st.getBlob(8);
    row.format = st.getBlob(9);
    return true;
}

// The heading carries levelId as IDH next to the row's own fields. For example, levelId 7, id 12,
// first 3, act 5, amendment 9 and name "§ 1" give "*** Ustanovení [IDH=7, IDU=12, P=3, IDZ=5,
// IDN=9, Název="§ 1"] ***" and CR LF.
QString provisionInfoText(qint32 levelId, const tprovisionrow& row, bool verbose,
                          const QString& textFont) {
    const QString crlf = QStringLiteral("\r\n");
    QString text =
        QStringLiteral("*** Ustanovení [IDH=%1, IDU=%2, P=%3, IDZ=%4, IDN=%5, Název=\"%6\"] ***")
            .arg(levelId)
            .arg(row.id)
            .arg(row.first)
            .arg(row.act)
            .arg(row.amendment)
            .arg(row.name) +
        crlf;
    text += QStringLiteral("Cesta: ") + row.path + crlf;
    text += QStringLiteral("Hierarchie: %1").arg(row.depth) + crlf;
    text += QStringLiteral("Druh textu: ") + row.kind + crlf;
    text += dumpFormat(row.text, row.format, verbose, textFont);
    return text;
}

bool printPlainLines(QPagedPaintDevice& device, const QStringList& lines, const QFont& font) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The font is sized in points, so it is measured on the device it prints on.
    QFont deviceFont(font, &device);
    painter.setFont(deviceFont);
    const QFontMetrics metrics(deviceFont, &device);
    // The floor of 1 keeps y advancing even when the metrics report zero line spacing.
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const int pageHeight = device.height();
    const int pageWidth = device.width();
    int y = 0;
    for (const QString& line : lines) {
        // The y > 0 test puts at least one line on every page, so a line taller than the page
        // still prints and the loop cannot open blank pages forever. With pageHeight 1000 and
        // lineHeight 40, lines go at y 0 to 960, which is 25 a page. The 26th would need 1000 + 40
        // > 1000, so it starts a new page.
        if (y > 0 && y + lineHeight > pageHeight) {
            device.newPage();
            y = 0;
        }
        painter.drawText(QRect(0, y, pageWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += lineHeight;
    }
    painter.end();
    return true;
}

}  // namespace kodex::viewer
