// Loading pictures from OBRAZKY and decoding JPEG with libjpeg.
//
// libjpeg reports fatal errors by calling error_exit, which by default ends the process. Here
// it jumps back to the decoding function with longjmp. The functions that call setjmp hold
// only plain C data, so the jump skips no C++ destructor; the image is allocated between the
// two protected phases.
#include "viewer/picture.h"

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "db/firebird.h"

namespace kodex::viewer {

namespace {

// Larger pictures are refused before anything is allocated for them: no picture of an act
// comes near, and a forged header of a few hundred bytes must not make the reader allocate
// (and, for a progressive JPEG, clear) gigabytes.
constexpr quint64 kMaxPixels = 40ull * 1000 * 1000;
// What libjpeg may allocate for its own buffers (a progressive picture of kMaxPixels needs
// about 240 MB of coefficients); beyond it decoding fails instead of swapping.
constexpr long kMaxDecoderMemory = 384L * 1024 * 1024;

struct tjpegerror {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<tjpegerror*>(info->err)->jump, 1);
}

// Warnings (such as data that ends early, which libjpeg fills in) are not shown anywhere.
void outputMessage(j_common_ptr) {}

struct tdecoder {
    jpeg_decompress_struct info;
    tjpegerror error;
    bool cmyk = false;
    bool invertedCmyk = false;
};

// Phase 1: reads the header and starts decompression. Returns false on any fatal error.
bool startDecoding(tdecoder* decoder, const unsigned char* bytes, unsigned long size) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.jump)) return false;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(info, bytes, size);
    jpeg_read_header(info, TRUE);
    if (static_cast<quint64>(info->image_width) * info->image_height > kMaxPixels) return false;
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        info->out_color_space = JCS_CMYK;
        decoder->cmyk = true;
        decoder->invertedCmyk = info->saw_Adobe_marker;
    } else {
        // Greyscale, YCbCr and RGB all come out as 0xFFRRGGBB words.
        info->out_color_space = JCS_EXT_BGRX;
    }
    jpeg_start_decompress(info);
    return true;
}

// Phase 2: writes every scanline into the image's memory. Returns false on any fatal error.
bool readLines(tdecoder* decoder, unsigned char* bits, qsizetype bytesPerLine) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.jump)) return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = bits + static_cast<qsizetype>(info->output_scanline) * bytesPerLine;
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(info);
    return true;
}

// Converts CMYK rows decoded in place (4 bytes a pixel) to 0xFFRRGGBB.
void convertCmyk(QImage& image, bool inverted) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar* pixel = line + 4 * x;
            int c = pixel[0], m = pixel[1], yellow = pixel[2], k = pixel[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yellow = 255 - yellow;
                k = 255 - k;
            }
            reinterpret_cast<QRgb*>(line)[x] = qRgb(c * k / 255, m * k / 255, yellow * k / 255);
        }
    }
}

}  // namespace

std::optional<QImage> decodeJpeg(QByteArrayView bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    tdecoder decoder{};
    decoder.info.err = jpeg_std_error(&decoder.error.manager);
    decoder.error.manager.error_exit = errorExit;
    decoder.error.manager.output_message = outputMessage;

    std::optional<QImage> result;
    if (startDecoding(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()))) {
        const quint64 width = decoder.info.output_width;
        const quint64 height = decoder.info.output_height;
        if (width > 0 && height > 0 && width * height <= kMaxPixels &&
            decoder.info.output_components == 4) {
            QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
            if (!image.isNull() && readLines(&decoder, image.bits(), image.bytesPerLine())) {
                if (decoder.cmyk) convertCmyk(image, decoder.invertedCmyk);
                result = std::move(image);
            }
        }
    }
    // Safe also when creation failed: libjpeg frees only what it allocated.
    jpeg_destroy_decompress(&decoder.info);
    return result;
}

std::optional<tpicture> loadPicture(db::Transaction& tr, qint32 id) {
    db::Statement query(tr);
    query.prepare(QStringLiteral("select FORMAT, OBRAZEK from OBRAZKY where ID=:ID"));
    query.setInt(QStringLiteral("ID"), id);
    query.execute();
    if (!query.next()) return std::nullopt;
    const int format = static_cast<int>(query.getInt(0));
    const QByteArray data = query.getBlob(1);
    query.close();
    tpicture picture;
    if (format != kJpegPictureFormat) return picture;
    std::optional<QImage> image = decodeJpeg(data);
    if (!image) return std::nullopt;
    picture.bitmap = std::move(*image);
    picture.jpeg = data;
    return picture;
}

}  // namespace kodex::viewer
