// Printing into PDF files through the viewer's renderer, read back with pdftotext: every
// section heading in order on rising pages, the two heading lines, the amended sections of a
// version, cancelling, and kodex-cli export and print over the demo collection.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/helpers.h"
#include "core/interaction.h"
#include "datagen/demo.h"
#include "output/export.h"
#include "output/printjob.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "viewer/copy.h"
#include "viewer/loader.h"
#include "viewer/storedtext.h"
#include "viewerdb.h"

KODEX_GUI_TEST_APPLICATION();

namespace kodex::output::testing {
namespace {

using viewer::testing::tviewercollection;

// The text of a PDF, page by page.
QStringList pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The page of every line that is a section heading ("§ n", blanks as pdftotext gives them),
// with its number, in reading order.
std::vector<std::pair<int, int>> sectionHeadings(const QStringList& pages) {
    static const QRegularExpression heading(QStringLiteral(R"(^§\s*(\d+)\s*$)"));
    std::vector<std::pair<int, int>> found;
    for (int page = 0; page < pages.size(); ++page)
        for (const QString& line : pages[page].split(QChar(u'\n'))) {
            const auto m = heading.match(line.trimmed());
            if (m.hasMatch()) found.push_back({m.captured(1).toInt(), page});
        }
    return found;
}

class PrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    }
    static void SetUpTestSuite() { shared_ = new tviewercollection(120); }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    tviewercollection& c() { return *shared_; }

    // Prints through job into a new PDF; returns its path.
    QString printPdf(const std::function<void(tprintjob&)>& work, int* pages = nullptr) {
        const QString path = env.path(QStringLiteral("tisk%1.pdf").arg(++printed_));
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter(&writer);
        tprintjob job(writer, painter, QStringLiteral("Times New Roman"), {});
        work(job);
        painter.end();
        if (pages != nullptr) *pages = job.pageCount();
        return path;
    }

    TestEnv env;
    tscriptedinteraction interaction;
    tinteractionscope scope{interaction};

  private:
    static inline tviewercollection* shared_ = nullptr;
    int printed_ = 0;
};

TEST_F(PrintTest, WholeActHasEveryHeadingInOrderOnRisingPages) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(viewer::testing::workingDay()), tabs);
    viewer::tviewer* v =
        loader.openVersion(c().firstVersion, -1, viewer::kTabAct, 0, viewer::testing::workingDay());
    ASSERT_NE(v, nullptr);
    viewer::txzonerec& zone = v->zone;
    int pages = 0;
    const QString pdf = printPdf(
        [&](tprintjob& job) { job.printRange(zone, 1, zone.document.textLength() - 1, true); },
        &pages);
    const QStringList text = pdfPages(pdf);
    ASSERT_EQ(text.size(), pages);
    EXPECT_GT(pages, 3);
    // The heading lines: the path label with the act's title, then the version label.
    EXPECT_TRUE(text[0].contains(QStringLiteral("Zákon o zkoušce zobrazení")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Znění platné od")));
    const auto headings = sectionHeadings(text);
    ASSERT_EQ(headings.size(), 120u);
    for (size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(headings[i].first, int(i) + 1);
        if (i > 0) {
            EXPECT_GE(headings[i].second, headings[i - 1].second);
        }
    }
    EXPECT_EQ(headings.back().second, pages - 1);
    // The table of § 3 is printed, its spanning cell too.
    EXPECT_TRUE(text.join(QString()).contains(QStringLiteral("čtvrtletně")));
    EXPECT_TRUE(text.join(QString()).contains(QStringLiteral("Osobní automobily")));
}

TEST_F(PrintTest, PicturesArePrintedWithTheLayoutHooks) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages (poppler-utils) is missing";
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(viewer::testing::workingDay()), tabs);
    viewer::tviewer* v =
        loader.openVersion(c().firstVersion, -1, viewer::kTabAct, 0, viewer::testing::workingDay());
    ASSERT_NE(v, nullptr);
    qint32 section5 = -1;
    for (const qint32 s : sectionProvisions(v->zone))
        if (v->zone.provisions[size_t(s)].name == QStringLiteral("§ 5")) section5 = s;
    ASSERT_GE(section5, 0);
    const auto [start, end] = sectionRange(v->zone, section5);
    const auto images = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        p.waitForFinished(60000);
        // Two lines of titles, then one line an image.
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QChar(u'\n')).size() -
               2;
    };
    const QString without =
        printPdf([&](tprintjob& job) { job.printRange(v->zone, start, end - 1, false); });
    EXPECT_EQ(images(without), 0);
    // A picture once missing stays missing in its document: a fresh one for the hooks.
    viewer::tviewer* fresh =
        loader.openVersion(c().firstVersion, -1, viewer::kTabAct, 0, viewer::testing::workingDay());
    ASSERT_NE(fresh, nullptr);
    const QString with = printPdf([&](tprintjob& job) {
        job.setLayoutHooks(tprintjob::pictureHooks(*c().databases->tadata));
        job.printRange(fresh->zone, start, end - 1, false);
    });
    EXPECT_EQ(images(with), 1);
}

TEST_F(PrintTest, ARangeStopsAfterItsLastPositionAndSectionsCanFollow) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(viewer::testing::workingDay()), tabs);
    viewer::tviewer* v =
        loader.openVersion(c().firstVersion, -1, viewer::kTabAct, 0, viewer::testing::workingDay());
    ASSERT_NE(v, nullptr);
    viewer::txzonerec& zone = v->zone;
    const std::vector<qint32> sections = sectionProvisions(zone);
    qint32 section10 = -1;
    for (const qint32 s : sections)
        if (zone.provisions[size_t(s)].name == QStringLiteral("§ 10")) section10 = s;
    ASSERT_GE(section10, 0);
    const auto [start, end] = sectionRange(zone, section10);
    const QStringList text =
        pdfPages(printPdf([&](tprintjob& job) { job.printRange(zone, start, end - 1, true); }));
    ASSERT_EQ(text.size(), 1);
    const auto headings = sectionHeadings(text);
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].first, 10);
    // The path label of the section with the act's title heads the page.
    EXPECT_TRUE(text[0].contains(QStringLiteral("Zákon o zkoušce zobrazení")));
}

TEST_F(PrintTest, AmendedSectionsOfAVersion) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(viewer::testing::workingDay()), tabs);
    viewer::tviewer* v = loader.openVersion(c().amendedVersion, -1, viewer::kTabAct, 0,
                                            viewer::testing::workingDay());
    ASSERT_NE(v, nullptr);
    int printed = 0;
    const QStringList text =
        pdfPages(printPdf([&](tprintjob& job) { printed = job.printAmendedSections(v->zone); }));
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(text.size(), 1);
    const auto headings = sectionHeadings(text);
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].first, 2);
    // The first heading line is the act label with its title, the second the version's.
    EXPECT_TRUE(text[0].contains(QStringLiteral("10/2020 Sb. Zákon o zkoušce zobrazení")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("11/2021")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("kalendářní rok")));
}

TEST_F(PrintTest, CancellingStopsTheJob) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(viewer::testing::workingDay()), tabs);
    viewer::tviewer* v =
        loader.openVersion(c().firstVersion, -1, viewer::kTabAct, 0, viewer::testing::workingDay());
    ASSERT_NE(v, nullptr);
    int calls = 0;
    printPdf([&](tprintjob& job) {
        job.setStep([&](qint64 done, qint64 total) {
            EXPECT_LE(done, total);
            return ++calls < 2;
        });
        EXPECT_THROW(job.printRange(v->zone, 1, v->zone.document.textLength() - 1, true),
                     tprintcancelled);
    });
    EXPECT_EQ(calls, 2);
}

// A page is begun only when something is drawn on it: lines that fill the first page to its
// bottom leave no empty page behind, and asking for a new page on an empty one adds none.
TEST_F(PrintTest, NoEmptyPageAtTheEndOrOnRequest) {
    int perPage = 0;
    printPdf([&](tprintjob& job) {
        while (job.pageCount() == 1) {
            job.printColumns({QStringLiteral("řádek %1").arg(perPage + 1)}, {0});
            ++perPage;
        }
        --perPage;  // the last line went to the second page
    });
    ASSERT_GT(perPage, 10);
    int pages = 0;
    const QString pdf = printPdf(
        [&](tprintjob& job) {
            for (int i = 0; i < perPage; ++i)
                job.printColumns({QStringLiteral("řádek %1").arg(i + 1)}, {0});
            job.newPage();
        },
        &pages);
    EXPECT_EQ(pages, 1);
    const QStringList text = pdfPages(pdf);
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("řádek %1").arg(perPage)));
}

TEST_F(PrintTest, TooWideTextsAreShortenedToFit) {
    printPdf([&](tprintjob& job) {
        const QString longText(400, QChar(u'W'));
        const QString shown = tprintjob::shortened(longText, job.normalFont(), 500, nullptr);
        EXPECT_LT(shown.size(), longText.size());
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(tprintjob::shortened(QStringLiteral("ab"), job.normalFont(), 5000, nullptr),
                  QStringLiteral("ab"));
    });
}

// The copy of a selection of a loaded act in its clipboard envelope: the selection ends inside
// the bold heading "§ 10", so the fragment ends with the paragraph's close and no style tag
// (tags open only where a chunk reaches its run's end), and the envelope's offsets point at
// "<html>", the end, and the fragment's two ends.
TEST_F(PrintTest, ACopyCutInsideABoldHeadingInItsEnvelope) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(viewer::testing::workingDay()), tabs);
    viewer::tviewer* v =
        loader.openVersion(c().firstVersion, -1, viewer::kTabAct, 0, viewer::testing::workingDay());
    ASSERT_NE(v, nullptr);
    qint32 at = -1;
    for (const viewer::tprovision& p : v->zone.provisions)
        if (p.name == QStringLiteral("§ 10")) at = p.start;
    ASSERT_GE(at, 0);
    // From the end of § 9 into the heading: "...\r\n§ " with the "1" and "0" left out.
    const QString fragment = viewer::selectionHtml(v->zone.document, at - 8, at + 1);
    EXPECT_TRUE(fragment.endsWith(QStringLiteral("'>\r\n§ </p>\r\n"))) << fragment.toStdString();
    EXPECT_FALSE(fragment.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(fragment.contains(QStringLiteral("</b>")));
    const QByteArray envelope = htmlFormatEnvelope(fragment);
    const auto offset = [&envelope](const char* name) {
        const qsizetype i = envelope.indexOf(name) + qsizetype(qstrlen(name));
        EXPECT_TRUE(envelope.mid(i, 10).toLongLong() > 0 && envelope.at(i + 10) == '\r');
        return envelope.mid(i, 10).toLongLong();
    };
    EXPECT_TRUE(envelope.mid(offset("StartHTML:")).startsWith("<html>"));
    EXPECT_EQ(offset("EndHTML:"), envelope.size());
    EXPECT_TRUE(envelope.left(offset("StartFragment:")).endsWith("<!--StartFragment-->\r\n"));
    EXPECT_EQ(
        envelope.mid(offset("StartFragment:"), offset("EndFragment:") - offset("StartFragment:")),
        fragment.toUtf8());
    EXPECT_TRUE(envelope.mid(offset("EndFragment:")).startsWith("<!--EndFragment-->"));
}

// ---- kodex-cli over the demo collection ----

struct tclirun {
    int code = -1;
    QString out;
    QString err;
};

tclirun runCli(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(KODEX_CLI), arguments);
    tclirun r;
    if (!cli.waitForFinished(120000)) return r;
    r.code = cli.exitCode();
    r.out = QString::fromUtf8(cli.readAllStandardOutput());
    r.err = QString::fromUtf8(cli.readAllStandardError());
    return r;
}

TEST_F(PrintTest, CliPrintsTheDemosLargestActAndExportsWhatTheDialogWrites) {
    const QString data = env.path(QStringLiteral("demo"));
    QDir().mkpath(data);
    datagen::generateDemo(data + QStringLiteral("/PREDPISY.FDB"));
    const QString act = QStringLiteral("89/2012");  // the demo's act with the most levels
    const QString pdf = env.path(QStringLiteral("oz.pdf"));
    const tclirun printed = runCli({QStringLiteral("print"), "-d=" + data, act, "--pdf=" + pdf});
    ASSERT_EQ(printed.code, 0) << printed.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
    const QStringList pages = pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(printed.out, QStringLiteral("stran: %1\n").arg(pages.size()));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("89/2012 Sb. Občanský zákoník")));

    // Every section of the table of contents, in its order.
    const tclirun toc = runCli({QStringLiteral("toc"), "-d=" + data, act});
    ASSERT_EQ(toc.code, 0);
    QStringList expected;
    for (const QString& line : toc.out.split(QChar(u'\n')))
        if (line.trimmed().startsWith(QStringLiteral("§"))) expected << line.trimmed();
    ASSERT_GE(expected.size(), 2);
    QString all = pages.join(QChar(u'\n'));
    all.replace(QRegularExpression(QStringLiteral("§\\s*")), QStringLiteral("§ "));
    qsizetype from = 0;
    for (const QString& name : expected) {
        const qsizetype at = all.indexOf(name, from);
        EXPECT_GE(at, from) << name.toStdString();
        if (at >= 0) from = at + name.size();
    }

    // export writes what show writes for the whole text: the export dialog's "Celý text".
    const QString exported = env.path(QStringLiteral("cely.txt"));
    const QString shown = env.path(QStringLiteral("show.txt"));
    ASSERT_EQ(runCli({QStringLiteral("export"), "-d=" + data, act, "--output=" + exported}).code,
              0);
    ASSERT_EQ(runCli({QStringLiteral("show"), "-d=" + data, act, "--output=" + shown}).code, 0);
    QFile a(exported), b(shown);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    const tclirun refused = runCli({QStringLiteral("export"), "-d=" + data, act,
                                    "--output=" + pdf + QStringLiteral("/x.txt")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Chyba při exportu do souboru")));
}

}  // namespace
}  // namespace kodex::output::testing
