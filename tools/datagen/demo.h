// The demo collection: a small hand-written set of well-known Czech acts with a few versions
// each, enough to show every kind of change event, a repeal, an amendment in two parts, a
// symbolic effective date, links, an implementing act, an attached file and both kinds of
// acts without text. It stands in for a collection built from corpus files.
#pragma once

#include <QString>

namespace kodex::datagen {

// Writes the demo collection as a new data database at path (no file may exist there).
// Raises db::Error when the database cannot be written.
void generateDemo(const QString& path);

}  // namespace kodex::datagen
