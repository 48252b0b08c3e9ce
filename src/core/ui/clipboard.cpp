// The clipboard writer and the grid copy.
#include "core/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QTableView>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/usagecodes.h"

namespace kodex::ui {

const QString kHtmlFormatMime =
    QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\"");

namespace {

// The HTML document inside an envelope: everything from the StartHTML offset on.
QByteArray documentOfEnvelope(const QByteArray& envelope) {
    // The ten bytes after the key are read as the offset. When they do not parse as a number, or
    // the offset lies outside the envelope, the whole envelope is returned. An offset equal to the
    // envelope's size gives an empty document.
    static const QByteArray key("StartHTML:");
    const qsizetype at = envelope.indexOf(key);
    // Without a StartHTML key, the envelope is taken as the document itself.
    if (at < 0) return envelope;
    bool ok = false;
    const qsizetype start = envelope.mid(at + key.size(), 10).toLongLong(&ok);
    return ok && start >= 0 && start <= envelope.size() ? envelope.mid(start) : envelope;
}

}  // namespace

QMimeData* clipboardContent(const QString& plainText, const QString& unicodeText,
                            const QByteArray& htmlEnvelope) {
    auto* data = new QMimeData;
    // The Unicode text wins over the plain text, and both go to the same text/plain slot.
    if (!unicodeText.isEmpty())
        data->setText(unicodeText);
    else if (!plainText.isEmpty())
        data->setText(plainText);
    // Both HTML entries are offered together, and neither is offered without an envelope.
    if (!htmlEnvelope.isEmpty()) {
        data->setData(QStringLiteral("text/html"), documentOfEnvelope(htmlEnvelope));
        data->setData(kHtmlFormatMime, htmlEnvelope);
    }
    return data;
}

void putOnClipboard(const QString& plainText, const QString& unicodeText,
                    const QByteArray& htmlEnvelope) {
    // The copy is counted before the clipboard check, so it is counted even when no clipboard
    // exists.
    usageCounters().count(usage::copy);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    // The clipboard takes ownership of the QMimeData built here.
    clipboard->setMimeData(clipboardContent(plainText, unicodeText, htmlEnvelope));
}

void copyGrid(QTableView* grid) {
    QAbstractItemModel* model = grid->model();
    if (model == nullptr) return;
    const QModelIndex current = grid->currentIndex();
    // The previous update state is remembered, so it is restored as it was rather than forced on.
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    QStringList titles;
    QList<QStringList> rows;
    // On an exception, the current index and update state are restored before it is passed on.
    try {
        QList<int> columns;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c)) continue;
            // Only columns that are not hidden are copied, and titles and cells follow the same
            // column order.
            columns << c;
            titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        rows.reserve(model->rowCount());
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c : columns) cells << model->index(r, c).data(Qt::DisplayRole).toString();
            rows << cells;
        }
    } catch (...) {
        grid->setCurrentIndex(current);
        grid->setUpdatesEnabled(updates);
        throw;
    }
    // This is the same restoration as on failure. It runs before the text is built.
    grid->setCurrentIndex(current);
    grid->setUpdatesEnabled(updates);
    const QString text = gridCopyText(titles, rows);
    // The same text goes in as both plain and Unicode text, so text/plain carries it.
    putOnClipboard(text, text, htmlFormatEnvelope(gridCopyHtml(titles, rows)));
}

}  // namespace kodex::ui
