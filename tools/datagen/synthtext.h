// Czech-looking legal text for synthetic collections.
//
// Sentences are put together from a vocabulary of real Czech words in the cases the sentence
// needs (nouns with their case forms, adjectives agreeing with them, verbs in the infinitive
// and the third person), so that the dictionary of word forms finds most words of a synthetic
// collection and the search can be measured on grammatical forms. A pool of made-up place names
// adds the long tail of words that no dictionary knows, as real acts have in names and places.
// Everything is drawn from one random engine, so a seed fixes the text.
#pragma once

#include <QString>
#include <QStringList>
#include <random>
#include <vector>

namespace kodex::datagen {

// mt19937's output is fixed by the C++ standard, the standard distributions are not; drawing
// through the engine alone keeps a seed's collection the same with every compiler.
class SyntheticRandom {
  public:
    explicit SyntheticRandom(quint32 seed) : engine_(seed) {}
    int between(int low, int high) {
        return low + static_cast<int>(engine_() % static_cast<quint32>(high - low + 1));
    }
    bool percent(int chance) { return between(0, 99) < chance; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[between(0, static_cast<int>(N) - 1)];
    }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

  private:
    std::mt19937 engine_;
};

// A sentence that cites another act: the words that cite it carry the link.
struct CitingSentence {
    QString text;
    QString linkPhrase;  // part of text; empty when nothing is cited
};

class LegalText {
  public:
    // Makes placeNames made-up place names from rnd; the text drawn later uses rnd too.
    LegalText(SyntheticRandom& rnd, int placeNames);

    // One sentence of a provision, ending with a full stop.
    QString sentence();
    // A sentence that cites the act with the given citation ("12/2004 Sb.") when one is given.
    CitingSentence citingSentence(const QString& citation);
    // A definition: "Pro účely tohoto zákona se rozumí ... (dále jen „...“)."
    QString definition();
    // The opening of a list of letters, ending with a colon, and one letter's text (without
    // its label), ending with a comma, or with a full stop for the last one.
    QString listIntro();
    QString listItem(bool last);
    // A section's title: a noun phrase with a capital letter, without a full stop.
    QString title();
    // An editorial comment on a provision.
    QString editorialComment(const QString& label);

  private:
    struct Phrase;
    Phrase nounPhrase(bool person);
    QString adverbial();
    QString place();

    SyntheticRandom& rnd_;
    std::vector<QString> places_;
};

}  // namespace kodex::datagen
