// libFuzzer target: arbitrary bytes as a stored JPEG picture. Whatever the bytes, decoding
// must return (an image or none) without aborting, leaking or touching memory it does not own.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

#include "viewer/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<QImage> image = kodex::viewer::decodeJpeg(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (image && image->isNull()) __builtin_trap();  // a result is always a real image
    return 0;
}
