// The test-mode check of a provision's stored text and format stream, and of pictures used by
// more than one provision.
//
// Every violation is written as three lines: the caller's description of the provision,
// "Chyba: " and the message, and a line of 80 "-". The checker writes through a small log
// interface so that the self-check writes to the protocol and tests read the lines back.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

namespace kodex {
class tprotocol;
namespace db {
class Transaction;
}
}  // namespace kodex

namespace kodex::viewer {

// Where the checker writes.
class tchecklog {
  public:
    virtual ~tchecklog() = default;
    // One line of text (which may itself hold CR LF).
    virtual void line(const QString& text) = 0;
    // A line of 80 "-".
    virtual void separator() = 0;
};

// Writes to the test-mode protocol.
class tprotocolchecklog : public tchecklog {
  public:
    explicit tprotocolchecklog(tprotocol& protocol) : protocol_(protocol) {}
    void line(const QString& text) override;
    void separator() override;

  private:
    tprotocol& protocol_;
};

// A picture used by a provision.
struct timageuse {
    qint32 provision = 0;
    qint32 image = 0;
};

// Loads a picture for the check: true when a bitmap results (an empty picture of another
// format counts as a bitmap), false when none does. May raise.
using tpictureprobe = std::function<bool(qint32 imageId)>;

// A probe that loads pictures from the data database in tr (loadPicture), which must stay
// active while the checker uses it.
tpictureprobe databasePictureProbe(db::Transaction& tr);

class tprovisionchecker {
  public:
    // log and whatever probe refers to must outlive the checker.
    tprovisionchecker(tchecklog& log, tpictureprobe probe);

    // Checks one provision and writes one entry per violation, in the order the rules are
    // checked; an exception while checking (a picture that cannot be read from the database)
    // is written the same way and ends this provision's check. Records every picture use.
    void check(const QString& description, qint32 provisionId, QByteArrayView text,
               QByteArrayView format);

    // The pictures used so far, in the order met.
    const std::vector<timageuse>& imageUses() const { return imageUses_; }

    // Sorts the uses by picture (keeping the order met within one picture) and, for every
    // picture used more than once, writes "Obrázek ID=" n " je použit vícekrát", one line
    // "Ustanovení IDU=" k per use, and a separator.
    void reportSharedImages();

  private:
    void violation(const QString& description, const QString& message);

    tchecklog& log_;
    tpictureprobe probe_;
    std::vector<timageuse> imageUses_;
};

}  // namespace kodex::viewer
