// Pictures: JPEG decoding with libjpeg and loading from OBRAZKY of a real data database.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "datagen/builder.h"
#include "db/firebird.h"
#include "support/testenv.h"
#include "viewer/checker.h"
#include "viewer/picture.h"
#include "viewertest.h"

namespace kodex::viewer {
namespace {

// Compresses pixels with libjpeg: components 3 (pixel gives RGB) or 1 (pixel gives grey in
// red). Quality 95 keeps flat colours within a few levels.
QByteArray encodeJpeg(int width, int height, int components,
                      const std::function<QRgb(int x, int y)>& pixel, bool progressive = false) {
    // jpeg_std_error installs libjpeg's default handler, which ends the process on a fatal error
    // instead of returning, so this helper is only for input it can encode.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows buffer itself and sets size when compression finishes; the
    // bytes are copied out and the buffer released with free at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults picks its settings from in_color_space, so the colour space must be set
    // first, and the quality must come after it or the defaults would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // A simple progression script makes the encoder write a progressive frame (marker 0xFFC2
    // instead of 0xFFC0), which is the case withSize also has to find.
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // One scanline buffer is reused for every row: width times components bytes, e.g. 32 * 3 = 96
    // for twoColourJpeg.
    std::vector<unsigned char> line(static_cast<size_t>(width * components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = pixel(x, y);
            if (components == 3) {
                line[3 * x] = static_cast<unsigned char>(qRed(rgb));
                line[3 * x + 1] = static_cast<unsigned char>(qGreen(rgb));
                line[3 * x + 2] = static_cast<unsigned char>(qBlue(rgb));
            } else {
                // With one component only the red channel of the callback is used as the grey
                // sample, so qRgb(128, 0, 0) is written as grey 128.
                line[x] = static_cast<unsigned char>(qRed(rgb));
            }
        }
        JSAMPROW row = line.data();
        // jpeg_write_scanlines takes an array of row pointers; here the array holds the single
        // reused row.
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the buffer is freed, because the QByteArray must outlive the
    // malloc'ed libjpeg buffer.
    QByteArray result(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return result;
}

// 32 x 16: red left half, blue right half.
QByteArray twoColourJpeg(bool progressive = false) {
    return encodeJpeg(
        32, 16, 3, [](int x, int) { return x < 16 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); },
        progressive);
}

void expectNear(QRgb actual, QRgb expected) {
    // A tolerance of 12 levels per channel absorbs the loss of lossy compression at quality 95.
    EXPECT_NEAR(qRed(actual), qRed(expected), 12);
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 12);
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 12);
}

TEST(Picture, DecodesColourAndGreyJpeg) {
    const std::optional<QImage> colour = decodeJpeg(twoColourJpeg());
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(colour->size(), QSize(32, 16));
    // The red/blue edge at x = 16 falls on an 8 x 8 block boundary, so x = 4 and x = 28 sit in
    // blocks of one flat colour and decode close to it.
    expectNear(colour->pixel(4, 8), qRgb(255, 0, 0));
    expectNear(colour->pixel(28, 8), qRgb(0, 0, 255));

    const std::optional<QImage> grey =
        decodeJpeg(encodeJpeg(8, 8, 1, [](int, int) { return qRgb(128, 0, 0); }));
    ASSERT_TRUE(grey.has_value());
    // A one-component JPEG comes back with equal red, green and blue, so grey 128 is read as (128,
    // 128, 128).
    expectNear(grey->pixel(3, 3), qRgb(128, 128, 128));
}

TEST(Picture, DecodesProgressiveJpeg) {
    const std::optional<QImage> image = decodeJpeg(twoColourJpeg(true));
    ASSERT_TRUE(image.has_value());
    // A pixel in the blue half checks that the progressive scans were combined into the full
    // picture.
    expectNear(image->pixel(28, 2), qRgb(0, 0, 255));
}

// The frame header of a JPEG with another size: SOF0 or SOF2 holds height and width at bytes
// 5-8 after its marker.
QByteArray withSize(QByteArray jpeg, int width, int height) {
    qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0) frame = jpeg.indexOf("\xFF\xC2");
    // A JPEG starts with its SOI marker at byte 0, so a frame marker that was found is at a
    // positive offset; -1 means neither marker was present. The frame is marker (2 bytes), length
    // (2), precision (1), then height and width big-endian, e.g. 65535 is written as 0xFF 0xFF.
    EXPECT_GT(frame, 0);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(Picture, RefusesBytesThatAreNoJpeg) {
    const QByteArray jpeg = twoColourJpeg();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a picture at all")},
        {"header breaks off", jpeg.left(20)},
        {"no lines", withSize(jpeg, 32, 0)},
        {"all 0xFF", QByteArray(300, '\xFF')},
        // A few hundred bytes claiming 65535 x 65535 pixels: refused before libjpeg allocates
        // (and clears) the gigabytes a progressive picture of that size would need.
        {"huge progressive", withSize(twoColourJpeg(true), 65535, 65535)},
        {"huge baseline", withSize(jpeg, 65535, 65535)},
    };
    // The case name is streamed into each failure message, so a failing case is identified.
    for (const auto& c : cases) EXPECT_FALSE(decodeJpeg(c.bytes).has_value()) << c.name;
}

TEST(Picture, LoadsByFormatFromTheDataDatabase) {
    TestEnv env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PREDPISY.FDB"));
    const QByteArray jpeg = twoColourJpeg();
    {
        datagen::DataBuilder builder(path);
        builder.addPicture(1, kJpegPictureFormat, jpeg);
        // A picture in another format: it loads as present but empty, unlike the cut JPEG of id 3,
        // which loads as nothing.
        builder.addPicture(2, 1, QByteArray("BM bitmap bytes"));
        builder.addPicture(3, kJpegPictureFormat, jpeg.left(40));
        builder.finish();
    }
    db::Database database;
    database.open(path, {QStringLiteral("SYSDBA"), QStringLiteral("masterkey")});
    db::Transaction tr(database);
    tr.start();

    const std::optional<tpicture> picture = loadPicture(tr, 1);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->bitmap.size(), QSize(32, 16));
    EXPECT_EQ(picture->jpeg, jpeg);

    const std::optional<tpicture> other = loadPicture(tr, 2);
    ASSERT_TRUE(other.has_value());  // an empty picture: it exists, but shows nothing
    EXPECT_TRUE(other->bitmap.isNull());
    EXPECT_TRUE(other->jpeg.isEmpty());

    EXPECT_FALSE(loadPicture(tr, 3).has_value());   // corrupt JPEG
    EXPECT_FALSE(loadPicture(tr, 99).has_value());  // no row

    // The checker loads pictures the same way.
    testing::trecordinglog log;
    // The checker is given a probe that loads through the same transaction; only pictures that
    // cannot be loaded (the cut JPEG 3 and the missing 99) produce a log block of header, error
    // and "---", while ids 1 and 2 pass silently.
    tprovisionchecker checker(log, databasePictureProbe(tr));
    for (const int id : {1, 2, 3, 99}) {
        datagen::FormatStream f;
        // Each checked text carries one image reference at offset 0 naming the picture id.
        f.at(0).image(static_cast<quint32>(id), 0);
        checker.check(QStringLiteral("IDU  : %1").arg(id), id, "x\r\n", f.bytes());
    }
    EXPECT_EQ(log.lines,
              QStringList({"IDU  : 3", "Chyba: Nemohu načíst obrázek obrázek ID=3", "---",
                           "IDU  : 99", "Chyba: Nemohu načíst obrázek obrázek ID=99", "---"}));
    tr.commit();
}

}  // namespace
}  // namespace kodex::viewer
