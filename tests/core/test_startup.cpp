// Start-up values: command-line switches, the private temporary folder, the editorial flag,
// the version texts, and the isolation the test environment provides.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "core/startup.h"
#include "platform/os.h"
#include "support/testenv.h"

namespace kodex {
namespace {

mode_t modeOf(const QString& path) {
    // The status is zero-filled, so a failed lstat gives mode 0 after the recorded failure.
    struct stat status {};
    // lstat, not stat, so a symbolic link reports its own mode and not its target's.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // 07777 keeps the permission bits together with the setuid, setgid and sticky bits, so an
    // extra special bit would also fail a 0700 check.
    return status.st_mode & 07777;
}

// A flag takes '/' or '-' in any letter case, and the rest of the argument must equal the name
// exactly. It may appear anywhere in the list. "=1", a doubled dash, a longer name, '+' and a
// missing prefix all fail, as does an empty list.
TEST(CommandLine, FlagSwitchesNeedExactlyTheName) {
    struct Case {
        QStringList arguments;
        bool testMode;
    };
    const Case cases[] = {
        {{"/TESTMODE"}, true},    {{"-testmode"}, true},  {{"x", "-TestMode"}, true},
        {{"-testmode=1"}, false}, {{"testmode"}, false},  {{"--testmode"}, false},
        {{"-testmodes"}, false},  {{"+testmode"}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tcommandline(c.arguments).flag(QStringLiteral("testmode")), c.testMode)
            << c.arguments.join(' ').toStdString();
    }
}

// A value switch needs the prefix, the exact name and '='. Everything after the first '=' is kept
// unchanged, spaces and further '=' included, and the first matching switch wins. "-d x", "-dd=x",
// "d=y" and another name are not found.
TEST(CommandLine, ValueSwitchesTakeEverythingAfterTheFirstEquals) {
    struct Case {
        QStringList arguments;
        bool found;
        QString value;
    };
    const Case cases[] = {
        {{"-d=C:\\Data\\"}, true, "C:\\Data\\"},
        {{"/D=/srv/kodex"}, true, "/srv/kodex"},
        {{"-d= spaced "}, true, " spaced "},
        {{"-d=a=b"}, true, "a=b"},
        {{"-d="}, true, ""},
        {{"-d=first", "-d=second"}, true, "first"},
        {{"-d", "x"}, false, ""},
        {{"-dd=x", "d=y", "-s=z"}, false, ""},
    };
    for (const Case& c : cases) {
        // The value starts as "stale" so the check shows it is overwritten in every case. When the
        // switch is missing it is cleared to empty.
        QString value = QStringLiteral("stale");
        EXPECT_EQ(tcommandline(c.arguments).value(QStringLiteral("d"), value), c.found)
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(value, c.value) << c.arguments.join(' ').toStdString();
    }
}

TEST(StartupValues, SmallHelpers) {
    // Any run of trailing '/' and '\' is removed, mixed ones too. "/" alone becomes empty, and a
    // path with no separator is unchanged.
    const std::pair<const char*, const char*> folders[] = {
        {"C:\\Data\\", "C:\\Data"},
        {"/srv/data//", "/srv/data"},
        {"/srv/a\\/", "/srv/a"},
        {"rel", "rel"},
        {"/", ""},
    };
    for (auto [in, out] : folders) {
        EXPECT_EQ(withoutTrailingSeparators(QLatin1String(in)), QLatin1String(out)) << in;
    }
    const std::pair<const char*, const char*> versions[] = {
        {"3.6.1.20", "3.6"}, {"3.6", "3.6"}, {"3", "3"}, {"", ""}};
    for (auto [in, out] : versions)
        EXPECT_EQ(shortVersionOf(QLatin1String(in)), QLatin1String(out));
    // Hours do not wrap at a day: 90061 = 25·3600 + 60 + 1 gives "25h 1m 1s". A negative duration
    // prints as zero.
    const std::pair<qint64, const char*> durations[] = {{3725, "1h 2m 5s"},
                                                        {0, "0h 0m 0s"},
                                                        {59, "0h 0m 59s"},
                                                        {90061, "25h 1m 1s"},
                                                        {-4, "0h 0m 0s"}};
    for (auto [seconds, text] : durations) {
        EXPECT_EQ(protocolDuration(seconds), QLatin1String(text)) << seconds;
    }
}

TEST(StartupValues, ComputedFromSwitchesAndEnvironment) {
    // TestEnv points the temporary folder, the documents folder and the system configuration at
    // its own root. The tests below rely on it for every computed path.
    TestEnv env;
    const tstartup values =
        tstartup::compute({QStringLiteral("-d=/srv/kodex/data/\\"), QStringLiteral("/TESTMODE"),
                           QStringLiteral("-Shutdown")});
    EXPECT_EQ(values.dataFolder, QStringLiteral("/srv/kodex/data"));
    EXPECT_TRUE(values.testMode);
    EXPECT_TRUE(values.powerOff);
    EXPECT_FALSE(values.editorial);

    // The private temporary folder is "kodex-" plus the effective user id, under the system
    // temporary path.
    const QString temp =
        QDir::tempPath() + QStringLiteral("/kodex-") + QString::number(::geteuid());
    EXPECT_EQ(values.tempFolder, temp);
    // Compared through canonical paths, so a temporary root reached over a symbolic link still
    // matches the TestEnv folder.
    EXPECT_EQ(QFileInfo(temp).canonicalFilePath(), QDir(env.tempPath()).canonicalPath() +
                                                       QStringLiteral("/kodex-") +
                                                       QString::number(::geteuid()));
    // The computed start creates the temporary folder readable by its owner only.
    EXPECT_EQ(modeOf(temp), 0700u);
    // The work folder is kept with a trailing '/', unlike the data and program folders.
    EXPECT_EQ(values.workFolder, temp + QStringLiteral("/~kodex/"));
    EXPECT_TRUE(QFileInfo(values.workFolder).isDir());
    // The documents folder comes from the platform's documents location, with a trailing '/'.
    EXPECT_EQ(values.documentsFolder, env.documentsPath() + QLatin1Char('/'));

    EXPECT_FALSE(values.programFolder.isEmpty());
    // The program folder has no trailing '/', so appending "/BULLETIN/..." gives a single
    // separator.
    EXPECT_FALSE(values.programFolder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(values.programFolder).isDir());
    EXPECT_EQ(values.bulletinFile,
              values.programFolder + QStringLiteral("/BULLETIN/Bulletin.html"));
    // The version text comes from the KODEX_VERSION_TEXT build definition, and the short form is
    // derived with shortVersionOf.
    EXPECT_EQ(values.versionText, QStringLiteral(KODEX_VERSION_TEXT));
    EXPECT_EQ(values.shortVersion, shortVersionOf(QStringLiteral(KODEX_VERSION_TEXT)));
    EXPECT_EQ(values.userName, effectiveUserName());
    EXPECT_FALSE(values.userName.isEmpty());

    // Computing again accepts the folder it created.
    EXPECT_NO_THROW(tstartup::compute({}));
}

TEST(StartupValues, DataFolderFallsBackToTheProgramFolder) {
    TestEnv env;
    // Neither no arguments nor a bare "-d" without '=' names a data folder, so both fall back to
    // the program folder.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("-d")}}) {
        const tstartup values = tstartup::compute(arguments);
        EXPECT_EQ(values.dataFolder, values.programFolder);
        EXPECT_FALSE(values.testMode);
        EXPECT_FALSE(values.powerOff);
    }
}

TEST(PrivateFolder, RefusesFoldersOthersCanReachOrOwn) {
    TestEnv env;
    const QString created = env.path(QStringLiteral("fresh"));
    // 0077 | 0700 is 0777, which masks every permission bit at creation. A result of 0700
    // therefore means the mode is set after the folder is made.
    const mode_t oldMask = ::umask(0077 | 0700);  // even a hostile umask gives 0700
    EXPECT_NO_THROW(preparePrivateFolder(created));
    ::umask(oldMask);
    EXPECT_EQ(modeOf(created), 0700u);

    const QString wide = env.path(QStringLiteral("wide"));
    ASSERT_EQ(::mkdir(QFile::encodeName(wide).constData(), 0700), 0);
    // chmod sets 0750 exactly, since the umask may have narrowed mkdir's mode. A folder its group
    // can enter is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(wide).constData(), 0750), 0);
    EXPECT_THROW(preparePrivateFolder(wide), std::runtime_error);

    const QString link = env.path(QStringLiteral("link"));
    // The link points at the private folder that was just accepted, yet it is refused, so the link
    // itself is checked and not its target.
    ASSERT_TRUE(QFile::link(created, link));
    EXPECT_THROW(preparePrivateFolder(link), std::runtime_error);

    const QString file = env.writeFile(QStringLiteral("plain"), "x");
    ::chmod(QFile::encodeName(file).constData(), 0600);
    EXPECT_THROW(preparePrivateFolder(file), std::runtime_error);

    // The whole start-up refuses a prepared temporary folder that others may read.
    const QString temp = env.tempPath() + QStringLiteral("/kodex-") + QString::number(::geteuid());
    // A 0755 temporary folder left from before makes the whole start raise instead of being
    // repaired. The work folder below is handled differently.
    ASSERT_EQ(::mkdir(QFile::encodeName(temp).constData(), 0755), 0);
    ::chmod(QFile::encodeName(temp).constData(), 0755);
    EXPECT_THROW(tstartup::compute({}), std::runtime_error);
}

// The start as the operating system answers it, including answers only root could arrange.
TEST(StartupValues, FollowTheSystemsAnswers) {
    // Each override answers with the injected value when one is set and otherwise asks the real
    // system. A mkdirError of 0 means the real folder creation runs.
    class tanswers : public toswrapper {
      public:
        std::optional<unsigned> userId;
        std::optional<QString> login;
        int mkdirError = 0;
        unsigned effectiveUserId() override {
            return userId ? *userId : toswrapper::effectiveUserId();
        }
        QString loginName(unsigned id) override {
            return login ? *login : toswrapper::loginName(id);
        }
        int makeFolder(const QString& path, unsigned mode) override {
            return mkdirError != 0 ? mkdirError : toswrapper::makeFolder(path, mode);
        }
    };
    struct tcase {
        const char* what;
        bool startedBefore;  // a first start made the folders with the real user id
        std::optional<unsigned> userId;
        std::optional<QString> login;
        int mkdirError;
        const char* failure;  // nullptr: the start succeeds
    };
    // A user id that differs from the real one, used to name folders under another id.
    const unsigned other = static_cast<unsigned>(::geteuid()) + 4242;
    const tcase cases[] = {
        {"a login name the system does not know", false, std::nullopt, QString(), 0, nullptr},
        {"a temporary folder another user made", true, other, std::nullopt, 0,
         "patří jinému uživateli"},
        {"a temporary folder that cannot be made", false, std::nullopt, std::nullopt, EACCES,
         "Nemohu vytvořit složku "},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        if (c.startedBefore) {
            // Made with the real user's id, then seen under the injected one.
            const QString made =
                env.tempPath() + QStringLiteral("/kodex-") + QString::number(other);
            ASSERT_EQ(::mkdir(QFile::encodeName(made).constData(), 0700), 0);
        }
        tanswers answers;
        answers.userId = c.userId;
        answers.login = c.login;
        answers.mkdirError = c.mkdirError;
        // The injected answers stay in force while the scope lives. It is declared after
        // `answers`, so it ends before they are destroyed.
        tscopedos scope(answers);
        if (c.failure == nullptr) {
            const tstartup values = tstartup::compute({});
            EXPECT_TRUE(values.userName.isEmpty());
            continue;
        }
        try {
            tstartup::compute({});
            ADD_FAILURE() << "the start did not fail";
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.failure))) << e.what();
            // privateTempFolder() is evaluated while the injected answers are active, so the
            // message must name the path built from the injected id.
            EXPECT_TRUE(message.contains(privateTempFolder())) << e.what();
        }
    }
}

TEST(StartupValues, AWorkFolderLeftOpenByAnEarlierVersionIsMadePrivate) {
    TestEnv env;
    // The work folder sits inside a correctly private temporary folder but is opened to 0755 by
    // chmod. The start then narrows it to 0700 instead of refusing.
    const QString temp = privateTempFolder();
    ASSERT_EQ(::mkdir(QFile::encodeName(temp).constData(), 0700), 0);
    const QString work = temp + QStringLiteral("/~kodex");
    ASSERT_EQ(::mkdir(QFile::encodeName(work).constData(), 0755), 0);
    ::chmod(QFile::encodeName(work).constData(), 0755);
    const tstartup values = tstartup::compute({});
    EXPECT_EQ(values.workFolder, work + QLatin1Char('/'));
    EXPECT_EQ(modeOf(work), 0700u);
}

TEST(PrivateFolder, RefusesAFolderOfAnotherUser) {
    // Only root can hand a folder to another user id, so the test is skipped for anyone else.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    TestEnv env;
    const QString foreign = env.path(QStringLiteral("foreign"));
    ASSERT_EQ(::mkdir(QFile::encodeName(foreign).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
    EXPECT_THROW(preparePrivateFolder(foreign), std::runtime_error);
}

// The flag is read from a settings file under the system configuration folder that TestEnv sets.
// -1, 1 and True count as set. 0, false, any other word, a missing key and a missing file count as
// not set. A [General] section header reads the same as none.
TEST(EditorialFlag, ReadFromTheSystemWideSettings) {
    struct Case {
        const char* content;  // nullptr: no settings file at all
        bool editorial;
    };
    const Case cases[] = {
        {nullptr, false},
        {"Redakce=-1\n", true},
        {"Redakce=1\n", true},
        {"Redakce=0\n", false},
        {"[General]\nRedakce=True\n", true},
        {"Redakce=false\n", false},
        {"Redakce=ano\n", false},
        {"Sbirka=/srv/export\n", false},
    };
    for (const Case& c : cases) {
        TestEnv env;
        if (c.content) env.writeFile(QStringLiteral("xdg/Tolvaro.conf"), c.content);
        EXPECT_EQ(readEditorialFlag(), c.editorial) << (c.content ? c.content : "(none)");
        // The computed start values carry the same flag as the direct read.
        EXPECT_EQ(tstartup::compute({}).editorial, c.editorial);
    }
}

TEST(TestEnvironment, IsolatesAndRestoresTheEnvironment) {
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    // TMPDIR's value and whether it was set are kept separately, so restoring an unset variable
    // can be told apart from restoring an empty one.
    const bool tmpWasSet = qEnvironmentVariableIsSet("TMPDIR");
    QString root;
    {
        TestEnv env;
        root = env.root();
        // Inside the scope the temporary path, the documents location and XDG_CONFIG_DIRS all
        // point into the TestEnv root.
        EXPECT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(env.tempPath()).canonicalPath());
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                  env.documentsPath());
        EXPECT_EQ(QFile::decodeName(qgetenv("XDG_CONFIG_DIRS")), env.systemConfigPath());
    }
    // Leaving the scope restores TMPDIR exactly and removes the whole root folder.
    EXPECT_EQ(qEnvironmentVariableIsSet("TMPDIR"), tmpWasSet);
    EXPECT_EQ(qgetenv("TMPDIR"), tmpBefore);
    EXPECT_FALSE(QFileInfo::exists(root));
}

}  // namespace
}  // namespace kodex
