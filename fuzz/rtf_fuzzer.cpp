// libFuzzer target: arbitrary bytes as an RTF note, tip or introduction. Whatever the bytes,
// reading must return without aborting, leaking or touching memory it does not own, and what
// was read must survive being written and read again with the same text.
#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/rtf.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Documents measure text with fonts, which need a GUI application; no display is needed.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    if (!kodex::readRtf(bytes, document)) return 0;
    QTextDocument again;
    if (!kodex::readRtf(kodex::writeRtf(document), again)) __builtin_trap();
    if (again.toPlainText() != document.toPlainText()) {
        std::fprintf(stderr, "read:  %s\nagain: %s\n", qPrintable(document.toPlainText()),
                     qPrintable(again.toPlainText()));
        __builtin_trap();
    }
    return 0;
}
