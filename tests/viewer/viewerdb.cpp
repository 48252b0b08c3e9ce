// The viewer test collection (see viewerdb.h for its shape).
#include "viewerdb.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "viewer/formatstream.h"

namespace kodex::viewer::testing {

using datagen::DataBuilder;
using datagen::dayNumber;
using datagen::FormatStream;
using datagen::Provision;
using datagen::storedText;

namespace {

// The decoded length of text written by the publisher: each '\n' becomes CR LF.
int decoded(const QString& text) { return int(text.size() + text.count(QLatin1Char('\n'))); }

// Four sentences that section() pairs by number modulo 4: paragraph (i+1) of § n joins sentences
// (n+i)%4 and (n+i+1)%4. So § 4 gets sentences 0 and 1 in (1) and 1 and 2 in (2), and neighbouring
// sections read differently.
const QString kSentences[] = {
    QStringLiteral("Tento zákon upravuje práva a povinnosti osob, které se účastní zkoušky "
                   "zobrazení, a působnost orgánů veřejné správy v této oblasti."),
    QStringLiteral("Pro účely tohoto zákona se rozumí zkouškou zobrazení soubor úkonů, jimiž se "
                   "ověřuje, že text předpisu je čitelný, zarovnaný a úplný."),
    QStringLiteral("Povinnosti podle odstavce 1 se nevztahují na předpisy, jejichž text je "
                   "kratší než jeden řádek, ani na přílohy vydané samostatně."),
    QStringLiteral("Správní orgán může v odůvodněných případech povolit výjimku, a to nejvýše "
                   "na dobu dvou let ode dne, kdy rozhodnutí nabylo právní moci."),
};

// A section: "§ n" centred and bold, then paragraphs (1) ... justified.
Provision section(int number, int paragraphs) {
    // The label is both the first line of the text and the provision's name.
    const QString label = QStringLiteral("§ %1").arg(number);
    QString text = label + QLatin1Char('\n');
    // Format offsets count decoded characters, so body is where paragraph (1) starts after the
    // label's line. For "§ 12\n" that is 5 characters plus one more for the CR LF, giving 6.
    const int body = decoded(text);
    for (int i = 0; i < paragraphs; ++i) {
        // The newline goes only between paragraphs, so the stored text ends without one.
        if (i > 0) text += QLatin1Char('\n');
        text += QStringLiteral("(%1) %2 %3")
                    .arg(i + 1)
                    .arg(kSentences[(number + i) % 4], kSentences[(number + i + 1) % 4]);
    }
    FormatStream f;
    // The first group applies from offset 0 and the second from body, so only the label line
    // carries the bold and the first alignment, and the indent applies from the paragraphs on.
    f.at(0).align(1).bold();
    f.at(body).boldOff().align(3).op16(fmt::kIndentA, 284);
    // The path parN is what the constructor matches to swap in the amended § 2 and to find § 7 for
    // its link.
    return {QStringLiteral("par%1").arg(number), 6, u'T', label, storedText(text), f.bytes()};
}

// § 3: a table whose first column's cell spans three rows.
Provision tableSection() {
    // Text is built up line by line, and each format op is placed at decoded(text) before its line
    // is appended, so it lands on that line's first character.
    QString text = QStringLiteral("§ 3\nSazby poplatků jsou uvedeny v této tabulce:\n");
    FormatStream f;
    f.at(0).align(1).bold();
    f.at(decoded(QStringLiteral("§ 3\n"))).boldOff().align(0);
    // Marks the current end of text, starts a new row first when row is set, writes the width,
    // adds a span op only when span is not 1, then appends the content and its line break.
    const auto cell = [&](const QString& content, int width, int span, bool row) {
        f.at(decoded(text));
        if (row) f.op(fmt::kRow);
        f.op16(fmt::kCell, quint16(width));
        if (span != 1) f.op16(fmt::kCellSpan, quint16(span));
        text += content + QLatin1Char('\n');
    };
    // The first cell is written by hand because its offset also opens the table and takes the
    // table indent; "Druh vozidla" is its content.
    f.at(decoded(text)).op(fmt::kTable).op16(fmt::kTableIndent, 284).op16(fmt::kCell, 2600);
    f.op32(fmt::kCellBorder, 0x02020202);
    text += QStringLiteral("Druh vozidla\n");
    cell(QStringLiteral("Sazba"), 1600, 1, false);
    cell(QStringLiteral("Splatnost"), 1800, 1, false);
    // This cell opens a new row and spans three rows; the widths 2600, 1600 and 1800 repeat in the
    // same column order in every row.
    cell(QStringLiteral("Osobní automobily, motocykly a jiná silniční motorová vozidla o celkové "
                        "hmotnosti do 3,5 t včetně přípojných vozidel"),
         2600, 3, true);
    // The covered cells of rows 1 and 2 stand with the next cell in one entry: they are empty.
    cell(QStringLiteral("100 Kč"), 1600, 1, false);
    cell(QStringLiteral("ročně"), 1800, 1, false);
    // The two rows under the spanning cell begin with a span-0 cell that has no line of its own,
    // which cell() cannot write because it always appends content. The 1600 cell starts at the
    // same offset and holds "200 Kč".
    f.at(decoded(text)).op(fmt::kRow).op16(fmt::kCell, 2600).op16(fmt::kCellSpan, 0);
    f.op16(fmt::kCell, 1600);
    text += QStringLiteral("200 Kč\n");
    cell(QStringLiteral("čtvrtletně"), 1800, 1, false);
    f.at(decoded(text)).op(fmt::kRow).op16(fmt::kCell, 2600).op16(fmt::kCellSpan, 0);
    f.op16(fmt::kCell, 1600);
    text += QStringLiteral("300 Kč\n");
    cell(QStringLiteral("měsíčně"), 1800, 1, false);
    // The table ends where the closing paragraph starts; that paragraph, being last, has no
    // trailing newline.
    f.at(decoded(text)).op(fmt::kTableEnd).align(3);
    text += QStringLiteral(
        "Poplatek se platí bezhotovostně na účet správce poplatku, a to "
        "nejpozději v den splatnosti podle tabulky.");
    return {QStringLiteral("par3"), 6, u'T', QStringLiteral("§ 3"), storedText(text), f.bytes()};
}

// § 5: a picture, centred, between two paragraphs; m2 with a superscript.
Provision pictureSection(int pictureId) {
    QString text = QStringLiteral("§ 5\nVzor značky je vyobrazen níže:\n");
    FormatStream f;
    f.at(0).align(1).bold();
    f.at(decoded(QStringLiteral("§ 5\n"))).boldOff().align(3);
    // The picture op sits just after "vyobrazen níže:\n", and the next append starts with '\n', so
    // the picture holds an otherwise empty line between the two paragraphs.
    f.at(decoded(text)).image(quint32(pictureId), 1);
    text += QStringLiteral("\nZnačka má plochu nejméně 1 m2 a umisťuje se vpravo.");
    // The tail " a umisťuje se vpravo." is 22 characters with no newline, so decoded(text) - 22 is
    // just past the "2" of "m2". One less is the "2" itself, and the superscript then covers
    // exactly that character.
    const int two = decoded(text) - decoded(QStringLiteral(" a umisťuje se vpravo.")) - 1;
    f.at(two).op(fmt::kSuperscript);
    f.at(two + 1).op(fmt::kScriptOff);
    return {QStringLiteral("par5"), 6, u'T', QStringLiteral("§ 5"), storedText(text), f.bytes()};
}

// § 7: a link over the words "zákona č. 5/2000 Sb." (link 1).
Provision linkSection() {
    const QString words = QStringLiteral("zákona č. 5/2000 Sb.");
    const QString text = QStringLiteral("§ 7\nUstanovení %1 se nepoužije.").arg(words);
    // start counts the CR LF after "§ 7": 15 characters plus 1, so 16. words holds no newline, so
    // its size of 20 is also its decoded length, and the link ends at 36.
    const int start = decoded(QStringLiteral("§ 7\nUstanovení "));
    FormatStream f;
    f.at(0).align(1).bold();
    f.at(decoded(QStringLiteral("§ 7\n"))).boldOff().align(3);
    // Link number 1 is the number the constructor's addLink gives to the link from this provision.
    f.at(start).href(1);
    f.at(start + int(words.size())).hrefEnd();
    return {QStringLiteral("par7"), 6, u'T', QStringLiteral("§ 7"), storedText(text), f.bytes()};
}

// § 2 as amended: the new words marked.
Provision amendedSection() {
    const QString before = QStringLiteral("§ 2\n(1) Zkouška zobrazení se provádí ");
    const QString changed = QStringLiteral("nejméně jednou za kalendářní rok");
    const QString text = before + changed + QStringLiteral(" a její výsledek se zapíše.");
    FormatStream f;
    f.at(0).align(1).bold();
    f.at(decoded(QStringLiteral("§ 2\n"))).boldOff().align(3);
    // changed has no newline, so its plain size is its decoded length and the marked span ends
    // right after it.
    f.at(decoded(before)).op(fmt::kNovel);
    f.at(decoded(before) + int(changed.size())).op(fmt::kNovelOff);
    return {QStringLiteral("par2"), 6, u'T', QStringLiteral("§ 2"), storedText(text), f.bytes()};
}

// Order: heading, part one, then § 1 to § sections, with part two inserted before § sections/2+1.
// § 3, § 5 and § 7 are the table, picture and link sections only when sections reaches them.
std::vector<Provision> firstText(int sections, int pictureId) {
    std::vector<Provision> provisions;
    provisions.push_back({QStringLiteral("nadpis"), 1, u'Z', QString(),
                          storedText(QStringLiteral("10/2020 Sb.\nZÁKON\nze dne 5. ledna 2020\n"
                                                    "o zkoušce zobrazení")),
                          FormatStream().at(0).align(1).bold().bytes()});
    provisions.push_back({QStringLiteral("cast1"), 2, u'T', QStringLiteral("ČÁST PRVNÍ"),
                          storedText(QStringLiteral("ČÁST PRVNÍ\nZÁKLADNÍ USTANOVENÍ")),
                          FormatStream().at(0).align(1).bytes()});
    for (int n = 1; n <= sections; ++n) {
        // With the default 40 sections, part two precedes § 21. With sections 1, n==1 matches and
        // part two follows part one directly. With 0 the loop is skipped and no part two is
        // written.
        if (n == sections / 2 + 1)
            provisions.push_back({QStringLiteral("cast2"), 2, u'T', QStringLiteral("ČÁST DRUHÁ"),
                                  storedText(QStringLiteral("ČÁST DRUHÁ\nZÁVĚREČNÁ USTANOVENÍ")),
                                  FormatStream().at(0).align(1).bytes()});
        if (n == 3)
            provisions.push_back(tableSection());
        else if (n == 5)
            provisions.push_back(pictureSection(pictureId));
        else if (n == 7)
            provisions.push_back(linkSection());
        else
            provisions.push_back(section(n, 1 + n % 3));
    }
    return provisions;
}

}  // namespace

QByteArray samplePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF4, 0xE8));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x20, 0x40, 0xA0), 4));
    painter.drawRect(2, 2, width - 5, height - 5);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 6));
    painter.drawLine(10, height - 10, width - 10, 10);
    // The painter is ended before saving so all of its drawing is in the encoded bytes.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as JPEG at quality 90 into the byte array through an in-memory buffer; no file is
    // written.
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// The same date is the release's current-to date in the constructor, and context() uses it as
// today.
qint32 workingDay() { return dayNumber(2021, 12, 31); }

tviewercollection::tviewercollection(int sections) {
    // The callback fills the builder and stores the identifiers it returns into this object's
    // members. Acts are added before any event naming them, since addEvent rejects unknown acts.
    databases = std::make_unique<list::testing::tlistdatabases>([&](DataBuilder& b) {
        b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
        // The leading 0 leaves the identifier to the builder, which hands out the next free one.
        act = b.addAct({0, 10, 2020, 1, 3, dayNumber(2020, 1, 5), 1, 20,
                        QStringLiteral("Zákon o zkoušce zobrazení"),
                        QStringLiteral("Zákon o zkoušce zobrazení"), false});
        amendingAct = b.addAct({0, 11, 2021, 1, 5, dayNumber(2021, 6, 1), 21, 22,
                                QStringLiteral("Zákon, kterým se mění zákon o zkoušce zobrazení"),
                                QString(), true});
        repealedAct = b.addAct({0, 5, 2000, 1, 2, dayNumber(1999, 12, 20), 1, 3,
                                QStringLiteral("Zákon zrušený"), QString(), false});
        // Causing act 0 makes the builder record the repealed act as the cause of its own event.
        const int repealedEvent =
            b.addEvent({0, repealedAct, 0, u'A', dayNumber(2000, 1, 1), 1, 1});
        const datagen::Version repealedText = b.addVersion(
            repealedEvent,
            {{QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"),
              storedText(QStringLiteral("§ 1\nTento zákon se zrušuje.")), QByteArray()}});
        // An event of kind Z carries no text, since addVersion accepts only kinds A and N; its
        // causing act is the amending act.
        b.addEvent({0, repealedAct, amendingAct, u'Z', dayNumber(2010, 1, 1), 1, 1});

        firstVersion = b.addEvent({0, act, 0, u'A', dayNumber(2020, 1, 1), 1, 1});
        // provisions is kept so the amended version below can reuse it with only § 2 replaced.
        std::vector<Provision> provisions = firstText(sections, pictureId);
        const datagen::Version first = b.addVersion(firstVersion, provisions);
        const int amendingEvent =
            b.addEvent({0, amendingAct, 0, u'A', dayNumber(2021, 7, 1), 1, 1});
        b.addVersion(amendingEvent,
                     {{QStringLiteral("cl1"), 5, u'T', QStringLiteral("Čl. I"),
                       storedText(QStringLiteral("Čl. I\nZákon č. 10/2020 Sb. se mění takto.")),
                       QByteArray()}});
        amendedVersion = b.addEvent({0, act, amendingAct, u'N', dayNumber(2021, 7, 1), 1, 1});
        // Only par2 changes, so the builder finds equal digests for every other path of this act.
        // It reuses their text rows and writes one new text row, plus a level row per provision.
        for (Provision& p : provisions)
            if (p.path == QStringLiteral("par2")) p = amendedSection();
        b.addVersion(amendedVersion, provisions);
        // The link of § 7 (the provision text at index 9: heading, part, § 1 to § 7).
        for (size_t i = 0; i < provisions.size(); ++i)
            if (provisions[i].path == QStringLiteral("par7"))
                b.addLink({first.texts[i], 1, repealedText.level(0), 0, 0});
        // Stored under pictureId, the same identifier pictureSection wrote into § 5's image op.
        b.addPicture(pictureId, 3, samplePicture(120, 80));
        b.addRelease({1, dayNumber(2021, 12, 31), QStringLiteral("200"), QStringLiteral("2021"),
                      QStringLiteral("Zkušební"), 1});
    });
    // Registers are built only after the builder callback has written every row.
    registers.build(*databases->tadata, *databases->tatemp);
}

tviewercontext tviewercollection::context(qint32 workingDate) const {
    tviewercontext c;
    c.data = databases->tadata.get();
    c.registers = &registers;
    // today is the fixed workingDay(), not the system date, so results do not depend on when the
    // tests run; no counters are attached here.
    c.today = workingDay();
    c.workingDate = workingDate;
    return c;
}

}  // namespace kodex::viewer::testing
