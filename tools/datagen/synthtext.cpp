// The vocabulary and the sentence patterns of synthetic legal text.
#include "datagen/synthtext.h"

#include <array>

namespace kodex::datagen {

namespace {

// Wraps a zero-terminated UTF-16 literal from the tables below in a QString; the length is found
// by scanning to the terminator.
QString str(const char16_t* text) { return QString::fromUtf16(text); }

// Grammatical gender: animate and inanimate masculine, feminine, neuter.
enum Gender { Animate, Inanimate, Feminine, Neuter };

// Cases in the order the forms are listed.
enum Case { Nom, Gen, Dat, Acc, Ins, Loc };

// A noun: its singular in six cases, then the nominative and genitive plural, separated by "|".
struct Noun {
    // Chooses the row of kHardEndings or kSoftEndings for an adjective in front of the noun and,
    // through modal(), the column of kModals; it is also the gender a whole phrase reports.
    Gender gender;
    // Eight forms split on "|": indexes 0 to 5 follow the Case enum, 6 is the nominative plural
    // that title() reads and 7 the genitive plural.
    const char16_t* forms;
};

// clang-format off
// Persons and bodies that act.
const Noun kPersons[] = {
    {Animate, u"poplatník|poplatníka|poplatníkovi|poplatníka|poplatníkem|poplatníkovi|poplatníci|poplatníků"},
    {Animate, u"plátce|plátce|plátci|plátce|plátcem|plátci|plátci|plátců"},
    {Animate, u"správce|správce|správci|správce|správcem|správci|správci|správců"},
    {Animate, u"zaměstnavatel|zaměstnavatele|zaměstnavateli|zaměstnavatele|zaměstnavatelem|zaměstnavateli|zaměstnavatelé|zaměstnavatelů"},
    {Animate, u"zaměstnanec|zaměstnance|zaměstnanci|zaměstnance|zaměstnancem|zaměstnanci|zaměstnanci|zaměstnanců"},
    {Animate, u"provozovatel|provozovatele|provozovateli|provozovatele|provozovatelem|provozovateli|provozovatelé|provozovatelů"},
    {Animate, u"žadatel|žadatele|žadateli|žadatele|žadatelem|žadateli|žadatelé|žadatelů"},
    {Animate, u"vlastník|vlastníka|vlastníkovi|vlastníka|vlastníkem|vlastníkovi|vlastníci|vlastníků"},
    {Animate, u"nájemce|nájemce|nájemci|nájemce|nájemcem|nájemci|nájemci|nájemců"},
    {Animate, u"dodavatel|dodavatele|dodavateli|dodavatele|dodavatelem|dodavateli|dodavatelé|dodavatelů"},
    {Animate, u"držitel|držitele|držiteli|držitele|držitelem|držiteli|držitelé|držitelů"},
    {Animate, u"zástupce|zástupce|zástupci|zástupce|zástupcem|zástupci|zástupci|zástupců"},
    {Animate, u"účastník|účastníka|účastníkovi|účastníka|účastníkem|účastníkovi|účastníci|účastníků"},
    {Animate, u"inspektor|inspektora|inspektorovi|inspektora|inspektorem|inspektorovi|inspektoři|inspektorů"},
    {Animate, u"starosta|starosty|starostovi|starostu|starostou|starostovi|starostové|starostů"},
    {Animate, u"ministr|ministra|ministrovi|ministra|ministrem|ministrovi|ministři|ministrů"},
    {Animate, u"soudce|soudce|soudci|soudce|soudcem|soudci|soudci|soudců"},
    {Animate, u"notář|notáře|notáři|notáře|notářem|notáři|notáři|notářů"},
    {Animate, u"občan|občana|občanovi|občana|občanem|občanovi|občané|občanů"},
    {Animate, u"podnikatel|podnikatele|podnikateli|podnikatele|podnikatelem|podnikateli|podnikatelé|podnikatelů"},
    {Animate, u"pojištěnec|pojištěnce|pojištěnci|pojištěnce|pojištěncem|pojištěnci|pojištěnci|pojištěnců"},
    {Animate, u"věřitel|věřitele|věřiteli|věřitele|věřitelem|věřiteli|věřitelé|věřitelů"},
    {Animate, u"dlužník|dlužníka|dlužníkovi|dlužníka|dlužníkem|dlužníkovi|dlužníci|dlužníků"},
    {Inanimate, u"úřad|úřadu|úřadu|úřad|úřadem|úřadu|úřady|úřadů"},
    {Inanimate, u"soud|soudu|soudu|soud|soudem|soudu|soudy|soudů"},
    {Inanimate, u"orgán|orgánu|orgánu|orgán|orgánem|orgánu|orgány|orgánů"},
    {Feminine, u"osoba|osoby|osobě|osobu|osobou|osobě|osoby|osob"},
    {Feminine, u"obec|obce|obci|obec|obcí|obci|obce|obcí"},
    {Feminine, u"vláda|vlády|vládě|vládu|vládou|vládě|vlády|vlád"},
    {Feminine, u"pojišťovna|pojišťovny|pojišťovně|pojišťovnu|pojišťovnou|pojišťovně|pojišťovny|pojišťoven"},
    {Neuter, u"ministerstvo|ministerstva|ministerstvu|ministerstvo|ministerstvem|ministerstvu|ministerstva|ministerstev"},
    {Neuter, u"sdružení|sdružení|sdružení|sdružení|sdružením|sdružení|sdružení|sdružení"},
};

// Things that are acted upon.
const Noun kThings[] = {
    {Inanimate, u"zákon|zákona|zákonu|zákon|zákonem|zákoně|zákony|zákonů"},
    {Inanimate, u"předpis|předpisu|předpisu|předpis|předpisem|předpisu|předpisy|předpisů"},
    {Inanimate, u"poplatek|poplatku|poplatku|poplatek|poplatkem|poplatku|poplatky|poplatků"},
    {Inanimate, u"příjem|příjmu|příjmu|příjem|příjmem|příjmu|příjmy|příjmů"},
    {Inanimate, u"doklad|dokladu|dokladu|doklad|dokladem|dokladu|doklady|dokladů"},
    {Inanimate, u"návrh|návrhu|návrhu|návrh|návrhem|návrhu|návrhy|návrhů"},
    {Inanimate, u"rozpočet|rozpočtu|rozpočtu|rozpočet|rozpočtem|rozpočtu|rozpočty|rozpočtů"},
    {Inanimate, u"majetek|majetku|majetku|majetek|majetkem|majetku|majetky|majetků"},
    {Inanimate, u"záznam|záznamu|záznamu|záznam|záznamem|záznamu|záznamy|záznamů"},
    {Inanimate, u"registr|registru|registru|registr|registrem|registru|registry|registrů"},
    {Inanimate, u"účet|účtu|účtu|účet|účtem|účtu|účty|účtů"},
    {Inanimate, u"dohled|dohledu|dohledu|dohled|dohledem|dohledu|dohledy|dohledů"},
    {Inanimate, u"pozemek|pozemku|pozemku|pozemek|pozemkem|pozemku|pozemky|pozemků"},
    {Inanimate, u"spis|spisu|spisu|spis|spisem|spisu|spisy|spisů"},
    {Inanimate, u"případ|případu|případu|případ|případem|případě|případy|případů"},
    {Inanimate, u"nárok|nároku|nároku|nárok|nárokem|nároku|nároky|nároků"},
    {Inanimate, u"příspěvek|příspěvku|příspěvku|příspěvek|příspěvkem|příspěvku|příspěvky|příspěvků"},
    {Feminine, u"daň|daně|dani|daň|daní|dani|daně|daní"},
    {Feminine, u"lhůta|lhůty|lhůtě|lhůtu|lhůtou|lhůtě|lhůty|lhůt"},
    {Feminine, u"žádost|žádosti|žádosti|žádost|žádostí|žádosti|žádosti|žádostí"},
    {Feminine, u"povinnost|povinnosti|povinnosti|povinnost|povinností|povinnosti|povinnosti|povinností"},
    {Feminine, u"smlouva|smlouvy|smlouvě|smlouvu|smlouvou|smlouvě|smlouvy|smluv"},
    {Feminine, u"pokuta|pokuty|pokutě|pokutu|pokutou|pokutě|pokuty|pokut"},
    {Feminine, u"činnost|činnosti|činnosti|činnost|činností|činnosti|činnosti|činností"},
    {Feminine, u"evidence|evidence|evidenci|evidenci|evidencí|evidenci|evidence|evidencí"},
    {Feminine, u"listina|listiny|listině|listinu|listinou|listině|listiny|listin"},
    {Feminine, u"částka|částky|částce|částku|částkou|částce|částky|částek"},
    {Feminine, u"služba|služby|službě|službu|službou|službě|služby|služeb"},
    {Feminine, u"stavba|stavby|stavbě|stavbu|stavbou|stavbě|stavby|staveb"},
    {Feminine, u"škoda|škody|škodě|škodu|škodou|škodě|škody|škod"},
    {Feminine, u"náhrada|náhrady|náhradě|náhradu|náhradou|náhradě|náhrady|náhrad"},
    {Feminine, u"kontrola|kontroly|kontrole|kontrolu|kontrolou|kontrole|kontroly|kontrol"},
    {Feminine, u"zpráva|zprávy|zprávě|zprávu|zprávou|zprávě|zprávy|zpráv"},
    {Feminine, u"informace|informace|informaci|informaci|informací|informaci|informace|informací"},
    {Feminine, u"podpora|podpory|podpoře|podporu|podporou|podpoře|podpory|podpor"},
    {Feminine, u"ochrana|ochrany|ochraně|ochranu|ochranou|ochraně|ochrany|ochran"},
    {Feminine, u"dávka|dávky|dávce|dávku|dávkou|dávce|dávky|dávek"},
    {Neuter, u"rozhodnutí|rozhodnutí|rozhodnutí|rozhodnutí|rozhodnutím|rozhodnutí|rozhodnutí|rozhodnutí"},
    {Neuter, u"řízení|řízení|řízení|řízení|řízením|řízení|řízení|řízení"},
    {Neuter, u"oprávnění|oprávnění|oprávnění|oprávnění|oprávněním|oprávnění|oprávnění|oprávnění"},
    {Neuter, u"povolení|povolení|povolení|povolení|povolením|povolení|povolení|povolení"},
    {Neuter, u"oznámení|oznámení|oznámení|oznámení|oznámením|oznámení|oznámení|oznámení"},
    {Neuter, u"zařízení|zařízení|zařízení|zařízení|zařízením|zařízení|zařízení|zařízení"},
    {Neuter, u"vyjádření|vyjádření|vyjádření|vyjádření|vyjádřením|vyjádření|vyjádření|vyjádření"},
    {Neuter, u"opatření|opatření|opatření|opatření|opatřením|opatření|opatření|opatření"},
    {Neuter, u"právo|práva|právu|právo|právem|právu|práva|práv"},
    {Neuter, u"území|území|území|území|územím|území|území|území"},
    {Neuter, u"období|období|období|období|obdobím|období|období|období"},
    {Neuter, u"vozidlo|vozidla|vozidlu|vozidlo|vozidlem|vozidle|vozidla|vozidel"},
    {Neuter, u"místo|místa|místu|místo|místem|místě|místa|míst"},
    {Neuter, u"osvědčení|osvědčení|osvědčení|osvědčení|osvědčením|osvědčení|osvědčení|osvědčení"},
};

// clang-format on

// Adjectives: hard ones end in "ý", soft ones in "í".
const char16_t* const kAdjectives[] = {
    u"daňový",       u"místní",      u"příslušný", u"celní",    u"finanční",   u"krajský",
    u"obecní",       u"státní",      u"veřejný",   u"správní",  u"zvláštní",   u"písemný",
    u"elektronický", u"osobní",      u"zdravotní", u"sociální", u"pracovní",   u"soudní",
    u"úřední",       u"povinný",     u"nezbytný",  u"rozhodný", u"kalendářní", u"vlastní",
    u"předchozí",    u"následující", u"účetní",    u"stavební", u"dopravní",   u"evropský",
    u"mezinárodní",  u"odborný",     u"trestní",   u"zákonný",  u"jednotný",   u"oprávněný",
};

// Adjective endings by gender and case, for hard and soft adjectives.
const char16_t* const kHardEndings[4][6] = {
    {u"ý", u"ého", u"ému", u"ého", u"ým", u"ém"},
    {u"ý", u"ého", u"ému", u"ý", u"ým", u"ém"},
    {u"á", u"é", u"é", u"ou", u"ou", u"é"},
    {u"é", u"ého", u"ému", u"é", u"ým", u"ém"},
};
// Rows follow Gender and columns follow Case; nounPhrase() appends the ending to the adjective
// minus its last letter. For "místní" every feminine case gives "místní", while the hard "daňový"
// gives "daňovou" in the feminine accusative.
const char16_t* const kSoftEndings[4][6] = {
    {u"í", u"ího", u"ímu", u"ího", u"ím", u"ím"},
    {u"í", u"ího", u"ímu", u"í", u"ím", u"ím"},
    {u"í", u"í", u"í", u"í", u"í", u"í"},
    {u"í", u"ího", u"ímu", u"í", u"ím", u"ím"},
};

// Verbs: the infinitive and the third person singular.
const char16_t* const kVerbs[][2] = {
    {u"podat", u"podává"},
    {u"vydat", u"vydává"},
    {u"oznámit", u"oznamuje"},
    {u"předložit", u"předkládá"},
    {u"uhradit", u"hradí"},
    {u"zaplatit", u"platí"},
    {u"vést", u"vede"},
    {u"zajistit", u"zajišťuje"},
    {u"zveřejnit", u"zveřejňuje"},
    {u"uložit", u"ukládá"},
    {u"přerušit", u"přerušuje"},
    {u"prodloužit", u"prodlužuje"},
    {u"zrušit", u"ruší"},
    {u"zamítnout", u"zamítá"},
    {u"posoudit", u"posuzuje"},
    {u"doručit", u"doručuje"},
    {u"ověřit", u"ověřuje"},
    {u"zpracovat", u"zpracovává"},
    {u"uchovávat", u"uchovává"},
    {u"poskytnout", u"poskytuje"},
    {u"vrátit", u"vrací"},
    {u"odstranit", u"odstraňuje"},
    {u"zkontrolovat", u"kontroluje"},
    {u"stanovit", u"stanoví"},
    {u"přiznat", u"přiznává"},
    {u"omezit", u"omezuje"},
    {u"zastavit", u"zastavuje"},
    {u"prominout", u"promíjí"},
    {u"vyměřit", u"vyměřuje"},
    {u"projednat", u"projednává"},
    {u"schválit", u"schvaluje"},
    {u"evidovat", u"eviduje"},
    {u"přezkoumat", u"přezkoumává"},
};

// Modal phrases by gender (animate and inanimate masculine share theirs).
const char16_t* const kModals[][3] = {
    {u"je povinen", u"je povinna", u"je povinno"},
    {u"je oprávněn", u"je oprávněna", u"je oprávněno"},
    {u"může", u"může", u"může"},
    {u"nesmí", u"nesmí", u"nesmí"},
    {u"musí", u"musí", u"musí"},
};

// Deadlines in days for the first kind of adverbial, as in "ve lhůtě 30 dnů ...".
const int kDays[] = {8, 15, 30, 60, 90};

// Genitive because a date reads as day, then month in the genitive, then year: "15. března 2001".
const char16_t* const kMonthsGenitive[] = {u"ledna",  u"února",  u"března",    u"dubna",
                                           u"května", u"června", u"července",  u"srpna",
                                           u"září",   u"října",  u"listopadu", u"prosince"};

// Phrases with no random part, returned by adverbial() for every draw beyond its nine explicit
// cases.
const char16_t* const kFixedAdverbials[] = {
    u"bez zbytečného odkladu",
    u"za podmínek stanovených tímto zákonem",
    u"způsobem umožňujícím dálkový přístup",
    u"písemně nebo elektronicky",
    u"na předepsaném tiskopisu",
    u"v souladu s tímto zákonem",
    u"nejpozději do konce kalendářního roku",
};

// Syllables of made-up place names.
const char16_t* const kOnsets[] = {u"b", u"br", u"č",  u"d",  u"dr", u"h",  u"ch", u"j",
                                   u"k", u"kr", u"l",  u"m",  u"n",  u"p",  u"pr", u"ř",
                                   u"s", u"st", u"š",  u"t",  u"tr", u"v",  u"vr", u"z",
                                   u"ž", u"hl", u"sl", u"kl", u"bl", u"zl", u"ml", u"sv"};
// Mostly single vowels, but "ou" is two letters, so a syllable such as "br" + "ou" can be four
// letters long.
const char16_t* const kVowels[] = {u"a", u"e", u"i", u"o", u"u",  u"á",
                                   u"é", u"í", u"ě", u"y", u"ou", u"ů"};
// "any" stands twice, so it fills two of the twelve slots; "ná Lhota" carries a space and a
// capital, so such a name is two words.
const char16_t* const kEndings[] = {u"ice",      u"ov",    u"any", u"ín",    u"ec",  u"ná",
                                    u"ná Lhota", u"ovice", u"any", u"ětice", u"nov", u"štejn"};

// The modal phrase agreeing with a subject of the given gender.
QString modal(SyntheticRandom& rnd, Gender gender) {
    // Maps gender to a column: Animate and Inanimate (0 and 1) both go to column 0, Feminine (2)
    // to 1 and Neuter (3) to 2, so a feminine subject takes "je povinna" and a neuter one "je
    // povinno".
    return QString::fromUtf16(rnd.pick(kModals)[gender == Animate ? 0 : gender - 1]);
}

// Upper-cases only the first character and leaves the rest as it is; an empty string comes back
// unchanged.
QString capitalized(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// Puts a preposition before a phrase, with its vowel where Czech adds one ("ve", "se", "ke").
QString preposition(const QString& bare, const QString& phrase) {
    // Letters are compared in lower case so a capitalized phrase still selects the vowel; a phrase
    // of one letter yields a null second letter, which counts as no vowel.
    const QChar first = phrase.isEmpty() ? QChar() : phrase[0].toLower();
    const QChar second = phrase.size() > 1 ? phrase[1].toLower() : QChar();
    // A sibilant followed by a consonant, as in "státním" or "zvláštním", is a cluster before
    // which "v" and "k" also take the vowel.
    const bool cluster = QStringLiteral("sšzž").contains(first) &&
                         !QStringLiteral("aeiouyáéíóúůýě").contains(second);
    bool vowel = false;
    // For "v": "ve vládě", "ve finančním ...", "ve státním ..." but "v soudu", since the sibilant
    // there is followed by a vowel.
    if (bare == QLatin1String("v")) vowel = first == u'v' || first == u'f' || cluster;
    // "s" and "z" take the vowel before any sibilant, clustered or not: "se soudcem", "se
    // zaměstnavatelem".
    if (bare == QLatin1String("s")) vowel = QStringLiteral("sšzž").contains(first);
    // For "k": "ke kontrole", "ke státnímu ..." but "k soudu".
    if (bare == QLatin1String("k")) vowel = first == u'k' || first == u'g' || cluster;
    if (bare == QLatin1String("z")) vowel = QStringLiteral("sšzž").contains(first);
    // Any other preposition passes through bare; an empty phrase gives the preposition and a
    // trailing space.
    return (vowel ? bare + QLatin1Char('e') : bare) + QLatin1Char(' ') + phrase;
}

}  // namespace

// A noun phrase in all six cases, with the gender that its verb and modal agree with.
struct LegalText::Phrase {
    // Inanimate until nounPhrase() copies the head noun's gender; cases holds one string per Case
    // value, indexed by the enum.
    Gender gender = Inanimate;
    std::array<QString, 6> cases;
    const QString& operator[](Case c) const { return cases[c]; }
};

// Draws every place name up front, so all of the constructor's draws come before any text is
// generated. Names are not checked for repeats.
LegalText::LegalText(SyntheticRandom& rnd, int placeNames) : rnd_(rnd) {
    places_.reserve(static_cast<size_t>(placeNames));
    for (int i = 0; i < placeNames; ++i) {
        QString name;
        // A count from between(1, 3) of onset–vowel syllables, then one ending: a single syllable
        // "br" + "ou" with "ice" gives "Brouice".
        const int syllables = rnd_.between(1, 3);
        for (int s = 0; s < syllables; ++s) {
            // The onset is kept in a variable so the expression below holds only one draw, and the
            // onset is always drawn before its vowel.
            const QString onset = str(rnd_.pick(kOnsets));
            name += onset + str(rnd_.pick(kVowels));
        }
        name += str(rnd_.pick(kEndings));
        // Names are stored capitalized, since place() uses them after "obce " or "kraje ".
        places_.push_back(capitalized(name));
    }
}

// Draws in a fixed order: the head noun, then with 45 per cent an adjective, then with 35 per cent
// a genitive attribute from the other list, so a person gets a thing ("správce daně") and a thing
// gets a person ("žádost poplatníka").
LegalText::Phrase LegalText::nounPhrase(bool person) {
    const Noun& noun = person ? rnd_.pick(kPersons) : rnd_.pick(kThings);
    const QStringList forms = str(noun.forms).split(QLatin1Char('|'));
    Phrase phrase;
    phrase.gender = noun.gender;
    QString adjectiveStem;
    bool soft = false;
    if (rnd_.percent(45)) {
        const QString adjective = str(rnd_.pick(kAdjectives));
        // A soft adjective ends in "í"; chopping the last letter leaves the stem both ending
        // tables extend, "písemný" giving "písemn".
        soft = adjective.endsWith(u'í');
        adjectiveStem = adjective.chopped(1);
    }
    // A genitive attribute: "správce daně", "žádost poplatníka".
    QString attribute;
    if (rnd_.percent(35)) {
        const Noun& owner = person ? rnd_.pick(kThings) : rnd_.pick(kPersons);
        // Field Gen (1) of the owner's forms; the attribute stays in the genitive in all six cases
        // of the phrase, since only the head and its adjective decline.
        attribute = str(owner.forms).section(QLatin1Char('|'), Gen, Gen);
    }
    // Example for "lhůta" (Feminine) with "písemný" and "poplatníka", instrumental: "písemn" +
    // "ou" + " lhůtou" + " poplatníka" gives "písemnou lhůtou poplatníka". Only the six singular
    // forms are used here.
    for (int c = Nom; c <= Loc; ++c) {
        QString text = forms[c];
        if (!adjectiveStem.isEmpty())
            text = adjectiveStem + str((soft ? kSoftEndings : kHardEndings)[noun.gender][c]) +
                   QLatin1Char(' ') + text;
        if (!attribute.isEmpty()) text += QLatin1Char(' ') + attribute;
        phrase.cases[static_cast<size_t>(c)] = text;
    }
    return phrase;
}

// Every random piece below is drawn into a variable of its own before the pieces are joined:
// the operands of "+" may be evaluated in any order, and the draws must come in one order.

QString LegalText::place() {
    // The kind is drawn before the name, by the rule above; 70 per cent of places are "obce", the
    // rest "kraje".
    const QString kind = str(rnd_.percent(70) ? u"obce " : u"kraje ");
    return kind + rnd_.pick(places_);
}

QString LegalText::adverbial() {
    // Nine draws have a pattern of their own and every other draw takes a fixed phrase; the case
    // numbers carry no other meaning.
    switch (rnd_.between(0, 11)) {
        case 0: {
            // Days come before the noun phrase; chained arg() fills %1 with the number, then %2
            // with the genitive, as in "ve lhůtě 15 dnů ode dne doručení rozhodnutí".
            const int days = rnd_.pick(kDays);
            return QStringLiteral("ve lhůtě %1 dnů ode dne doručení %2")
                .arg(days)
                .arg(nounPhrase(false)[Gen]);
        }
        case 1: {
            // Day, month and year are drawn in that order into their own variables; days stop at
            // 28 so every month has the date.
            const int day = rnd_.between(1, 28);
            const QString month = str(rnd_.pick(kMonthsGenitive));
            const int year = rnd_.between(1950, 2030);
            return QStringLiteral("nejpozději do %1. %2 %3").arg(day).arg(month).arg(year);
        }
        case 2:
            // Locative with preposition() choosing "v" or "ve"; cases 5 and 7 do the same for
            // "s"/"se" with the instrumental and "k"/"ke" with the dative.
            return preposition(QStringLiteral("v"), nounPhrase(false)[Loc]);
        case 3:
            return QStringLiteral("na základě ") + nounPhrase(false)[Gen];
        case 4:
            return QStringLiteral("v rozsahu nezbytném pro ") + nounPhrase(false)[Acc];
        case 5:
            return preposition(QStringLiteral("s"), nounPhrase(true)[Ins]);
        case 6:
            return QStringLiteral("na území ") + place();
        case 7:
            return preposition(QStringLiteral("k"), nounPhrase(false)[Dat]);
        case 8:
            return QStringLiteral("podle ") + nounPhrase(false)[Gen];
        default:
            return str(rnd_.pick(kFixedAdverbials));
    }
}

QString LegalText::sentence() {
    // The verb is drawn before the pattern, so every sentence spends this draw even when the
    // default pattern does not place a verb from it.
    const auto verb = rnd_.pick(kVerbs);
    // Five values for four patterns: 0 and 1 share the modal pattern, so it comes up twice as
    // often as each other pattern.
    switch (rnd_.between(0, 4)) {
        case 0:
        case 1: {
            // Subject in the nominative, modal agreeing with its gender, infinitive, accusative
            // object, adverbial: "Poplatník je povinen podat daň bez zbytečného odkladu."
            const Phrase subject = nounPhrase(true);
            const QString must = modal(rnd_, subject.gender);
            const QString object = nounPhrase(false)[Acc];
            const QString how = adverbial();
            return QStringList{capitalized(subject[Nom]), must, str(verb[0]), object, how}.join(
                       QLatin1Char(' ')) +
                   QLatin1Char('.');
        }
        case 2: {
            // A reflexive passive with the third person, so no subject and no modal: "Daň se platí
            // na území obce ...".
            const QString object = nounPhrase(false)[Nom];
            const QString how = adverbial();
            return QStringList{capitalized(object), QStringLiteral("se"), str(verb[1]), how}.join(
                       QLatin1Char(' ')) +
                   QLatin1Char('.');
        }
        // A condition with two subjects; the modal agrees with the second, which is why that
        // phrase is kept whole while the others keep one case. The infinitive after the modal is a
        // second verb draw.
        case 3: {
            const QString who = nounPhrase(true)[Nom];
            const QString what = nounPhrase(false)[Acc];
            const Phrase second = nounPhrase(true);
            const QString must = modal(rnd_, second.gender);
            const QString then = str(rnd_.pick(kVerbs)[0]);
            const QString object = nounPhrase(false)[Acc];
            // The multi-argument arg() fills all seven markers in one pass, so text inside a
            // phrase is never read as a marker.
            return QStringLiteral("Pokud %1 %2 %3, %4 %5 %6 %7.")
                .arg(who, str(verb[1]), what, second[Nom], must, then, object);
        }
        default: {
            // The pattern is "O [locative] rozhoduje [person] [adverbial]", e.g. "O žádosti
            // rozhoduje úřad bez zbytečného odkladu."
            const QString about = nounPhrase(false)[Loc];
            const QString who = nounPhrase(true)[Nom];
            const QString how = adverbial();
            return QStringLiteral("O %1 rozhoduje %2 %3.").arg(about, who, how);
        }
    }
}

CitingSentence LegalText::citingSentence(const QString& citation) {
    // With no citation this is an ordinary sentence with an empty linkPhrase, and none of the
    // draws below are made.
    if (citation.isEmpty()) return {sentence(), QString()};
    CitingSentence result;
    // The link phrase appears verbatim at the end of text, so a caller can find where the cited
    // act is named.
    result.linkPhrase = QStringLiteral("předpisu č. ") + citation;
    const QString who = nounPhrase(true)[Nom];
    const QString verb = str(rnd_.pick(kVerbs)[1]);
    const QString what = nounPhrase(false)[Acc];
    // The section number comes from between(1, 60); QString::number is used below because the
    // multi-argument arg() takes strings only.
    const int section = rnd_.between(1, 60);
    result.text =
        QStringLiteral("%1 %2 %3 podle § %4 %5.")
            .arg(capitalized(who), verb, what, QString::number(section), result.linkPhrase);
    return result;
}

QString LegalText::definition() {
    // The defined term is a bare person noun, with no adjective or attribute, drawn before the
    // meaning; it appears in the instrumental after "rozumí" and in the nominative inside the
    // quotes: "... se rozumí plátcem ... (dále jen „plátce“)."
    const QStringList term = str(rnd_.pick(kPersons).forms).split(QLatin1Char('|'));
    const QString meaning = nounPhrase(true)[Nom];
    return QStringLiteral("Pro účely tohoto zákona se rozumí %1 %2 (dále jen „%3“).")
        .arg(term[Ins], meaning, term[Nom]);
}

QString LegalText::listIntro() {
    const Phrase subject = nounPhrase(true);
    const QString must = modal(rnd_, subject.gender);
    // Ends in a colon so that listItem() calls can follow, the last of them with last set.
    return capitalized(subject[Nom]) + QLatin1Char(' ') + must + QLatin1Char(':');
}

// Infinitive and accusative object, with an adverbial half the time; every item but the last ends
// with a comma, following the intro's colon.
QString LegalText::listItem(bool last) {
    const QString verb = str(rnd_.pick(kVerbs)[0]);
    QString item = verb + QLatin1Char(' ') + nounPhrase(false)[Acc];
    if (rnd_.percent(50)) item += QLatin1Char(' ') + adverbial();
    return item + (last ? QStringLiteral(".") : QStringLiteral(","));
}

QString LegalText::title() {
    // In 40 per cent a plural thing with a genitive owner, the thing drawn before the owner;
    // otherwise a capitalized nominative thing phrase.
    if (rnd_.percent(40)) {
        // "Povinnosti poplatníka"
        const QStringList forms = str(rnd_.pick(kThings).forms).split(QLatin1Char('|'));
        const QString owner = str(rnd_.pick(kPersons).forms).section(QLatin1Char('|'), Gen, Gen);
        // Index 6 is the nominative plural in the form list.
        return capitalized(forms[6]) + QLatin1Char(' ') + owner;
    }
    return capitalized(nounPhrase(false)[Nom]);
}

// Three kinds of note, each starting "Poznámka redakce:"; label is inserted as given.
QString LegalText::editorialComment(const QString& label) {
    switch (rnd_.between(0, 2)) {
        case 0: {
            // The date is drawn day, month, year, with years from 1990 to 2030; the chained arg()
            // calls fill %1 with the label and %2 to %4 with the date.
            const int day = rnd_.between(1, 28);
            const QString month = str(rnd_.pick(kMonthsGenitive));
            const int year = rnd_.between(1990, 2030);
            return QStringLiteral(
                       "Poznámka redakce: Ustanovení %1 nabývá účinnosti dnem %2. %3 %4.")
                .arg(label)
                .arg(day)
                .arg(month)
                .arg(year);
        }
        case 1:
            return QStringLiteral(
                       "Poznámka redakce: Text %1 je uveden ve znění opravy tiskové chyby.")
                .arg(label);
        default:
            // The third kind carries a full random sentence from sentence().
            return QStringLiteral("Poznámka redakce: ") + sentence();
    }
}

}  // namespace kodex::datagen
