// Word keys and word groups; the scanning itself is inline in the header because the index
// builder runs it over every character of the collection.
#include "search/wordtokens.h"

#include "platform/cp1250.h"

namespace kodex::search {

QString wordKey(QStringView word) {
    QString key(word.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (const QChar c : word) *out++ = upperCp1250(c);
    return key;
}

QStringList groupWords(QStringView group) {
    QStringList words;
    WordScanner scanner(group);
    while (words.size() < kMaxGroupWords && scanner.next()) words << wordKey(scanner.word());
    return words;
}

int wordCount(QStringView text) {
    int count = 0;
    WordScanner scanner(text);
    while (scanner.next()) ++count;
    return count;
}

}  // namespace kodex::search
