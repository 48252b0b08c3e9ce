// libFuzzer target: arbitrary bytes as a key=value file (server.ini, a package's information
// file), read through the file reader with its UTF-8 / code page 1250 decision, then asked for
// keys taken from its own lines and a few fixed ones. The answers must keep the reader's
// contract: lines hold no line break and values are trimmed.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "core/tini.h"

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kodex::tini;
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/ini_fuzzer-XXXXXX"));
    if (!base.isValid()) __builtin_trap();
    const QString path = base.filePath(QStringLiteral("input.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const tini ini = tini::fromFile(path);
    QStringList keys = {QStringLiteral("Aktualizace od"), QStringLiteral("KATNUM"),
                        QStringLiteral("server"), QString()};
    for (const QString& line : ini.lines()) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) __builtin_trap();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && keys.size() < 64) keys.append(line.left(equals));
    }
    for (const QString& key : keys) {
        const QString value = ini.getText(key);
        if (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()))) __builtin_trap();
        (void)ini.getInteger(key, -1);
    }
    // The same text read from memory gives the same lines.
    QString joined = ini.lines().join(QLatin1Char('\n'));
    if (tini::fromText(joined).lines() != ini.lines() &&
        !(ini.lines().size() > 0 && ini.lines().back().isEmpty()))
        __builtin_trap();
    return 0;
}
