// The printable listing of a provision's format stream, for the editorial staff's provision
// information window and for tests.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace kodex::viewer {

// Returns the listing of format over the stored text, every line ending in CR LF: per entry an
// empty line and a heading with the position and the entry's text segment, then one line per
// command (all commands when verbose, else only the table commands), and finally an empty line
// and "*** OK ***", or "*** Error ***" when the stream is damaged (cut off inside an entry or
// ending in bytes too few for an entry). textFont is the name printed for font 0, the user's
// text font.
QString dumpFormat(QByteArrayView text, QByteArrayView format, bool verbose,
                   const QString& textFont);

}  // namespace kodex::viewer
