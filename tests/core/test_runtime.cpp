// The run-time services of core: the test-mode protocol, the interaction implementations and
// the temporary-file list.
#include <gtest/gtest.h>

#include <QFile>
#include <cstdio>
#include <stdexcept>

#include "core/interaction.h"
#include "core/protocol.h"
#include "core/tempfiles.h"
#include "support/testenv.h"

namespace kodex {
namespace {

// Reads the whole file as UTF-8. A failed open only records a test failure that names the path and
// still returns, so the comparison that follows fails on an empty string instead of stopping the
// test.
QString readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The 80-dash rule the protocol writes between its blocks. Every expected text is built from this
// one value.
const QString kSeparator = QString(80, QLatin1Char('-'));

TEST(Protocol, OpeningAndClosingBlocksAroundTheFindings) {
    TestEnv env;
    const QString path = protocolFileName(env.root());
    // The protocol file lives directly in the given folder under a fixed name.
    EXPECT_EQ(path, env.root() + QStringLiteral("/_protokol.txt"));
    const QDateTime start(QDate(2005, 3, 5), QTime(7, 0, 0));
    {
        // The protocol sits in its own scope, so it is destroyed, and its file closed, before the
        // file is read back below.
        tprotocol protocol(path, start);
        // text() writes without ending the line and line() ends it, so the two calls give the
        // single line "Předpis : 89/2012 Sb.".
        protocol.text(QStringLiteral("Předpis : "));
        protocol.line(QStringLiteral("89/2012 Sb."));
        // In test mode the interaction writes its messages into the same protocol instead of
        // showing them.
        tprotocolinteraction interaction(protocol);
        interaction.error(QStringLiteral("Chybí název ustanovení"));
        // An exception gets its own block with an "Exception: " prefix and is counted. The count
        // is printed again in the closing blocks.
        protocol.exception(QStringLiteral("Division by zero"));
        EXPECT_EQ(protocol.exceptionCount(), 1);
        // 3725 seconds is 3600 + 120 + 5. The STOP line shows 7:00:00 moved on to 8:02:05, and the
        // duration line shows "1h 2m 5s".
        protocol.close(start.addSecs(3725));
        // Once the protocol is closed, any further write raises instead of being lost quietly.
        EXPECT_THROW(protocol.line(QStringLiteral("after close")), std::runtime_error);
    }
    // Each block is framed by rules: the start header, the findings, each exception, STOP,
    // duration and exception count. The texts written between exceptions share a block.
    const QString expected = kSeparator + "\n*** START: 5.3.2005 7:00:00 ***\n" + kSeparator +
                             "\nPředpis : 89/2012 Sb.\nChybí název ustanovení\n" + kSeparator +
                             "\nException: Division by zero\n" + kSeparator +
                             "\n*** STOP: 5.3.2005 8:02:05 ***\n" + kSeparator +
                             "\n*** DOBA TRVÁNÍ: 1h 2m 5s ***\n" + kSeparator +
                             "\n*** POČET EXCEPTIONS: 1 ***\n" + kSeparator + "\n";
    EXPECT_EQ(readText(path), expected);
}

TEST(Protocol, FailuresToCreateOrWriteRaise) {
    TestEnv env;
    const QDateTime start(QDate(2005, 3, 5), QTime(7, 0, 0));
    // The parent folder does not exist, so creating the file fails and the constructor raises.
    EXPECT_THROW(tprotocol(env.path(QStringLiteral("missing/_protokol.txt")), start),
                 std::runtime_error);
    // /dev/full opens but fails every write with no space left, so this shows that a failed write
    // raises too. The check is skipped where that device is absent.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        EXPECT_THROW(tprotocol(QStringLiteral("/dev/full"), start), std::runtime_error);
    }
}

TEST(Protocol, TestModeInteractionAnswersQuestionsWithTheDefaultButton) {
    TestEnv env;
    const QString path = env.path(QStringLiteral("p.txt"));
    {
        tprotocol protocol(path, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        tprotocolinteraction interaction(protocol);
        // With no one to ask, each question returns its default button. The answer is logged as
        // "Odpověď: Ano" or "Odpověď: Ne" under the question.
        EXPECT_TRUE(interaction.question(QStringLiteral("Pokračovat?"), true));
        EXPECT_FALSE(interaction.question(QStringLiteral("Smazat?"), false));
        interaction.information(QStringLiteral("Hotovo"));
    }
    // Only the end is compared, because the opening block depends on the start time.
    EXPECT_TRUE(readText(path).endsWith(QStringLiteral("Pokračovat?\nOdpověď: Ano\n") + kSeparator +
                                        "\nSmazat?\nOdpověď: Ne\n" + kSeparator + "\nHotovo\n" +
                                        kSeparator + "\n"));
}

TEST(Interaction, ScriptedResponderRecordsAndAnswersFromItsQueue) {
    // Answers come from the queue first and fall back to the default button once it is empty.
    // setDefaultAnswer then overrides the button for later questions.
    tscriptedinteraction scripted;
    scripted.pushAnswer(false);
    EXPECT_FALSE(scripted.question(QStringLiteral("q1"), true));  // from the queue
    EXPECT_TRUE(scripted.question(QStringLiteral("q2"), true));   // default button
    EXPECT_FALSE(scripted.question(QStringLiteral("q3"), false));
    scripted.setDefaultAnswer(true);
    EXPECT_TRUE(scripted.question(QStringLiteral("q4"), false));
    scripted.error(QStringLiteral("e"));
    scripted.information(QStringLiteral("i"));

    // Six records: four questions, one error and one information, kept in call order.
    ASSERT_EQ(scripted.records().size(), 6u);
    EXPECT_EQ(scripted.records()[0].kind, tinteractionkind::question);
    EXPECT_TRUE(scripted.records()[0].yesIsDefault);
    // The first record keeps the yes-default flag and also the queued answer false, which went
    // against that default.
    EXPECT_FALSE(scripted.records()[0].answer);
    EXPECT_EQ(scripted.texts(tinteractionkind::question),
              (std::vector<QString>{"q1", "q2", "q3", "q4"}));
    EXPECT_EQ(scripted.texts(tinteractionkind::error), std::vector<QString>{"e"});
    EXPECT_EQ(scripted.texts(tinteractionkind::information), std::vector<QString>{"i"});
}

TEST(Interaction, CurrentInteractionIsScopedAndFallsBackToNo) {
    // The interaction current before the scope is kept, so the check below shows the scope
    // restores that same object and not a fixed fallback.
    tinteraction* before = &currentInteraction();
    {
        tscriptedinteraction scripted(true);
        // The scope makes `scripted` current for its lifetime. Leaving the braces restores the
        // previous interaction.
        tinteractionscope scope(scripted);
        EXPECT_EQ(&currentInteraction(), &scripted);
        EXPECT_TRUE(currentInteraction().question(QStringLiteral("?"), false));
        EXPECT_EQ(scripted.records().size(), 1u);
    }
    EXPECT_EQ(&currentInteraction(), before);
    EXPECT_EQ(tinteraction::kErrorCaption, QStringLiteral("Chyba"));
    EXPECT_EQ(tinteraction::kInformationCaption, QStringLiteral("Informace"));
    EXPECT_EQ(tinteraction::kQuestionCaption, QStringLiteral("Dotaz"));
}

TEST(Interaction, StandardErrorResponderPrintsCaptionsAndItsStatedAnswer) {
    // A temporary stream takes the output, so it can be rewound and read back.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The first argument is the answer the responder states for every question. Here it returns
    // true although the question's default is false.
    tstderrinteraction cli(true, out);
    // The "\r\n" inside the message comes out as a single "\n".
    cli.error(QStringLiteral("Nemohu otevřít\r\nsoubor"));
    cli.information(QStringLiteral("Hotovo"));
    EXPECT_TRUE(cli.question(QStringLiteral("Pokračovat?"), false));
    std::rewind(out);
    // The buffer is zero-filled, and one byte stays spare in the read.
    char buffer[512] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    EXPECT_EQ(QString::fromUtf8(buffer, qsizetype(n)),
              QStringLiteral("Chyba: Nemohu otevřít\nsoubor\nInformace: Hotovo\n"
                             "Dotaz: Pokračovat?\nOdpověď: Ano\n"));
}

TEST(TempFiles, SortedWithoutDuplicatesAndDeletedTogether) {
    TestEnv env;
    const QString b = env.writeFile(QStringLiteral("b.pdf"), "b");
    const QString a = env.writeFile(QStringLiteral("a.jpg"), "a");
    // Only the owner may read the file. Removing it depends on the folder's permission, so
    // deleteAll must still remove it.
    QFile::setPermissions(a, QFileDevice::ReadOwner);  // read-only attachment
    const QString gone = env.path(QStringLiteral("never-created.txt"));

    ttempfiles files;
    // b and a are added twice each. paths() comes back sorted with each path once: a, b, gone.
    for (const QString& path : {b, a, b, gone, a}) files.add(path);
    EXPECT_EQ(files.paths(), (QStringList{a, b, gone}));
    EXPECT_TRUE(files.contains(b));

    // deleteAll returns an empty list here although `gone` never existed, so an absent file is not
    // reported as a failure.
    EXPECT_TRUE(files.deleteAll().isEmpty());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(files.paths().isEmpty());
}

}  // namespace
}  // namespace kodex
