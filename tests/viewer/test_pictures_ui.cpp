// The picture window and attached files over a real collection: the window's buttons, sizes,
// keys and caption for one picture, several pictures and a picture that is not a JPEG; saving
// the stored JPEG bytes, copying and printing to a PDF file; the main window's action; attached
// files written once into the work folder, hostile stored names kept inside it, a planted link
// never followed, and the box for a type without a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/config.h"
#include "core/counters.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "core/tempfiles.h"
#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "list/ui/tfkodex.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "viewer/attachedfile.h"
#include "viewer/loader.h"
#include "viewer/ui/tfimage.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"
#include "viewerdb.h"
#include "windowtest.h"

KODEX_GUI_TEST_APPLICATION();

namespace kodex::viewer::ui {
namespace {

using datagen::dayNumber;
using datagen::FormatStream;
using datagen::Provision;
using datagen::storedText;
using testing::samplePicture;

// Ids of rows in OBRAZKY; the sizes chosen below make 21 and 31 fit the screen and 33 (1200 x 900)
// exceed it.
constexpr int kOnePicture = 21;
constexpr int kSmallPicture = 31;
constexpr int kBitmapPicture = 32;  // stored in a format other than JPEG
constexpr int kLargePicture = 33;   // larger than the offscreen screen of 800 x 600

// Ids of attached files, each stored under a name that must be reduced in a different way.
enum tfile { kPdf = 41, kUpward = 42, kAbsolute = 43, kBackslash = 44, kPlanted = 45, kDots = 46 };

// Used both as today and as the working date of the viewer context.
qint32 workingDate() { return dayNumber(2022, 12, 31); }

// "§ n" with a picture between two sentences.
Provision pictureSection(int number, int picture) {
    // The offsets add one per '\n' to the string length, counting each line break as two
    // characters; for number 1 the head has 15 characters and 2 breaks, so the image sits at
    // offset 17, after "Vzor č. 1:", and the bold centred heading ends at 3 + 2 = 5.
    const QString head = QStringLiteral("§ %1\nVzor č. %1:\n").arg(number);
    FormatStream f;
    f.at(0).align(1).bold();
    f.at(int(QStringLiteral("§ %1").arg(number).size()) + 2).boldOff().align(0);
    f.at(int(head.size() + head.count(QLatin1Char('\n')))).image(quint32(picture), 2);
    return {QStringLiteral("par%1").arg(number),
            6,
            u'T',
            QStringLiteral("§ %1").arg(number),
            storedText(head + QStringLiteral("\nKonec vzoru.")),
            f.bytes()};
}

Provision heading(const QString& text) {
    return {QStringLiteral("nadpis"),
            1,
            u'Z',
            QString(),
            storedText(text),
            FormatStream().at(0).align(1).bold().bytes()};
}

// Three acts: 20/2022 with one picture, 21/2022 with a small JPEG, a picture of another format
// and a JPEG larger than the screen, 22/2022 without pictures; and the attached files.
struct tpicturecollection {
    tpicturecollection() {
        // The callback fills the data database; the registers are built afterwards from both the
        // data and temp databases it produced.
        databases = std::make_unique<list::testing::tlistdatabases>([&](datagen::DataBuilder& b) {
            b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
            const int one = b.addAct({0, 20, 2022, 1, 3, dayNumber(2022, 1, 5), 1, 2,
                                      QStringLiteral("Zákon s jedním obrázkem"),
                                      QStringLiteral("Zákon s jedním obrázkem"), false});
            const int many = b.addAct({0, 21, 2022, 1, 3, dayNumber(2022, 1, 5), 3, 4,
                                       QStringLiteral("Zákon se vzory"),
                                       QStringLiteral("Zákon se vzory"), false});
            oneVersion = b.addEvent({0, one, 0, u'A', dayNumber(2022, 2, 1), 1, 1});
            b.addVersion(oneVersion, {heading(QStringLiteral("20/2022 Sb.\nZÁKON")),
                                      pictureSection(1, kOnePicture)});
            manyVersion = b.addEvent({0, many, 0, u'A', dayNumber(2022, 2, 1), 1, 1});
            b.addVersion(
                manyVersion,
                {heading(QStringLiteral("21/2022 Sb.\nZÁKON")), pictureSection(1, kSmallPicture),
                 pictureSection(2, kBitmapPicture), pictureSection(3, kLargePicture)});
            const int plain = b.addAct({0, 22, 2022, 1, 3, dayNumber(2022, 1, 5), 5, 5,
                                        QStringLiteral("Zákon bez obrázků"),
                                        QStringLiteral("Zákon bez obrázků"), false});
            plainVersion = b.addEvent({0, plain, 0, u'A', dayNumber(2022, 2, 1), 1, 1});
            b.addVersion(plainVersion, {heading(QStringLiteral("22/2022 Sb.\nZÁKON"))});
            b.addPicture(kOnePicture, 3, samplePicture(120, 80));
            b.addPicture(kSmallPicture, 3, samplePicture(160, 100));
            // The length is given explicitly because the bytes contain NULs that would otherwise
            // end the literal.
            b.addPicture(kBitmapPicture, 1, QByteArray("BM\x36\0\0\0 not a JPEG", 18));
            b.addPicture(kLargePicture, 3, samplePicture(1200, 900));
            b.addAttachedFile(kPdf, QStringLiteral("Vzor smlouvy.pdf"), pdfBytes());
            // Stored names with a parent path, an absolute path, a backslash and bare "..", all
            // expected to land as plain files in the work folder.
            b.addAttachedFile(kUpward, QStringLiteral("../../x"), QByteArray("upward"));
            b.addAttachedFile(kAbsolute, QStringLiteral("/etc/passwd"), QByteArray("absolute"));
            b.addAttachedFile(kBackslash, QStringLiteral("a\\b"), QByteArray("backslash"));
            b.addAttachedFile(kPlanted, QStringLiteral("planted.txt"), QByteArray("planted"));
            b.addAttachedFile(kDots, QStringLiteral(".."), QByteArray("dots"));
            b.addRelease({1, workingDate(), QStringLiteral("200"), QStringLiteral("2022"),
                          QStringLiteral("Zkušební"), 1});
        });
        registers.build(*databases->tadata, *databases->tatemp);
    }

    // The same bytes are stored for kPdf and compared with the written file.
    static QByteArray pdfBytes() { return QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"); }

    tviewercontext context() const {
        tviewercontext c;
        c.data = databases->tadata.get();
        c.registers = &registers;
        c.today = workingDate();
        c.workingDate = workingDate();
        return c;
    }

    std::unique_ptr<list::testing::tlistdatabases> databases;
    list::tregisters registers;
    qint32 oneVersion = 0;
    qint32 manyVersion = 0;
    qint32 plainVersion = 0;
};

// Built once: building a collection takes a few seconds.
tpicturecollection& collection() {
    // A function-local static is built on first use and shared by every test in the process.
    static tpicturecollection c;
    return c;
}

// A version loaded by the engine into a viewer without a window.
class PictureWindow : public ::testing::Test {
  protected:
    // scope_ is declared after interaction_, so the interaction it refers to is already
    // constructed; options are reset so each test starts from default settings.
    PictureWindow() : scope_(interaction_) { options() = toptions(); }

    txzonerec& load(qint32 idn) {
        // The version is opened into tabs_, and the returned zone belongs to a viewer held there,
        // so it stays usable for the rest of the test.
        tloader loader(collection().context(), tabs_);
        tviewer* viewer = loader.openVersion(idn, -1, kTabAct, 0, workingDate());
        EXPECT_NE(viewer, nullptr);
        return viewer->zone;
    }

    bool visible(Tfimage& window, const char* name) {
        return !window.button(QLatin1String(name))->isHidden();
    }
    bool enabled(Tfimage& window, const char* name) {
        return window.button(QLatin1String(name))->isEnabled();
    }

    TestEnv env_;
    tscriptedinteraction interaction_;
    tinteractionscope scope_;
    tviewertabs tabs_;
};

TEST_F(PictureWindow, OnePictureHasNeitherPreviousNorNext) {
    Tfimage window(load(collection().oneVersion), collection().context());
    window.show();
    ASSERT_EQ(window.pictureCount(), 1);
    EXPECT_EQ(window.current(), 0);
    // Seven buttons with their hints, in order.
    const char* names[] = {"sbsave",     "sbprint",    "sbcopy", "sbfit",
                           "sboriginal", "sbprevious", "sbnext"};
    const char* hints[] = {"Uložit obrázek do souboru",     "Vytisknout obrázek",
                           "Kopírovat obrázek do schránky", "Zmenšit obrázek na obrazovku",
                           "Původní velikost obrázku",      "Jdi na předchozí obrázek",
                           "Jdi na další obrázek"};
    int lastX = -1;
    for (int i = 0; i < 7; ++i) {
        QToolButton* b = window.button(QLatin1String(names[i]));
        ASSERT_NE(b, nullptr) << names[i];
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(hints[i]));
        EXPECT_EQ(b->size(), QSize(28, 28));
        if (!b->isHidden()) {
            EXPECT_GT(b->x(), lastX) << names[i];
            lastX = b->x();
        }
    }
    EXPECT_FALSE(enabled(window, "sbprevious"));
    EXPECT_FALSE(enabled(window, "sbnext"));
    EXPECT_TRUE(enabled(window, "sbsave"));
    // A picture that fits the screen: no size buttons, the client area is the picture + 2 by
    // the picture + the toolbar + 2 (but wide enough for the buttons left).
    EXPECT_FALSE(visible(window, "sbfit"));
    EXPECT_FALSE(visible(window, "sboriginal"));
    // Height 114 = picture 80 + toolbar 32 + border 2; the width may exceed 122 when the buttons
    // need more room.
    EXPECT_EQ(window.height(), 80 + 32 + 2);
    EXPECT_GE(window.width(), 120 + 2);
    EXPECT_TRUE(window.fitted());
    EXPECT_FALSE(window.notDisplayableLabel()->isVisible());
    EXPECT_EQ(window.picture().size(), QSize(120, 80));
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Obrázek (1/1) - 20/2022 Sb. Zákon s jedním obrázkem, § 1"));
    // The picture was loaded into its paragraph, where the text's layout finds it too.
    txzonerec& zone = tabs_.viewers().front()->zone;
    // paragraphOf maps a picture index to the index of the paragraph that holds it.
    const tparagraph& paragraph = zone.document.paragraphs[size_t(window.paragraphOf(0))];
    ASSERT_TRUE(paragraph.bitmap.has_value());
    EXPECT_EQ(paragraph.bitmap->size(), QSize(120, 80));
    EXPECT_FALSE(paragraph.jpeg.isEmpty());
}

// The stored bytes of a picture, read directly.
QByteArray storedPicture(qint32 id) {
    db::Statement query(*collection().databases->tadata);
    // Read past the viewer so the saved file can be compared with the exact stored blob; an empty
    // array stands for a missing row.
    query.prepare(QStringLiteral("select OBRAZEK from OBRAZKY where ID=:ID"));
    query.setInt(QStringLiteral("ID"), id);
    query.execute();
    return query.next() ? query.getBlob(0) : QByteArray();
}

TEST_F(PictureWindow, StepsThroughSeveralPicturesWithButtonsAndKeys) {
    Tfimage window(load(collection().manyVersion), collection().context());
    window.show();
    ASSERT_EQ(window.pictureCount(), 3);
    EXPECT_FALSE(enabled(window, "sbprevious"));
    EXPECT_TRUE(enabled(window, "sbnext"));
    window.button(QStringLiteral("sbnext"))->click();
    EXPECT_EQ(window.current(), 1);
    EXPECT_TRUE(enabled(window, "sbprevious"));
    EXPECT_TRUE(enabled(window, "sbnext"));
    window.button(QStringLiteral("sbnext"))->click();
    EXPECT_EQ(window.current(), 2);
    EXPECT_TRUE(enabled(window, "sbprevious"));
    EXPECT_FALSE(enabled(window, "sbnext"));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Obrázek (3/3) - ")));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("§ 3")));
    window.button(QStringLiteral("sbprevious"))->click();
    EXPECT_EQ(window.current(), 1);

    // Keys: each row starts from the index before it; the ends of the list hold.
    struct tcase {
        int key;
        int expected;
    } cases[] = {{Qt::Key_Backspace, 0}, {Qt::Key_Return, 1}, {Qt::Key_PageUp, 0},
                 {Qt::Key_Left, 0},      {Qt::Key_Enter, 1},  {Qt::Key_PageDown, 2},
                 {Qt::Key_Right, 2},     {Qt::Key_Up, 1},     {Qt::Key_Back, 0},
                 {Qt::Key_Down, 1},      {Qt::Key_Forward, 2}};
    for (const tcase& c : cases) {
        QTest::keyClick(&window, Qt::Key(c.key));
        // std::hex prints the failing key code in hexadecimal.
        EXPECT_EQ(window.current(), c.expected) << std::hex << c.key;
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PictureWindow, APictureLargerThanTheScreenIsCutAndFitted) {
    Tfimage window(load(collection().manyVersion), collection().context());
    window.show();
    // Index 2 is the 1200 x 900 JPEG, larger than the 800 x 600 screen.
    window.showPicture(2);
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(visible(window, "sbfit"));
    EXPECT_TRUE(visible(window, "sboriginal"));
    // The client area asked for is the picture + 2 by the picture + the toolbar + 2; the
    // window with its frame is cut to the screen.
    const QSize frame = window.frameGeometry().size() - window.size();
    // The client asked for is 1200 + 2 by 900 + 32 + 2 = 1202 x 934; with the frame added it is
    // bounded to the available screen size.
    EXPECT_EQ(window.frameGeometry().size(), (QSize(1202, 934) + frame).boundedTo(screen.size()));
    EXPECT_EQ(window.frameGeometry().center(), screen.center());
    // Fitted: no scroll bars, the fit button off.
    EXPECT_TRUE(window.fitted());
    EXPECT_FALSE(enabled(window, "sbfit"));
    EXPECT_TRUE(enabled(window, "sboriginal"));
    EXPECT_EQ(window.scrollBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Original size puts the full 1200 x 900 picture in the scroll area, so both scroll bars get a
    // range.
    window.button(QStringLiteral("sboriginal"))->click();
    EXPECT_FALSE(window.fitted());
    EXPECT_TRUE(enabled(window, "sbfit"));
    EXPECT_FALSE(enabled(window, "sboriginal"));
    EXPECT_EQ(window.scrollBox()->widget()->size(), QSize(1200, 900));
    EXPECT_GT(window.scrollBox()->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(window.scrollBox()->verticalScrollBar()->maximum(), 0);
    // Going to another picture fits again.
    window.previous();
    EXPECT_TRUE(window.fitted());
    EXPECT_FALSE(visible(window, "sbfit"));
}

TEST_F(PictureWindow, APictureThatIsNotAJpegShowsTheLabel) {
    Tfimage window(load(collection().manyVersion), collection().context());
    window.show();
    // Index 1 is the picture stored in a format other than JPEG.
    window.showPicture(1);
    QLabel* label = window.notDisplayableLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Obrázek nelze zobrazit!"));
    EXPECT_TRUE(label->font().bold());
    EXPECT_FALSE(window.scrollBox()->isVisible());
    EXPECT_FALSE(visible(window, "sbfit"));
    EXPECT_FALSE(visible(window, "sboriginal"));
    // With the label the window is the label's height plus the 32-pixel toolbar, without the
    // 2-pixel picture border.
    EXPECT_EQ(window.height(), label->sizeHint().height() + 32);
    EXPECT_TRUE(window.picture().isNull());
    // Nothing to save, copy or print.
    EXPECT_FALSE(enabled(window, "sbsave"));
    EXPECT_FALSE(enabled(window, "sbcopy"));
    EXPECT_FALSE(enabled(window, "sbprint"));
    // There are no JPEG bytes to save, so the call fails and creates no file.
    EXPECT_FALSE(window.savePicture(env_.path(QStringLiteral("none.jpg"))));
    EXPECT_FALSE(QFile::exists(env_.path(QStringLiteral("none.jpg"))));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Obrázek (2/3) - ")));
    // The next picture hides the label again.
    window.next();
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(window.scrollBox()->isVisible());
}

// Replaces the save and print choices for one test.
struct tchoicescope {
    // The static choice hooks are saved on construction and put back on destruction, so a test's
    // replacement does not reach later tests.
    tchoicescope() : save(Tfimage::chooseSaveFile()), print(Tfimage::choosePrinter()) {}
    ~tchoicescope() {
        Tfimage::chooseSaveFile() = save;
        Tfimage::choosePrinter() = print;
    }
    std::function<QString(QWidget*)> save;
    std::function<bool(QPrinter&, QWidget*)> print;
};

TEST_F(PictureWindow, SavingWritesTheStoredJpegBytes) {
    tchoicescope choices;
    Tfimage window(load(collection().oneVersion), collection().context());
    window.show();
    // The target already holds 100000 bytes, more than the picture, so the comparison shows the
    // old file is replaced entirely rather than written over in place.
    const QString target = env_.writeFile(QStringLiteral("vzor.jpg"), QByteArray(100000, 'x'));
    int asked = 0;
    // The hook stands in for the dialog: it counts calls, checks the window is the parent and
    // returns the chosen path.
    Tfimage::chooseSaveFile() = [&](QWidget* parent) {
        ++asked;
        EXPECT_EQ(parent, &window);
        return target;
    };
    window.button(QStringLiteral("sbsave"))->click();
    EXPECT_EQ(asked, 1);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The very bytes of the database, also over a longer file that was there.
    EXPECT_EQ(file.readAll(), storedPicture(kOnePicture));
    file.close();
    // Cancelled: nothing is written.
    QFile::remove(target);
    // An empty path is how the hook reports a cancelled dialog.
    Tfimage::chooseSaveFile() = [](QWidget*) { return QString(); };
    window.button(QStringLiteral("sbsave"))->click();
    EXPECT_FALSE(QFile::exists(target));
    // A file that cannot be written is reported.
    EXPECT_FALSE(window.savePicture(env_.path(QStringLiteral("missing/folder/vzor.jpg"))));
    ASSERT_EQ(interaction_.texts(tinteractionkind::error).size(), 1u);
    // The dialog the user gets.
    std::unique_ptr<QFileDialog> dialog(Tfimage::createSaveDialog(&window));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList{QStringLiteral("Obrázek ve formátu JPEG (*.jpg)")});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("jpg"));
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(PictureWindow, CopiesABitmapAndPrintsToAPdfFile) {
    tchoicescope choices;
    Tfimage window(load(collection().oneVersion), collection().context());
    window.show();
    // The clipboard is cleared first so the size check can only see what the copy put there.
    QGuiApplication::clipboard()->clear();
    window.button(QStringLiteral("sbcopy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(120, 80));

    const QString pdf = env_.path(QStringLiteral("obrazek.pdf"));
    // The printer hook sends output to a PDF file and answers true, as if the print dialog was
    // accepted.
    Tfimage::choosePrinter() = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    window.button(QStringLiteral("sbprint"))->click();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    file.close();
    // The job carries the window's caption; a dialog that is cancelled prints nothing.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(env_.path(QStringLiteral("direct.pdf")));
    // Printing directly with a printer of the test's own lets it read the document name
    // afterwards.
    window.printPicture(printer);
    EXPECT_EQ(printer.docName(), window.windowTitle());
    EXPECT_TRUE(QFile::exists(env_.path(QStringLiteral("direct.pdf"))));
    QFile::remove(pdf);
    // Answering false stands for a cancelled print dialog.
    Tfimage::choosePrinter() = [](QPrinter&, QWidget*) { return false; };
    window.button(QStringLiteral("sbprint"))->click();
    EXPECT_FALSE(QFile::exists(pdf));
}

// The main window's action over the tabs of a real main window.
class PictureAction : public testing::tviewerwindowtest {
  protected:
    PictureAction() : tviewerwindowtest([] { return collection().context(); }) {}
    void open(qint32 idn) {
        // The version is opened into the main window's tabs, which is what enables or disables the
        // action.
        tloader loader(collection().context(), host_);
        ASSERT_NE(loader.openVersion(idn, -1, kTabAct, 0, workingDate()), nullptr);
    }
};

TEST_F(PictureAction, OpensTheWindowModallyForTheActiveActTab) {
    QAction* action = window_.action(QStringLiteral("aimages"));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
    open(collection().plainVersion);
    // An act without pictures leaves the action disabled.
    EXPECT_FALSE(action->isEnabled());
    open(collection().manyVersion);
    EXPECT_TRUE(action->isEnabled());

    // The usage counter with this number must grow by one for each opening of the window.
    const qint32 counted = usageCounters().counter(76);
    QString caption;
    bool modal = false;
    // The action blocks in the modal dialog's own event loop; this zero-delay timer runs inside
    // that loop, records the caption and modality and rejects the dialog so trigger returns. If no
    // modal window appears, modal stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<Tfimage*>(QApplication::activeModalWidget());
        if (shown == nullptr) return;
        caption = shown->windowTitle();
        modal = shown->isModal();
        shown->reject();
    });
    action->trigger();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Obrázek (1/3) - ")));
    EXPECT_EQ(usageCounters().counter(76), counted + 1);
    // The list tab disables it.
    window_.tabs()->setCurrentIndex(0);
    EXPECT_FALSE(action->isEnabled());
}

// ---- Attached files ----

// Replaces the desktop for one test: records what it is asked and answers as told.
struct tdesktopscope {
    // The lambdas capture this, so the scope must stay at one address for its life; the saved
    // desktop is restored on destruction. program set to an empty string means the type has no
    // program, std::nullopt means the desktop cannot be asked.
    tdesktopscope() : saved(attachedFileDesktop()) {
        attachedFileDesktop().defaultProgram = [this](const QString& type) {
            types << type;
            return program;
        };
        attachedFileDesktop().open = [this](const QString& path) {
            opened << path;
            return true;
        };
    }
    ~tdesktopscope() { attachedFileDesktop() = saved; }

    tdesktop saved;
    std::optional<QString> program = QStringLiteral("org.gnome.Evince.desktop");
    QStringList types;
    QStringList opened;
};

class AttachedFiles : public ::testing::Test {
  protected:
    // folder_ is built from env_, which is declared before it, so the test environment exists when
    // its path is taken.
    AttachedFiles() : scope_(interaction_), folder_(env_.path(QStringLiteral("tmp/~kodex"))) {}

    bool open(qint32 id) {
        // The folder is passed with a trailing slash; files_ records every file written so it can
        // be listed.
        return openAttachedFile(*collection().databases->tadata, id, folder_ + QLatin1Char('/'),
                                files_);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool isLink(const QString& path) {
        // lstat looks at the link itself instead of its target, which is what tells a planted link
        // from a regular file.
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
               S_ISLNK(status.st_mode);
    }

    TestEnv env_;
    tscriptedinteraction interaction_;
    tinteractionscope scope_;
    tdesktopscope desktop_;
    ttempfiles files_;
    QString folder_;
};

TEST_F(AttachedFiles, AreWrittenOnceAndOpenedEachTime) {
    ASSERT_TRUE(open(kPdf));
    const QString path = folder_ + QStringLiteral("/Vzor smlouvy.pdf");
    EXPECT_EQ(desktop_.opened, QStringList{path});
    EXPECT_EQ(desktop_.types, QStringList{QStringLiteral("application/pdf")});
    EXPECT_EQ(read(path), tpicturecollection::pdfBytes());
    // The work folder must not be readable by group or others.
    EXPECT_EQ(QFileInfo(folder_).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // The second opening uses the file that is there: it is not written again.
    {
        // Appending to the written file marks it: if a second opening rewrote the file, the
        // appended text would be gone.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("edited by the reader");
    }
    ASSERT_TRUE(open(kPdf));
    EXPECT_EQ(desktop_.opened, (QStringList{path, path}));
    EXPECT_TRUE(read(path).endsWith("edited by the reader"));
    // The file is recorded once even though it was opened twice.
    EXPECT_EQ(files_.paths(), QStringList{path});
    // No row: nothing happens.
    EXPECT_FALSE(open(999));
    EXPECT_EQ(desktop_.opened.size(), 2);
    EXPECT_TRUE(interaction_.records().empty());
    // The desktop's failure is the result.
    attachedFileDesktop().open = [](const QString&) { return false; };
    EXPECT_FALSE(open(kPdf));
    EXPECT_TRUE(interaction_.records().empty());
}

TEST_F(AttachedFiles, HostileNamesStayInsideTheWorkFolder) {
    struct tcase {
        int id;
        const char* name;
        const char* bytes;
    } cases[] = {{kUpward, "x", "upward"},
                 {kAbsolute, "passwd", "absolute"},
                 {kBackslash, "b", "backslash"},
                 {kDots, "priloha", "dots"}};
    for (const tcase& c : cases) {
        desktop_.opened.clear();
        ASSERT_TRUE(open(c.id)) << c.name;
        ASSERT_EQ(desktop_.opened.size(), 1);
        const QFileInfo opened(desktop_.opened.front());
        EXPECT_EQ(opened.absolutePath(), folder_) << c.name;
        EXPECT_EQ(opened.fileName(), QLatin1String(c.name));
        EXPECT_EQ(read(opened.filePath()), QByteArray(c.bytes));
    }
    // Nothing was written one level up from the work folder, where "../../x" would have pointed.
    EXPECT_FALSE(QFile::exists(env_.path(QStringLiteral("x"))));
    // Hidden files are counted too, so the folder holds exactly the four written files.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(AttachedFiles, ANameIsReducedToAPlainFileName) {
    const QString longBase(300, QLatin1Char('a'));
    struct tcase {
        QString stored;
        QString expected;
    } cases[] = {
        {QStringLiteral("Vzor smlouvy.pdf"), QStringLiteral("Vzor smlouvy.pdf")},
        {QStringLiteral("C:\\Data\\příloha č. 1.doc"), QStringLiteral("příloha č. 1.doc")},
        {QStringLiteral("../../../etc/cron.d/job"), QStringLiteral("job")},
        {QStringLiteral("dir/"), QStringLiteral("priloha")},
        {QStringLiteral(""), QStringLiteral("priloha")},
        {QStringLiteral("..."), QStringLiteral("priloha")},
        {QStringLiteral(".pdf"), QStringLiteral("priloha.pdf")},
        {QStringLiteral("\x01\x1f.pdf"), QStringLiteral("priloha.pdf")},
        {QStringLiteral("a\nb\tc\x7f.txt"), QStringLiteral("abc.txt")},
        {QStringLiteral("  mezery.txt  "), QStringLiteral("mezery.txt")},
        {longBase + QStringLiteral(".pdf"),
         QString(251, QLatin1Char('a')) + QStringLiteral(".pdf")},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(attachedFileName(c.stored), c.expected) << c.stored.toStdString();
}

TEST_F(AttachedFiles, APlantedLinkIsNeverFollowed) {
    ASSERT_TRUE(QDir().mkpath(folder_));
    const QString secret = env_.writeFile(QStringLiteral("secret.txt"), "secret");
    const QString planted = folder_ + QStringLiteral("/planted.txt");
    // A link to a file and a link to a file that does not exist yet.
    for (const QString& target : {secret, env_.path(QStringLiteral("created.txt"))}) {
        QFile::remove(planted);
        ASSERT_TRUE(QFile::link(target, planted));
        ASSERT_TRUE(open(kPlanted));
        EXPECT_FALSE(isLink(planted));
        EXPECT_EQ(read(planted), QByteArray("planted"));
    }
    // The link's targets are untouched: the secret keeps its text and the missing target is not
    // created.
    EXPECT_EQ(read(secret), QByteArray("secret"));
    EXPECT_FALSE(QFile::exists(env_.path(QStringLiteral("created.txt"))));
    // The work folder itself replaced by a link: nothing is written through it.
    const QString elsewhere = env_.path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir(folder_).removeRecursively());
    // With the work folder itself a link to another directory, the opening fails and writes
    // nothing there.
    ASSERT_TRUE(QFile::link(elsewhere, folder_));
    EXPECT_FALSE(open(kPdf));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(AttachedFiles, ATypeWithoutAProgramGivesTheBox) {
    // An empty program means the desktop was asked and has none for the type: the file is written
    // but not opened, and one error box appears.
    desktop_.program = QString();
    EXPECT_FALSE(open(kPdf));
    EXPECT_TRUE(desktop_.opened.isEmpty());
    std::vector<QString> errors = interaction_.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    const QString path = folder_ + QStringLiteral("/Vzor smlouvy.pdf");
    // The box is built from lines joined by "\r\n": the failure, the path, and the line naming the
    // type in capitals; the text also names Evince.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Nemohu otevřít soubor\r\n") + path +
                                     QStringLiteral("\r\n\r\nPro otevírání souborů typu PDF není "
                                                    "nastavený žádný program\r\n\r\n")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("PDF")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Evince")));
    // Another type gets the box without the hint; the file was written all the same.
    EXPECT_TRUE(QFile::exists(path));
    interaction_.clear();
    EXPECT_FALSE(open(kBackslash));
    errors = interaction_.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    // The name "b" has no extension, so the type is empty and the line has two spaces where it
    // would stand.
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("typu  není nastavený žádný program")));
    // A desktop that cannot be asked is simply asked to open.
    interaction_.clear();
    // std::nullopt means the default program cannot be asked, so the file is simply opened and the
    // call succeeds.
    desktop_.program = std::nullopt;
    EXPECT_TRUE(open(kPdf));
    EXPECT_TRUE(interaction_.records().empty());
}

// The program that names the desktop's choice is started with its arguments as a list.
TEST_F(AttachedFiles, AsksXdgMimeWithoutAShell) {
    // A script named xdg-mime placed first on PATH records its arguments one per line, prints the
    // given output and exits with the given status. The type with "; rm -rf x" must arrive as a
    // single argument. Empty output gives an empty string, a desktop id is returned without its
    // line break, and a non-zero exit gives std::nullopt.
    const QByteArray path = qgetenv("PATH");
    const QString bin = env_.path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    struct tcase {
        const char* output;
        int status;
        std::optional<QString> expected;
    } cases[] = {{"", 0, QString()},
                 {"org.gnome.Evince.desktop\n", 0, QStringLiteral("org.gnome.Evince.desktop")},
                 {"", 3, std::nullopt}};
    for (const tcase& c : cases) {
        const QString script = env_.writeFile(
            QStringLiteral("bin/xdg-mime"),
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1\"\nprintf '%2'\nexit %3\n")
                .arg(env_.path(QStringLiteral("arguments")),
                     QString::fromLatin1(c.output).trimmed())
                .arg(c.status)
                .toUtf8());
        // Only the owner may read, write and run the script; without the execute bit it could not
        // be started.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        EXPECT_EQ(xdgDefaultProgram(QStringLiteral("application/pdf; rm -rf x")), c.expected)
            << c.output;
        // PATH is restored straight after the call, before the recorded arguments are compared.
        qputenv("PATH", path);
        EXPECT_EQ(read(env_.path(QStringLiteral("arguments"))),
                  QByteArray("query\ndefault\napplication/pdf; rm -rf x\n"));
    }
    // No such program: the desktop cannot be asked.
    qputenv("PATH", QFile::encodeName(env_.path(QStringLiteral("empty"))));
    EXPECT_EQ(xdgDefaultProgram(QStringLiteral("application/pdf")), std::nullopt);
    qputenv("PATH", path);
}

}  // namespace
}  // namespace kodex::viewer::ui
