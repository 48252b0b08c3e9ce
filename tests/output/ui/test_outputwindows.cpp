// Export and print through the main window's actions over the demo collection: the export
// dialog's choices and file names on the list tab and on an act tab, the overwrite question,
// a refused target; the print dialog's printers (a PDF file with no printer installed), the
// refused 1,001 copies, the question before a very long text, and a printout read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "app/outputwiring.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "datagen/builder.h"
#include "datagen/demo.h"
#include "datagen/formatstream.h"
#include "list/actlist.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/tfkodex.h"
#include "output/export.h"
#include "output/ui/tfprint.h"
#include "support/guiapp.h"
#include "support/modalsteps.h"
#include "support/testenv.h"
#include "viewer/storedtext.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"

KODEX_GUI_TEST_APPLICATION();

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using tstep = kodex::testing::tmodalstep;

// Returns an empty array when the file cannot be opened, so a target that was never written
// compares unequal to any non-empty expected content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a whole main window over a freshly written collection for each test, with the export and
// print actions wired to the viewer tab host, and with every message box going to the scripted
// interaction, whose recorded texts the tests check.
class OutputWindows : public ::testing::Test {
  protected:
    // The process-wide options, usage counters and registers are reset first, so a value left by
    // an earlier test in the same process cannot change this one's dialogs.
    void SetUp() override {
        options() = toptions{};
        options().intro = false;
        usageCounters() = tusagecounters{};
        list::registers() = list::tregisters();
        const QString folder = env.path(u"data"_s);
        QDir().mkpath(folder);
        writeData(folder + u"/PREDPISY.FDB"_s);
        // The interaction scope is installed before the data and window are built, so any question
        // or error raised while they start up is recorded by the scripted interaction too.
        scope = std::make_unique<tinteractionscope>(interaction);
        // In editorial mode the settings file naming "Redakce" and the "Sbirka" root is written
        // before tstartup::compute and the window exist; the editorial test then expects export
        // paths under env's "sbirka" folder.
        if (editorial())
            env.writeFile(u"xdg/Tolvaro.conf"_s, "[General]\nRedakce=true\nSbirka=" +
                                                     env.path(u"sbirka"_s).toUtf8() + "\n");
        // The startup is computed from a "-d=" argument naming the data folder, as a command line
        // would give it, and stored as the current one for code that reads it from there.
        startup = tstartup::compute({u"-d="_s + folder});
        tstartup::current() = startup;
        window = std::make_unique<list::ui::Tfkodex>(startup);
        hooks = std::make_unique<list::ui::tkodexdatahooks>(*window, nullptr);
        data = std::make_unique<list::Tdata>(startup, interaction, hooks.get());
        // The window gets the data before create() runs; a failed create ends SetUp here with the
        // data's failure text, and TearDown still runs.
        window->attachData(data.get());
        ASSERT_TRUE(data->create()) << data->failure().toStdString();
        options().intro = false;
        window->dataCreated();
        // The show-all filter puts every act on the list, so the list-tab tests can compare
        // against data->list row by row.
        data->currentFilter = data->showAllFilterRec;
        data->applyCurrentFilter(data->areaName);
        host = std::make_unique<viewer::ui::tviewertabhost>(
            *window, viewer::ui::tviewertabhost::contextOf(*data));
        // Connects the window's output actions to the window and the tab host; without it
        // "aexport" and "aprint" would open no dialog for the steps to answer.
        app::connectOutput(*window, *host);
        // Showing the window and waiting until it is exposed lets its modal dialogs open over a
        // visible parent before any action is triggered.
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The publisher's editors' mode ("Redakce" in the machine settings) with its export root.
    virtual bool editorial() const { return false; }
    // The collection: the demo unless a suite needs another.
    virtual void writeData(const QString& path) { datagen::generateDemo(path); }

    // The host goes first, then the window is detached from the data before the data is destroyed,
    // so the window never holds a dangling data pointer; the interaction scope is dropped last so
    // anything shown during teardown is still recorded.
    void TearDown() override {
        host.reset();
        if (window) window->attachData(nullptr);
        data.reset();
        window.reset();
        hooks.reset();
        scope.reset();
    }

    // Triggers action while steps answer the modal windows by their objectName; a window with
    // no step is closed with Storno.
    void drive(const char* action, const std::map<QString, tstep>& steps) {
        // The action is found by its objectName; a disabled action is reported but still
        // triggered, and the names of the modal windows that appear are appended to seen.
        QAction* a = window->action(QLatin1String(action));
        EXPECT_TRUE(a->isEnabled()) << action;
        kodex::testing::answerModals([a] { a->trigger(); }, steps, seen);
    }

    template <class T>
    static T* child(QWidget* parent, const char* name) {
        // A missing child fails the test with its name but still returns null, so the next call on
        // it ends the test.
        T* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }

    // Opens 89/2012 in a tab.
    viewer::ui::tviewkodex* openCivilCode() {
        // Scans every registered act for number 89 of 2012; if none matches, id stays 0 and
        // openAct is asked for that.
        qint32 id = 0;
        const list::tregisters& r = list::registers();
        for (qint32 i = 0; i < r.acts.count(); ++i)
            if (r.acts.at(i).number == 89 && r.acts.at(i).year == 2012) id = r.acts.at(i).id;
        viewer::ui::tviewtabsheet* sheet = host->openAct(id);
        return sheet != nullptr ? sheet->viewer() : nullptr;
    }

    std::vector<QString> texts(tinteractionkind kind) const { return interaction.texts(kind); }

    TestEnv env;
    tstartup startup;
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::ui::Tfkodex> window;
    std::unique_ptr<list::ui::tkodexdatahooks> hooks;
    std::unique_ptr<list::Tdata> data;
    std::unique_ptr<viewer::ui::tviewertabhost> host;
    // Collects the objectNames of modal windows across every drive call in a test, in the order
    // they appeared.
    QStringList seen;
};

TEST_F(OutputWindows, TheListTabExportsTheList) {
    const QString target = env.path(u"out/seznam.txt"_s);
    drive("aexport", {{u"Tfexport"_s, [&](QDialog* d) {
                           EXPECT_EQ(d->windowTitle(), u"Export do textového souboru"_s);
                           EXPECT_TRUE(child<QRadioButton>(d, "rbseznam")->isChecked());
                           // On the list tab only the list can be exported: every part of an act's
                           // text is disabled.
                           for (const char* name : {"rbparagraf", "rbvybrany", "rbcely", "rbobsah"})
                               EXPECT_FALSE(child<QRadioButton>(d, name)->isEnabled()) << name;
                           EXPECT_EQ(child<QLineEdit>(d, "esoubor")->text(),
                                     startup.documentsFolder + u"seznam.txt"_s);
                           child<QLineEdit>(d, "esoubor")->setText(target);
                           QTest::mouseClick(child<QPushButton>(d, "bexport"), Qt::LeftButton);
                       }}});
    EXPECT_EQ(seen.first(), u"Tfexport"_s);
    EXPECT_EQ(texts(tinteractionkind::information),
              std::vector<QString>{u"Export proběhl úspěšně"_s});
    // The file holds the list's text converted by output::ansiBytes, byte for byte.
    EXPECT_EQ(readAll(target), output::ansiBytes(data->list->listAsText()));
}

TEST_F(OutputWindows, AnActTabAsksBeforeOverwritingAndReportsARefusedTarget) {
    viewer::ui::tviewkodex* view = openCivilCode();
    ASSERT_NE(view, nullptr);
    const QString existing = env.writeFile(u"out/oz.txt"_s, "old");
    // First No to the overwrite question: the dialog stays; then Yes.
    interaction.pushAnswer(false);
    interaction.pushAnswer(true);
    int clicks = 0;
    drive("aexport", {{u"Tfexport"_s, [&](QDialog* d) {
                           if (clicks == 0) {
                               EXPECT_TRUE(child<QRadioButton>(d, "rbcely")->isChecked());
                               EXPECT_FALSE(child<QRadioButton>(d, "rbvybrany")->isEnabled());
                               EXPECT_FALSE(child<QRadioButton>(d, "rbseznam")->isEnabled());
                               EXPECT_EQ(child<QLineEdit>(d, "esoubor")->text(),
                                         startup.documentsFolder + u"Sb._89_2012.txt"_s);
                               EXPECT_GT(child<QComboBox>(d, "cbparagraf")->count(), 1);
                               child<QLineEdit>(d, "esoubor")->setText(existing);
                           }
                           // The step clicks Export on its first two calls only; after the Yes the
                           // dialog closes, so clicks ends at 2 and the test checks exactly that.
                           if (clicks < 2)
                               QTest::mouseClick(child<QPushButton>(d, "bexport"), Qt::LeftButton);
                           ++clicks;
                       }}});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(texts(tinteractionkind::question).size(), 2u);
    EXPECT_EQ(texts(tinteractionkind::question)[0], u"Soubor již existuje\r\nPřepsat?"_s);
    // The overwritten file holds viewer::encodeText of the whole text of the act, replacing the
    // "old" content written before.
    EXPECT_EQ(readAll(existing), viewer::encodeText(view->zone().wholeText()));

    // A name under a file cannot be written: the error box, nothing under the name.
    interaction.clear();
    // The path lies under a regular file, so no folder can be made for it and the write must fail.
    const QString refused = existing + u"/pod.txt"_s;
    drive("aexport", {{u"Tfexport"_s, [&](QDialog* d) {
                           child<QLineEdit>(d, "esoubor")->setText(refused);
                           QTest::mouseClick(child<QPushButton>(d, "bexport"), Qt::LeftButton);
                       }}});
    ASSERT_EQ(texts(tinteractionkind::error).size(), 1u);
    EXPECT_TRUE(
        texts(tinteractionkind::error)[0].startsWith(u"Chyba při exportu do souboru\r\n\r\n"_s));
    EXPECT_FALSE(QFile::exists(refused));
}

TEST_F(OutputWindows, PrintingRefusesTooManyCopiesAndPrintsToAPdfFile) {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    viewer::ui::tviewkodex* view = openCivilCode();
    ASSERT_NE(view, nullptr);
    const QString pdf = env.path(u"tisk.pdf"_s);
    int round = 0;
    drive("aprint", {{u"Tfprint"_s, [&](QDialog* d) {
                          auto* printers = child<QComboBox>(d, "cbtiskarna");
                          // The PDF printer is the last entry of the printer list, whatever
                          // printers are installed.
                          EXPECT_EQ(printers->itemText(printers->count() - 1),
                                    output::ui::kPdfPrinter);
                          EXPECT_EQ(child<QLabel>(d, "lstav")->text(), u"Připravena"_s);
                          auto* copies = child<QSpinBox>(d, "sekopie");
                          // Round 0 asks for 1,001 copies, which enables the collate box and makes
                          // Print raise the copies error while the dialog stays; round 1 sets one
                          // copy, the PDF file and the whole text, and that Print closes the
                          // dialog, so round ends at 2.
                          if (round == 0) {
                              EXPECT_FALSE(child<QCheckBox>(d, "chkompletovat")->isEnabled());
                              copies->setValue(1001);
                              EXPECT_TRUE(child<QCheckBox>(d, "chkompletovat")->isEnabled());
                          } else if (round == 1) {
                              copies->setValue(1);
                              child<QLineEdit>(d, "esouborpdf")->setText(pdf);
                              child<QRadioButton>(d, "rbcely")->setChecked(true);
                          }
                          if (round < 2)
                              QTest::mouseClick(child<QPushButton>(d, "btisk"), Qt::LeftButton);
                          ++round;
                      }}});
    EXPECT_EQ(round, 2);
    EXPECT_EQ(texts(tinteractionkind::error),
              std::vector<QString>{u"Počet kopií musí být mezi 1 a 1000"_s});
    QProcess text;
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(u"Občanský zákoník"_s));
    EXPECT_TRUE(printed.contains(u"Znění platné od"_s));
    // Only the finished file stands in the folder: it was written under another name.
    EXPECT_EQ(QDir(env.root()).entryList({u"*.pdf"_s}, QDir::Files | QDir::Hidden),
              QStringList{u"tisk.pdf"_s});

    // A PDF under a file cannot be written: the error box, nothing under the name.
    interaction.clear();
    // writeFile returns the path of the file it wrote; a PDF path under that file cannot be
    // created.
    const QString refused = env.writeFile(u"soubor"_s, "x") + u"/tisk.pdf"_s;
    drive("aprint", {{u"Tfprint"_s, [&](QDialog* d) {
                          auto* printers = child<QComboBox>(d, "cbtiskarna");
                          printers->setCurrentIndex(printers->count() - 1);
                          child<QLineEdit>(d, "esouborpdf")->setText(refused);
                          QTest::mouseClick(child<QPushButton>(d, "btisk"), Qt::LeftButton);
                      }}});
    ASSERT_EQ(texts(tinteractionkind::error).size(), 1u);
    EXPECT_TRUE(texts(tinteractionkind::error)[0].startsWith(u"Tiskárnu nelze použít"_s));
    EXPECT_FALSE(QFile::exists(refused));
}

// The dialog is built directly from a setup rather than through the main window's action, so
// accept() can be called on it repeatedly.
TEST_F(OutputWindows, AVeryLongWholeTextIsPrintedOnlyWhenTheUserAgrees) {
    output::ui::tprintsetup setup;
    setup.textLength = output::ui::kLongText;
    setup.pdfFileName = env.path(u"dlouhy.pdf"_s);
    output::ui::Tfprint dialog(setup);
    child<QComboBox>(&dialog, "cbtiskarna")
        ->setCurrentIndex(child<QComboBox>(&dialog, "cbtiskarna")->count() - 1);
    ASSERT_TRUE(child<QRadioButton>(&dialog, "rbcely")->isChecked());
    interaction.pushAnswer(false);
    // With a text of kLongText characters, accept() first asks the question; the No queued above
    // leaves the dialog rejected and the Yes queued next accepts it.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(texts(tinteractionkind::question),
              std::vector<QString>{u"Text je příliš dlouhý, opravdu vytisknout?"_s});
    interaction.pushAnswer(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One character shorter asks nothing.
    interaction.clear();
    // At kLongText - 1 characters the question is not asked, so kLongText is the first length that
    // asks.
    setup.textLength = output::ui::kLongText - 1;
    output::ui::Tfprint shorter(setup);
    shorter.accept();
    EXPECT_TRUE(texts(tinteractionkind::question).empty());
}

TEST_F(OutputWindows, TheListTabPrintsTheListInColumns) {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    const QString pdf = env.path(u"seznam.pdf"_s);
    drive("aprint", {{u"Tfprint"_s, [&](QDialog* d) {
                          EXPECT_TRUE(child<QRadioButton>(d, "rbseznam")->isChecked());
                          EXPECT_FALSE(child<QRadioButton>(d, "rbcely")->isEnabled());
                          auto* printers = child<QComboBox>(d, "cbtiskarna");
                          printers->setCurrentIndex(printers->count() - 1);
                          child<QLineEdit>(d, "esouborpdf")->setText(pdf);
                          QTest::mouseClick(child<QPushButton>(d, "btisk"), Qt::LeftButton);
                      }}});
    QProcess text;
    // With -layout pdftotext keeps each printed row's columns on one output line, which the
    // row-by-row comparison below relies on.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(u'\n');
    // One line a row in the list's order: title, number, year and periodical.
    QStringList rows;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) rows << line.simplified();
    ASSERT_EQ(rows.size(), data->list->rowCount());
    for (int i = 0; i < rows.size(); ++i) {
        const list::tlistrow& r = data->list->row(i);
        // Only the first 20 characters of the title are checked, so a title shortened to fit its
        // column still matches.
        EXPECT_TRUE(rows[i].startsWith(r.nazev.left(20))) << rows[i].toStdString();
        EXPECT_TRUE(rows[i].contains(u"%1 %2"_s.arg(*r.cislo).arg(*r.rok)))
            << rows[i].toStdString();
    }
}

// Runs the same fixture in editorial mode: the overridden editorial() makes SetUp write the
// settings with "Redakce" and the "Sbirka" export root.
class EditorialOutputWindows : public OutputWindows {
  protected:
    bool editorial() const override { return true; }
};

TEST_F(EditorialOutputWindows, EditorsExportTheirTextAndRunTheBulkExport) {
    viewer::ui::tviewkodex* view = openCivilCode();
    ASSERT_NE(view, nullptr);
    // Queued for the question asked before the editors' export dialog; the test checks below that
    // this question came first.
    interaction.pushAnswer(true);  // "Zobrazit export pro redakci?"
    QString proposed;
    drive("aexport", {{u"Tfexport"_s, [&](QDialog* d) {
                           EXPECT_TRUE(child<QRadioButton>(d, "rbcely")->isChecked());
                           proposed = child<QLineEdit>(d, "esoubor")->text();
                           QTest::mouseClick(child<QPushButton>(d, "bexport"), Qt::LeftButton);
                       }}});
    ASSERT_FALSE(texts(tinteractionkind::question).empty());
    EXPECT_TRUE(texts(tinteractionkind::question)[0].startsWith(u"Zobrazit export pro redakci?"_s));
    // The proposed file name lies under the "sbirka" root, in Kodexy, then the year, then a folder
    // built from the act's number and year.
    EXPECT_TRUE(proposed.startsWith(env.path(u"sbirka/Kodexy/2012/089012/Sb_089012_"_s)))
        << proposed.toStdString();
    // The written file holds exactly what output::exportBytes produces for the whole text of the
    // open act's zone.
    EXPECT_EQ(readAll(proposed),
              output::exportBytes(view->zone(), output::tpart::whole, -1, true, false));

    // The bulk export asks first (No is the default), then writes every version.
    interaction.clear();
    QAction* bulk = window->action(u"aexporthromadny"_s);
    EXPECT_TRUE(bulk->isVisible());
    // The first run is answered No: the bulk export must then report nothing, which the empty
    // information list below checks.
    interaction.pushAnswer(false);
    drive("aexporthromadny", {});
    EXPECT_EQ(texts(tinteractionkind::question),
              std::vector<QString>{u"Chcete spustit hromadný export textů?"_s});
    EXPECT_TRUE(texts(tinteractionkind::information).empty());
    interaction.pushAnswer(true);
    drive("aexporthromadny", {});
    ASSERT_EQ(texts(tinteractionkind::information).size(), 1u);
    const QString report = texts(tinteractionkind::information)[0];
    EXPECT_TRUE(report.startsWith(u"Hromadný export textů je ukončen\r\n\r\nDoba trvání: "_s));
    // The report ends with the error count, which must be 0 for the demo collection.
    EXPECT_TRUE(report.endsWith(u"Počet chyb: 0"_s)) << report.toStdString();
    EXPECT_TRUE(QFile::exists(proposed));
}

// One long act: printing it takes long enough for the progress window to show.
class LongActOutputWindows : public OutputWindows {
  protected:
    // Writes a collection of one periodical and one act with a single version, long enough that
    // printing it outlasts the progress window's delay.
    void writeData(const QString& path) override {
        using namespace datagen;
        DataBuilder b(path);
        b.addPeriodical({1, u"Sbírka zákonů"_s, u"Sb."_s, 0});
        const int act = b.addAct({0, 1, 2020, 1, 1, dayNumber(2020, 1, 1), 1, 900,
                                  u"Dlouhý zákon"_s, u"Dlouhý zákon"_s, false});
        const int event = b.addEvent({0, act, 0, u'A', dayNumber(2020, 1, 1), 1, 1});
        std::vector<Provision> provisions;
        const QString sentence =
            u"Tento odstavec je dlouhý, aby se tisk předpisu protáhl na mnoho "
            "stran a bylo vidět, jak daleko je."_s;
        // Each of the 4,000 provisions carries a "§ n" heading and two paragraphs built from the
        // same long sentence, three copies of it in all.
        for (int n = 1; n <= 4000; ++n)
            provisions.push_back({u"par%1"_s.arg(n), 6, u'T', u"§ %1"_s.arg(n),
                                  storedText(u"§ %1\n(1) %2 %2\n(2) %2"_s.arg(n).arg(sentence)),
                                  QByteArray()});
        b.addVersion(event, provisions);
        b.addRelease({1, dayNumber(2021, 1, 1), u"1"_s, u"2021"_s, u"Zkušební"_s, 1});
        b.finish();
    }
};

TEST_F(LongActOutputWindows, PrintingShowsProgressAndCanBeCancelled) {
    // The collection holds a single act, so the first entry of the registers is it.
    qint32 id = list::registers().acts.at(0).id;
    viewer::ui::tviewtabsheet* sheet = host->openAct(id);
    ASSERT_NE(sheet, nullptr);
    const QString pdf = env.path(u"dlouhy.pdf"_s);
    // The text is long: the question before it is answered Yes.
    interaction.pushAnswer(true);
    bool cancelled = false;
    // Two steps: the print dialog chooses the PDF printer, the file and the whole text; the
    // progress window's step then clicks its button once.
    drive("aprint", {{u"Tfprint"_s,
                      [&](QDialog* d) {
                          auto* printers = child<QComboBox>(d, "cbtiskarna");
                          printers->setCurrentIndex(printers->count() - 1);
                          child<QLineEdit>(d, "esouborpdf")->setText(pdf);
                          child<QRadioButton>(d, "rbcely")->setChecked(true);
                          QTest::mouseClick(child<QPushButton>(d, "btisk"), Qt::LeftButton);
                      }},
                     {u"Tfprogress"_s, [&](QDialog* d) {
                          // The window shows while the pages are printed: Storno stops them.
                          if (cancelled) return;
                          auto* bar = d->findChild<QProgressBar*>();
                          ASSERT_NE(bar, nullptr);
                          QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
                          cancelled = true;
                      }}});
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(seen.contains(u"Tfprogress"_s));
    EXPECT_EQ(texts(tinteractionkind::question),
              std::vector<QString>{u"Text je příliš dlouhý, opravdu vytisknout?"_s});
    // A cancelled print shows no error box, and the PDF check below expects no file under either
    // the final or a temporary name.
    EXPECT_TRUE(texts(tinteractionkind::error).empty());
    // Nothing is left: neither the file nor its temporary name.
    EXPECT_TRUE(QDir(env.root()).entryList({u"*.pdf"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
