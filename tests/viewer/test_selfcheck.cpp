// The self-check of test mode over the structured collection, written to a real protocol
// file: the missing-label rule, the checker's findings, pictures used more than once, and the
// links that cannot be followed when every version is opened.
#include <gtest/gtest.h>

#include <QFile>

#include "core/protocol.h"
#include "viewer/loader.h"
#include "viewer/selfcheck.h"
#include "viewerdata.h"

namespace kodex::viewer::testing {
namespace {

class SelfCheckTest : public ViewerDataTest {};

TEST_F(SelfCheckTest, WritesEveryFindingToTheProtocol) {
    const QString path = d().env.path(QStringLiteral("_protokol.txt"));
    QStringList captions;
    {
        tprotocol protocol(path, QDateTime(QDate(2020, 12, 31), QTime(8, 0, 0)));
        tprotocolinteraction interaction(protocol);
        tinteractionscope scope(interaction);
        tviewercontext context = d().context();
        context.protocol = &protocol;
        tviewertabs tabs;
        tselfcheck(context, [&captions](const QString& c) { captions << c; }).run(tabs);
        EXPECT_TRUE(tabs.viewers().empty());  // every tab is freed at once
        protocol.close(QDateTime(QDate(2020, 12, 31), QTime(8, 0, 5)));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString separator = QString(80, QLatin1Char('-')) + QLatin1Char('\n');

    // Every kind but "O" needs a name: the heading of 5/2005 has none.
    const int amendingHeading = f().amending1.texts[0];
    const QString header =
        QStringLiteral(
            "IDU  : %1     Druh textu: Z\r\nPředpis: 5/2005 Sb. Zákon, kterým se mění "
            "zákon o zkouškách\r\nNázev: \r\nCesta: nadpis\n")
            .arg(amendingHeading);
    EXPECT_TRUE(
        text.contains(header + QStringLiteral("Chyba: Chybí název ustanovení\n") + separator));
    EXPECT_EQ(text.count(QStringLiteral("Chybí název ustanovení")), 1);

    // The checker's own findings carry the same header: the note stored without CR LF.
    const int note = f().exams1.texts[kNote];
    EXPECT_TRUE(text.contains(
        QStringLiteral("IDU  : %1     Druh textu: P\r\nPředpis: 10/2000 Sb. Zákon o zkouškách\r\n"
                       "Název: 1)\r\nCesta: pozn1\nChyba: Chybí CR+LF na konci ustanovení\n")
            .arg(note)));

    EXPECT_TRUE(text.contains(QStringLiteral("Obrázek ID=7 je použit vícekrát\nUstanovení IDU=%1\n"
                                             "Ustanovení IDU=%2\nUstanovení IDU=%3\n")
                                  .arg(f().exams1.texts[kSection2])
                                  .arg(f().twelveSb1.texts[0])
                                  .arg(f().twelveSbms1.texts[0]) +
                              separator));

    // Opening every version tries every link that is not suspect: links 4 and 6 of § 2 fail
    // in each of the three versions of 10/2000; the suspect link 5 is not tried.
    const int section2 = f().exams1.texts[kSection2];
    for (const int linkNo : {4, 6}) {
        const QString line = QStringLiteral(
                                 "IDZ=%1 IDN=%2 IDU=%3 ICO=%4 Odkaz se nepodařilo "
                                 "vybavit\n")
                                 .arg(f().exams)
                                 .arg(f().exams1.event)
                                 .arg(section2)
                                 .arg(linkNo);
        EXPECT_EQ(text.count(line), 3) << linkNo;
    }
    EXPECT_EQ(text.count(QStringLiteral("Odkaz se nepodařilo vybavit")), 6);
    EXPECT_FALSE(text.contains(QStringLiteral("Nemohu otevřít předpis")));
    EXPECT_FALSE(text.contains(QStringLiteral("Exception")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("*** POČET EXCEPTIONS: 0 ***\n") + separator));
    EXPECT_TRUE(captions.contains(QStringLiteral("par1/1/a")));
}

}  // namespace
}  // namespace kodex::viewer::testing
