// The key=value reader: decoding the file, splitting lines and matching keys.
#include "core/tini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <stdexcept>

#include "core/helpers.h"
#include "platform/cp1250.h"

namespace kodex {
namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toUtf8().toStdString());
}

QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // The decoder keeps a byte-order mark as U+FEFF; it is not part of the first key.
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    }
    return fromCp1250(bytes);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < length && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < length) lines.append(text.mid(start));
    return lines;
}

QString normalisedKey(const QString& key) { return trimBlanks(key.toUpper()); }

}  // namespace

tini tini::fromFile(const QString& path, bool createWhenMissing) {
    QFile file(path);
    if (!file.exists() && createWhenMissing) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) fail(QStringLiteral("Nemohu vytvořit složku %1").arg(folder));
        if (!file.open(QIODevice::WriteOnly)) {
            fail(QStringLiteral("Nemohu vytvořit soubor %1: %2").arg(path, file.errorString()));
        }
        file.close();
        return tini(QStringList());
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Nemohu otevřít soubor %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(QStringLiteral("Nemohu číst soubor %1: %2").arg(path, file.errorString()));
    }
    return tini(splitLines(decode(bytes)));
}

tini tini::fromText(const QString& text) { return tini(splitLines(text)); }

QString tini::getText(const QString& key) const {
    const QString wanted = normalisedKey(key);
    for (const QString& line : lines_) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (wanted.isEmpty()) return trimBlanks(line);
            continue;
        }
        if (normalisedKey(line.left(equals)) == wanted) return trimBlanks(line.mid(equals + 1));
    }
    return QString();
}

int tini::getInteger(const QString& key, int defaultValue) const {
    int value = defaultValue;
    parseInteger(getText(key), value);
    return value;
}

}  // namespace kodex
