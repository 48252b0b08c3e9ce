// Splitting text into words the way the word index stores them and the search looks them up.
//
// The publisher's index builder and the reader's search must agree on every word boundary and
// on the upper-cased form, or a word a user types could never be found; both use this code.
// A separator is a character below 0x23 (controls, space, "!", the double quote) or one of
// ( ) , . : ; ? [ ] { }; everything else is part of a word: digits, hyphens, slashes,
// apostrophes, the section sign, typographic quotes and dashes, every letter with diacritics.
// So "Čl." gives ČL, "§5" and "1/2005" are one word each, and a word in typographic quotes
// keeps them.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kodex::search {

// The most words of one word group the search looks up; the rest of the group is ignored.
constexpr int kMaxGroupWords = 255;

// True for the characters that end a word.
constexpr bool isWordSeparator(char16_t c) noexcept {
    if (c <= 0x22) return true;
    switch (c) {
        case u'(':
        case u')':
        case u',':
        case u'.':
        case u':':
        case u';':
        case u'?':
        case u'[':
        case u']':
        case u'{':
        case u'}':
            return true;
        default:
            return false;
    }
}

// Walks the words of a text from its start. The text must outlive the scanner.
//
//     WordScanner words(text);
//     while (words.next()) use(words.start(), words.length());
class WordScanner {
  public:
    explicit WordScanner(QStringView text) : text_(text) {}

    // Moves to the next word; false when no word is left.
    bool next() {
        qsizetype i = start_ + length_;
        const qsizetype size = text_.size();
        while (i < size && isWordSeparator(text_[i].unicode())) ++i;
        if (i == size) {
            start_ = size;
            length_ = 0;
            return false;
        }
        qsizetype end = i + 1;
        while (end < size && !isWordSeparator(text_[end].unicode())) ++end;
        start_ = i;
        length_ = end - i;
        return true;
    }

    // The current word: its first character's index in the text, its length and its text.
    // Valid after next() returned true.
    qsizetype start() const { return start_; }
    qsizetype length() const { return length_; }
    QStringView word() const { return text_.mid(start_, length_); }

  private:
    QStringView text_;
    qsizetype start_ = 0;
    qsizetype length_ = 0;
};

// The form in which a word is stored and looked up: upper-cased with the capital/small pairs of
// code page 1250 (č becomes Č, diacritics stay); other characters are kept as they are.
QString wordKey(QStringView word);

// The words of one word group, as the search looks them up: word keys in text order, at most
// kMaxGroupWords of them. A group of separators only gives no word.
QStringList groupWords(QStringView group);

// The number of words in text, without the kMaxGroupWords cap.
int wordCount(QStringView text);

}  // namespace kodex::search
