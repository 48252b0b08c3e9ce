// Pictures of the data database (`OBRAZKY`): loading one by its identifier and decoding its
// JPEG bytes.
//
// JPEG is decoded with libjpeg-turbo's own API and never through Qt's image plugins, so the
// result does not depend on which plugins a system happens to have. The stored bytes come from
// outside: a corrupt or hostile JPEG must end in "no picture", never in an abort, so libjpeg's
// fatal errors are turned into a return instead of its default exit().
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <optional>

namespace kodex::db {
class Transaction;
}

namespace kodex::viewer {

// The stored format number of a JPEG picture.
constexpr int kJpegPictureFormat = 3;

// A loaded picture. bitmap is null (QImage::isNull) for an empty picture, that is a picture of
// a format other than JPEG; jpeg holds the stored bytes of a JPEG picture and is empty
// otherwise (the picture window saves them as they are).
struct tpicture {
    QImage bitmap;
    QByteArray jpeg;
};

// Decodes JPEG bytes into an image (RGB32 for colour and greyscale alike, CMYK converted).
// Returns nullopt when the bytes are not a decodable JPEG, or when it claims more than 40
// million pixels (refused before any memory is taken for it); never aborts. Data that ends
// early is not a failure: libjpeg fills the missing part, as it does for any reader.
std::optional<QImage> decodeJpeg(QByteArrayView bytes);

// Loads picture id with "select FORMAT, OBRAZEK from OBRAZKY where ID=:ID" in tr (which must be
// active). Returns nullopt when no row exists or a JPEG cannot be decoded; a picture of another
// format gives an empty picture (null bitmap, no jpeg). Raises db::Error when the query fails.
std::optional<tpicture> loadPicture(db::Transaction& tr, qint32 id);

}  // namespace kodex::viewer
