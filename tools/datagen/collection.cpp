// The shared parts of our collections.
#include "datagen/collection.h"

#include "platform/cp1250.h"

namespace kodex::datagen {

namespace {

// Turns text into RTF body bytes. It converts to code page 1250 first, and then escapes byte by
// byte. The three RTF control characters get a backslash, and every byte from 0x80 up becomes a
// hex escape, so the result holds only 7-bit bytes. For example, "{" gives "\{", and the byte 0xE8
// gives "\'e8" in lowercase hex.
QByteArray rtfEscaped(const QString& text) {
    QByteArray out;
    for (const char byte : toCp1250(text)) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += byte;
        } else if (c >= 0x80) {
            out += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
        } else {
            out += byte;
        }
    }
    return out;
}

}  // namespace

// The codes come from the constants in collection.h. The coverage dates are day numbers, so acts a
// periodical published before its date fall outside the collection.
void addStandardPeriodicals(DataBuilder& builder) {
    builder.addPeriodical({kCollection, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."),
                           dayNumber(1945, 1, 1)});
    // The reader keeps abbreviations in five characters, so the usual "Sb.m.s." is shortened.
    builder.addPeriodical({kTreaties, QStringLiteral("Sbírka mezinárodních smluv"),
                           QStringLiteral("Sb.ms"), dayNumber(2000, 1, 1)});
    builder.addPeriodical({kOfficialJournal, QStringLiteral("Úřední věstník"),
                           QStringLiteral("Ú.v."), dayNumber(2004, 5, 1)});
    builder.addPeriodical({kGovernmentGazette, QStringLiteral("Věstník vlády"),
                           QStringLiteral("Věst."), dayNumber(1990, 1, 1)});
}

// The three symbolic dates are the open-end date and the two days after it: 73051, 73052 and
// 73053.
void addStandardSpecialDates(DataBuilder& builder) {
    builder.addSpecialDate(kOnTreatyInForce,
                           QStringLiteral("dnem vstupu smlouvy v platnost pro Českou republiku"));
    builder.addSpecialDate(kOnPromulgation, QStringLiteral("dnem vyhlášení"));
    builder.addSpecialDate(kOnSeparateAct,
                           QStringLiteral("dnem stanoveným zvláštním právním předpisem"));
}

// Tip identifiers run 1, 2, 3 in array order. Each body's '\n' becomes a paragraph break through
// rtfDocument, and the title is both the plain title and the bold first line of the RTF.
void addStandardTips(DataBuilder& builder) {
    const struct {
        const char16_t* title;
        const char16_t* description;
        const char16_t* body;
    } tips[] = {
        {u"Rychlé hledání předpisu", u"Předpis najdete podle čísla, roku nebo části názvu.",
         u"Stiskněte Ctrl+F a zadejte číslo a rok předpisu.\nMůžete zadat i jen část názvu, "
         u"například „daň z příjmů“."},
        {u"Znění k datu", u"Každý předpis lze zobrazit ve znění platném k libovolnému dni.",
         u"Pracovní datum filtru určuje, které znění se otevře.\nStarší znění najdete v historii "
         u"předpisu."},
        {u"Záložky", u"Často používaná ustanovení si označte záložkou.",
         u"Záložka si pamatuje ustanovení, ne jeho znění: po novele ukazuje na nové znění."},
    };
    int id = 1;
    for (const auto& tip : tips) {
        const QString title = QString::fromUtf16(tip.title);
        builder.addTip({id++, title, QString::fromUtf16(tip.description),
                        rtfDocument(title, QString::fromUtf16(tip.body)), 0});
    }
}

// Builds the document as one RTF group: a header declaring code page 1250 and one font, then the
// bold title as its own paragraph, then one paragraph per '\n'-separated piece. Each paragraph
// ends in \par and CRLF. An empty body still splits into one empty string, so the title is
// followed by one empty paragraph. "a\nb" gives two paragraphs after the title.
QByteArray rtfDocument(const QString& title, const QString& body) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New "
        "Roman;}}\\f0\\fs20 ";
    rtf += "{\\b " + rtfEscaped(title) + "}\\par\r\n";
    for (const QString& paragraph : body.split(QLatin1Char('\n')))
        rtf += rtfEscaped(paragraph) + "\\par\r\n";
    // Closes the group opened by "{\rtf1", keeping the braces balanced.
    rtf += "}";
    return rtf;
}

}  // namespace kodex::datagen
