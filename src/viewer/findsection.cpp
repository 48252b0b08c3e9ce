// Finding a provision by its name.
#include "viewer/findsection.h"

#include "core/helpers.h"
#include "platform/cp1250.h"

namespace kodex::viewer {

// Only the blanks are normalised; the letters keep the case they were typed in, unlike sectionKey.
QString sectionInputText(const QString& input) { return normaliseBlanks(input); }

QString sectionKey(const QString& name) { return upperCp1250(normaliseBlanks(name)); }

bool sectionMatches(const tprovision& provision, const QString& key) {
    // The depth and kind tests run first, so the key of a provision's name is built only for
    // candidates that pass them.
    return provision.depth <= kSectionMaxDepth && provision.kind != QLatin1Char('O') &&
           sectionKey(provision.name) == key;
}

qint32 findSectionProvision(const txzonerec& zone, const QString& key) {
    for (size_t i = 0; i < zone.provisions.size(); ++i)
        if (sectionMatches(zone.provisions[i], key)) return qint32(i);
    return -1;
}

qint32 findSectionTocRow(const txzonerec& zone, const QString& key) {
    // Each tocRows entry is a provision index. Negative or out-of-range entries are skipped rather
    // than indexed.
    for (size_t row = 0; row < zone.tocRows.size(); ++row) {
        const qint32 provision = zone.tocRows[row];
        if (provision >= 0 && size_t(provision) < zone.provisions.size() &&
            sectionMatches(zone.provisions[size_t(provision)], key))
            return qint32(row);
    }
    return -1;
}

QString sectionNotFoundText(const QString& input) {
    // The doubled blanks around the quoted name and the trailing blank are part of the message.
    return QStringLiteral("Ustanovení  \"%1\"  nenalezeno  ").arg(sectionInputText(input));
}

}  // namespace kodex::viewer
