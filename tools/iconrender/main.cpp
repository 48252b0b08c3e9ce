// kodex-iconrender: renders the program's SVG picture into the PNG sizes of the desktop's icon
// theme while the package is built, so that no outside converter is needed.
//
//   kodex-iconrender PICTURE.svg OUTFOLDER SIZE...
//
// Writes OUTFOLDER/<SIZE>x<SIZE>/apps/kodex.png for each size, the layout of the "hicolor" theme.
// Exits with 1 when the picture cannot be read or a file cannot be written.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // The build machine may have no display; the picture needs fonts but no window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3) {
        err << "Použití: kodex-iconrender OBRAZEK.svg SLOZKA VELIKOST...\n";
        return 1;
    }
    QSvgRenderer picture(arguments[0]);
    if (!picture.isValid()) {
        err << "Obrázek " << arguments[0] << " nelze přečíst\n";
        return 1;
    }
    for (const QString& sizeText : arguments.mid(2)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size <= 0) {
            err << "Neplatná velikost " << sizeText << "\n";
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[1]).arg(size);
        const QString file = folder + QStringLiteral("/kodex.png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            err << "Soubor " << file << " nelze zapsat\n";
            return 1;
        }
    }
    return 0;
}
