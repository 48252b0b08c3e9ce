// The test-mode check of provisions and the report of shared pictures.
#include "viewer/checker.h"

#include <algorithm>
#include <exception>

#include "core/protocol.h"
#include "db/firebird.h"
#include "viewer/formatstream.h"
#include "viewer/picture.h"
#include "viewer/storedtext.h"

namespace kodex::viewer {

namespace {

// TD commands a table row may hold before the checker complains.
constexpr int kMaxCellsPerRow = 125;
// Upper bounds for the TD width, the TDSPAN value and the THINDENT value; only a larger value is
// reported.
constexpr int kMaxCellWidth = 20000;
constexpr int kMaxSpan = 32767;
constexpr int kMaxTableIndent = 10000;
// The image-use list grows by this many pairs.
constexpr qsizetype kImageUseStep = 64;

}  // namespace

// Every log line and separator goes straight to the protocol.
void tprotocolchecklog::line(const QString& text) { protocol_.line(text); }

void tprotocolchecklog::separator() { protocol_.separator(); }

// The probe keeps a reference to tr, so the transaction must outlive every call. A picture counts
// as present when loadPicture gives a value.
tpictureprobe databasePictureProbe(db::Transaction& tr) {
    return [&tr](qint32 id) { return loadPicture(tr, id).has_value(); };
}

tprovisionchecker::tprovisionchecker(tchecklog& log, tpictureprobe probe)
    : log_(log), probe_(std::move(probe)) {}

// Every violation is its own block of three entries: the description, the message after "Chyba: ",
// then a separator. A provision with several faults repeats its description in each block.
void tprovisionchecker::violation(const QString& description, const QString& message) {
    log_.line(description);
    log_.line(QStringLiteral("Chyba: ") + message);
    log_.separator();
}

// The check runs three passes: the raw bytes of the text, the closing CR LF, and the format stream
// against the decoded text. Faults are logged and checking continues. Exceptions become one more
// violation of this provision instead of reaching the caller.
void tprovisionchecker::check(const QString& description, qint32 provisionId, QByteArrayView text,
                              QByteArrayView format) {
    try {
        // The bytes of the text and its escapes (positions are 1-based as the staff count).
        const qsizetype size = text.size();
        // i counts from 1, so text[i - 1] is the current byte and text[i] the next one.
        for (qsizetype i = 1; i <= size; ++i) {
            const unsigned char byte = static_cast<unsigned char>(text[i - 1]);
            // Control bytes below 32 other than LF and CR are reported, and they skip the escape
            // test.
            if (byte != 10 && byte != 13 && byte < 32) {
                violation(description, QStringLiteral("Nepovolený znak #") + QString::number(byte));
                continue;
            }
            if (byte != '&') continue;
            // "&&" is a literal ampersand, so the second byte is skipped. Otherwise "&" must be
            // followed by four hex digits; i < size - 3 ensures that text[i + 3] exists. Example:
            // in "&00E9" (size 5), i = 1 passes, and i jumps past the digits.
            if (i < size && text[i] == '&') {
                ++i;
            } else if (i < size - 3 && isHexDigit(text[i]) && isHexDigit(text[i + 1]) &&
                       isHexDigit(text[i + 2]) && isHexDigit(text[i + 3])) {
                i += 4;
            } else {
                violation(description, QStringLiteral("Špatně formátovaný Unicode znak"));
            }
        }

        // The closing paragraph break.
        if (size < 2 || text[size - 2] != '\r' || text[size - 1] != '\n') {
            violation(description, QStringLiteral("Chybí CR+LF na konci ustanovení"));
        }

        // Positions are checked against the decoded text.
        const QString decoded = decodeStoredText(text);
        const qsizetype length = decoded.size();

        // The format stream.
        tformatreader reader(format, tformatrules::lenient);
        // A previous of -1 means no entry has been read yet.
        int previous = -1;
        int cellsInRow = 0;
        bool rowReported = false;
        while (reader.nextEntry()) {
            const int p = reader.position();
            // A position past the text is reported, but its commands are still checked.
            if (p > length) {
                violation(description, QStringLiteral("Index mimo text: ") + QString::number(p));
            }
            // Positions must rise strictly. previous takes every position, even a wrong one, so
            // each entry is compared with the one just before it.
            if (previous >= 0 && p < previous) {
                violation(description, QStringLiteral("Špatný index: ") + QString::number(p) +
                                           QStringLiteral("   předchozí index: ") +
                                           QString::number(previous));
            } else if (previous >= 0 && p == previous) {
                violation(description, QStringLiteral("Opakující se index: ") + QString::number(p));
            }
            previous = p;

            bool paragraphCommand = false;
            tformatcommand command;
            while (reader.nextCommand(command)) {
                // Codes from 0x80 upward count as paragraph commands for the test after the loop.
                if (command.code >= 0x80) paragraphCommand = true;
                switch (command.code) {
                    case fmt::kCell:
                        // rowReported limits the too-many-cells report to one per row; a row or
                        // table end resets both counters.
                        if (++cellsInRow > kMaxCellsPerRow && !rowReported) {
                            rowReported = true;
                            violation(description,
                                      QStringLiteral("Příliš mnoho buněk v řádce tabulky"));
                        }
                        if (command.u16(0) > kMaxCellWidth) {
                            violation(description, QStringLiteral("Příliš široká buňka TD: ") +
                                                       QString::number(command.u16(0)));
                        }
                        break;
                    case fmt::kRow:
                    case fmt::kTableEnd:
                        cellsInRow = 0;
                        rowReported = false;
                        break;
                    case fmt::kCellSpan:
                        if (command.u16(0) > kMaxSpan) {
                            violation(description, QStringLiteral("Příliš velký TDSPAN: ") +
                                                       QString::number(command.u16(0)));
                        }
                        break;
                    case fmt::kTableIndent:
                        if (command.u16(0) > kMaxTableIndent) {
                            violation(description,
                                      QStringLiteral("Příliš velké odsazení tabulky THINDENT: ") +
                                          QString::number(command.u16(0)));
                        }
                        break;
                    case fmt::kIndentB:
                        // The byte at offset 2 is checked as a second position; unlike the entry's
                        // position, it must be below length.
                        if (command.u8(2) >= length) {
                            violation(description, QStringLiteral("Index2 mimo text: ") +
                                                       QString::number(command.u8(2)));
                        }
                        break;
                    case fmt::kImage: {
                        const qint32 image = static_cast<qint32>(command.u32(0));
                        // Capacity grows by 64 pairs at a time. Every use is recorded, including
                        // one whose picture does not load.
                        if (imageUses_.size() == imageUses_.capacity()) {
                            imageUses_.reserve(imageUses_.capacity() + kImageUseStep);
                        }
                        imageUses_.push_back({provisionId, image});
                        if (!probe_(image)) {
                            violation(description,
                                      QStringLiteral("Nemohu načíst obrázek obrázek ID=") +
                                          QString::number(image));
                        }
                        break;
                    }
                    default:
                        // Known commands without a rule of their own pass; only unknown codes are
                        // reported.
                        if (!isKnownCommand(command.code)) {
                            violation(description, QStringLiteral("Neznámý příkaz ") +
                                                       QString::number(command.code));
                        }
                        break;
                }
            }
            // A paragraph command must sit at the start of the text or right after CR LF;
            // positions past the text were already reported above. Example: in "ab\r\ncd", a
            // paragraph command at 4 passes and one at 3 is reported.
            if (paragraphCommand && p > 0 && p <= length &&
                !(p >= 2 && decoded[p - 2] == QChar(u'\r') && decoded[p - 1] == QChar(u'\n'))) {
                violation(description,
                          QStringLiteral("Index=") + QString::number(p) +
                              QStringLiteral(" - Formátovací příkaz pro odstavec není na začátku "
                                             "odstavce"));
            }
        }
    } catch (const db::Error& error) {
        // Errors while decoding or reading the stream are logged against the provision being
        // checked.
        violation(description, error.message());
    } catch (const std::exception& error) {
        violation(description, QString::fromUtf8(error.what()));
    }
}

// The stable sort groups uses by picture and keeps their check order inside each group. Any
// picture with more than one use is listed with every provision that uses it. A provision that
// uses one picture twice appears twice.
void tprovisionchecker::reportSharedImages() {
    std::stable_sort(imageUses_.begin(), imageUses_.end(),
                     [](const timageuse& a, const timageuse& b) { return a.image < b.image; });
    for (auto first = imageUses_.begin(); first != imageUses_.end();) {
        // last is the first use of a different picture, so [first, last) holds one picture's uses.
        const auto last = std::find_if(first, imageUses_.end(), [first](const timageuse& use) {
            return use.image != first->image;
        });
        if (last - first > 1) {
            log_.line(QStringLiteral("Obrázek ID=") + QString::number(first->image) +
                      QStringLiteral(" je použit vícekrát"));
            for (auto use = first; use != last; ++use) {
                log_.line(QStringLiteral("Ustanovení IDU=") + QString::number(use->provision));
            }
            log_.separator();
        }
        first = last;
    }
}

}  // namespace kodex::viewer
