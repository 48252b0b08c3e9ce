// The self-check over the structured collection, written to a real protocol file: the
// missing-name rule, the checker's findings, pictures used more than once, the links that
// cannot be followed when every version is opened, the usage reports; the status of a run and
// a stop requested in the middle of it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QRegularExpression>

#include "core/progress.h"
#include "core/protocol.h"
#include "viewer/selfcheck.h"
#include "viewerdata.h"

namespace kodex::viewer::testing {
namespace {

const QString kSeparator = QString(80, QLatin1Char('-')) + QLatin1Char('\n');

// A progress that records what it was told.
class trecordingprogress : public tprogress {
  public:
    void show(int maximum, const QString& text) override { shown << qMakePair(text, maximum); }
    void set(int position) override { last = position; }
    void step() override { ++last; }
    void hide() override { ++hidden; }

    QList<QPair<QString, int>> shown;
    int last = 0;
    int hidden = 0;
};

class SelfCheckTest : public ViewerDataTest {
  protected:
    // Runs steps into a new protocol and returns its text.
    QString run(const list::tselfchecksteps& steps, const list::tselfcheckhooks& hooks = {}) {
        const QString path = d().env.path(QStringLiteral("_protokol.txt"));
        {
            tprotocol protocol(path, QDateTime(QDate(2020, 12, 31), QTime(8, 0, 0)));
            tprotocolinteraction interaction(protocol);
            tinteractionscope scope(interaction);
            list::tselfcheckcontext context;
            context.data = &d().data->tadata;
            context.registers = &list::registers();
            context.today = d().data->today;
            context.protocol = &protocol;
            context.counters = &d().counters;
            result = list::runSelfCheck(steps, context, hooks);
            protocol.close(QDateTime(QDate(2020, 12, 31), QTime(8, 0, 5)));
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    list::tselfcheckresult result;
};

TEST_F(SelfCheckTest, WritesEveryFindingToTheProtocol) {
    QStringList captions;
    trecordingprogress progress;
    list::tselfcheckhooks hooks;
    hooks.setCaption = [&captions](const QString& c) { captions << c; };
    hooks.progress = &progress;
    const QString text = run(selfCheckSteps(), hooks);
    EXPECT_EQ(result.status, list::tselfcheckstatus::findings);
    EXPECT_EQ(result.signal, 0);

    // Every kind but "O" needs a name: the heading of 5/2005 has none.
    const int amendingHeading = f().amending1.texts[0];
    const QString header =
        QStringLiteral(
            "IDU  : %1     Druh textu: Z\r\nPředpis: 5/2005 Sb. Zákon, kterým se mění "
            "zákon o zkouškách\r\nNázev: \r\nCesta: nadpis\n")
            .arg(amendingHeading);
    EXPECT_TRUE(
        text.contains(header + QStringLiteral("Chyba: Chybí název ustanovení\n") + kSeparator));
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
                              kSeparator));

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

    // The usage reports come last; every opened version counted its act.
    const qsizetype usage = text.indexOf(QStringLiteral("Využití funkcí v programu Kodex\n"));
    const qsizetype acts = text.indexOf(QStringLiteral("Nejčastěji navštívené předpisy\n"));
    ASSERT_GT(usage, text.lastIndexOf(QStringLiteral("Odkaz se nepodařilo vybavit")));
    ASSERT_GT(acts, usage);
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("\\(1\\) +10/2000 Sb. Zákon o zkouškách +"
                                                        "= 3\n"))))
        << text.mid(acts).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("*** POČET EXCEPTIONS: 0 ***\n") + kSeparator));

    // The caption follows the provisions and then the versions; each step that counts its
    // items shows them under its own name and hides its progress at the end.
    EXPECT_TRUE(captions.contains(QStringLiteral("par1/1/a")));
    EXPECT_TRUE(captions.contains(QStringLiteral("(0/%1)   10/2000 Sb. Zákon o zkouškách")
                                      .arg(list::registers().versions.count() - 1)));
    ASSERT_EQ(progress.shown.size(), 2);
    EXPECT_EQ(progress.shown[0].first, QStringLiteral("Kontrola ustanovení"));
    EXPECT_EQ(progress.shown[1], qMakePair(QStringLiteral("Otevření všech znění"),
                                           list::registers().versions.count()));
    EXPECT_EQ(progress.last, list::registers().versions.count() - 1);
    EXPECT_EQ(progress.hidden, 2);
}

TEST_F(SelfCheckTest, AStopRequestEndsTheRunBetweenTwoItemsAndTheProtocolSaysSo) {
    // The request comes while the provisions are checked: nothing after it runs.
    int asked = 0;
    list::tselfcheckhooks hooks;
    hooks.stopRequested = [&asked] { return ++asked == 5 ? SIGTERM : 0; };
    const QString text = run(selfCheckSteps(), hooks);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(result.status, list::tselfcheckstatus::notRun);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_TRUE(text.contains(kSeparator + QStringLiteral("*** PŘERUŠENO SIGNÁLEM SIGTERM ***\n") +
                              kSeparator + QStringLiteral("*** STOP: ")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Obrázek ID=")));
    EXPECT_FALSE(text.contains(QStringLiteral("Využití funkcí")));
}

TEST_F(SelfCheckTest, TheStatusSaysWhetherTheChecksFoundAnything) {
    const auto writes = [](const QString& line) {
        return [line](list::tselfcheckrun& run) { run.protocol().line(line); };
    };
    const auto nothing = [](list::tselfcheckrun&) {};
    const auto raises = [](list::tselfcheckrun&) -> void {
        throw std::runtime_error("Selhání kroku");
    };
    struct tcase {
        const char* name;
        std::function<void(list::tselfchecksteps&)> build;
        list::tselfcheckstatus status;
    };
    const tcase cases[] = {
        {"no step writes", [&](auto& s) { s.addCheck("a", nothing); },
         list::tselfcheckstatus::passed},
        {"only a report writes",
         [&](auto& s) {
             s.addCheck("a", nothing);
             s.addReport("b", writes("Statistika"));
         },
         list::tselfcheckstatus::passed},
        {"a check writes",
         [&](auto& s) {
             s.addCheck("a", writes("Chyba: nález"));
             s.addReport("b", writes("Statistika"));
         },
         list::tselfcheckstatus::findings},
        {"a step raises and the next one still runs",
         [&](auto& s) {
             s.addReport("a", raises);
             s.addReport("b", writes("Statistika"));
         },
         list::tselfcheckstatus::findings},
    };
    for (const tcase& c : cases) {
        list::tselfchecksteps steps;
        c.build(steps);
        const QString text = run(steps);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(text.contains(QStringLiteral("Exception: Selhání kroku\n") + kSeparator +
                                QStringLiteral("Statistika\n")),
                  QString::fromLatin1(c.name).contains(QStringLiteral("raises")))
            << c.name;
    }
}

}  // namespace
}  // namespace kodex::viewer::testing
