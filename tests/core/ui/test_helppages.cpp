// Help pages against the code: every topic number the program asks for has its page among the
// pages built into the program, every page can be reached from the contents, and an installed
// program finds the pages of a system-wide installation.
//
// The topic numbers are read from the sources, so that a dialog given a new number without a
// page fails here. They are written in three forms: a function whose name holds "help"
// (helpContext, helpTopic) returning them, a literal passed to bindHelpKey or requestHelp, and
// the constants of core/ui/helptopics.h.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "core/startup.h"
#include "core/ui/help.h"
#include "support/testenv.h"

using namespace kodex;
using namespace kodex::ui;

namespace {

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// The three-digit numbers in text.
QSet<int> numbersIn(const QString& text) {
    QSet<int> numbers;
    static const QRegularExpression number(QStringLiteral("\\b([1-9][0-9]{2})\\b"));
    for (const QRegularExpressionMatch& m : number.globalMatch(text))
        numbers.insert(m.captured(1).toInt());
    return numbers;
}

// The body of the function whose opening brace is at open, braces balanced.
QString bodyFrom(const QString& text, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{')) ++depth;
        if (text[i] == QLatin1Char('}') && --depth == 0) return text.mid(open, i - open + 1);
    }
    return text.mid(open);
}

struct ttopicuses {
    QSet<int> fromHelpFunctions, fromLiteralCalls, fromConstants;
    // Help calls whose argument is none of these forms (the help functions' own declarations
    // and definitions aside).
    QStringList unreadableCalls;
};

ttopicuses topicsInSources() {
    ttopicuses uses;
    static const QRegularExpression helpFunction(
        QStringLiteral("\\b\\w*[Hh]elp\\w*\\s*\\([^()]*\\)\\s*(const\\s*)?\\{"));
    static const QRegularExpression helpCall(
        QStringLiteral("\\b(bindHelpKey\\s*\\([^,;]*,|requestHelp\\s*\\()\\s*([^;]*?)\\)\\s*;"));
    // A call of a help function as the argument: its numbers are read from its body.
    static const QRegularExpression helpFunctionCall(QStringLiteral("^\\w*[Hh]elp\\w*\\(.*\\)$"));
    static const QRegularExpression constant(
        QStringLiteral("constexpr\\s+int\\s+\\w+\\s*=\\s*([0-9]+)\\s*;"));
    QDirIterator it(QStringLiteral(KODEX_SOURCE_DIR "/src"), {"*.h", "*.cpp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = readText(path);
        for (const QRegularExpressionMatch& m : helpFunction.globalMatch(text))
            uses.fromHelpFunctions.unite(numbersIn(bodyFrom(text, m.capturedEnd() - 1)));
        for (const QRegularExpressionMatch& m : helpCall.globalMatch(text)) {
            const QString argument = m.captured(2).trimmed();
            bool literal = false;
            const int topic = argument.toInt(&literal);
            if (literal)
                uses.fromLiteralCalls.insert(topic);
            else if (!helpFunctionCall.match(argument).hasMatch() &&
                     !argument.contains(QLatin1String("helptopic::")) &&
                     !path.contains(QLatin1String("core/ui/help.")))
                uses.unreadableCalls << path + QStringLiteral(": ") + m.captured(0);
        }
        if (path.endsWith(QLatin1String("core/ui/helptopics.h")))
            for (const QRegularExpressionMatch& m : constant.globalMatch(text))
                uses.fromConstants.insert(m.captured(1).toInt());
    }
    return uses;
}

// The page names a page links to.
QStringList linksOf(const QString& page) {
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+\\.html)\""));
    for (const QRegularExpressionMatch& m : href.globalMatch(page)) links << m.captured(1);
    return links;
}

}  // namespace

TEST(HelpPages, EveryTopicUsedInTheCodeHasABuiltInPage) {
    const ttopicuses uses = topicsInSources();
    // Each form of use is present, so an extraction that silently finds nothing fails too.
    ASSERT_FALSE(uses.fromHelpFunctions.isEmpty());
    ASSERT_FALSE(uses.fromConstants.isEmpty());
    EXPECT_TRUE(uses.unreadableCalls.isEmpty())
        << uses.unreadableCalls.join(QLatin1Char('\n')).toStdString();

    QSet<int> topics = uses.fromHelpFunctions;
    topics.unite(uses.fromLiteralCalls).unite(uses.fromConstants);
    for (int topic : topics)
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/%1.html").arg(topic)))
            << "topic " << topic << " has no page";
}

TEST(HelpPages, EveryPageIsReachableFromTheContentsAndEveryLinkLeadsToAPage) {
    QSet<QString> pages;
    QDirIterator it(QStringLiteral(":/help"), {"*.html"}, QDir::Files);
    while (it.hasNext()) pages.insert(QFileInfo(it.next()).fileName());
    ASSERT_TRUE(pages.contains(QLatin1String(kHelpContentsPage)));

    QSet<QString> reached{QLatin1String(kHelpContentsPage)};
    QStringList toVisit{QLatin1String(kHelpContentsPage)};
    while (!toVisit.isEmpty()) {
        const QString name = toVisit.takeFirst();
        const QString page = readText(QStringLiteral(":/help/") + name);
        EXPECT_TRUE(page.contains(QLatin1String("<meta charset=\"utf-8\">"))) << name.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("<title>Kodex – "))) << name.toStdString();
        for (const QString& link : linksOf(page)) {
            EXPECT_TRUE(pages.contains(link))
                << name.toStdString() << " links to missing " << link.toStdString();
            if (pages.contains(link) && !reached.contains(link)) {
                reached.insert(link);
                toVisit << link;
            }
        }
    }
    for (const QString& page : pages)
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " cannot be reached";
}

TEST(HelpPages, ASystemWideInstallationFindsThePagesInShareBesideBin) {
    TestEnv env;
    env.writeFile(QStringLiteral("usr/share/kodex/help/index.html"), "<html></html>");
    env.writeFile(QStringLiteral("usr/share/kodex/help/105.html"), "<html></html>");
    tstartup startup;
    startup.programFolder = env.path(QStringLiteral("usr/bin"));
    startup.tempFolder = env.tempPath();
    QDir().mkpath(startup.programFolder);
    EXPECT_EQ(helpFolder(startup), env.path(QStringLiteral("usr/share/kodex/help")));
    EXPECT_EQ(helpPage(helpFolder(startup), 105),
              env.path(QStringLiteral("usr/share/kodex/help/105.html")));

    // Pages beside the program win over the shared ones.
    env.writeFile(QStringLiteral("usr/bin/help/index.html"), "<html></html>");
    EXPECT_EQ(helpFolder(startup), env.path(QStringLiteral("usr/bin/help")));
}
