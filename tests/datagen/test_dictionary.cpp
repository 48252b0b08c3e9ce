// The dictionary of word forms: grouping under the basic form, every stem of a form kept,
// unknown words left out, and the same table from the same words.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "datagen/builder.h"
#include "datagen/dictionary.h"
#include "dbcheck.h"
#include "platform/cp1250.h"

using namespace kodex;
using namespace kodex::datagen;
using namespace Qt::Literals::StringLiterals;

namespace {

// The words of a collection as the word index hands them over.
std::vector<QByteArray> words(const QStringList& list) {
    // Converts each word to its code page 1250 bytes, keeping the list's order.
    std::vector<QByteArray> result;
    for (const QString& word : list) result.push_back(toCp1250(word));
    return result;
}

// SetUpTestSuite builds one database for the whole suite, and every test reads the same path and
// summary; TearDownTestSuite deletes the folder, and the database with it.
class DictionaryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = dir->filePath(u"PREDPISY.FDB"_s);
        DataBuilder b(path);
        // ZÁKONEM alone brings in its whole word; DANĚ is a form of two stems.
        summary = buildDictionary(
            b, words({u"ZÁKONEM"_s, u"DANĚ"_s, u"XYZZYQ"_s, u"§5"_s, u"1/2005"_s, u"ATD"_s}));
        // The readers in the tests open path only after finish has run here.
        b.finish();
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // Opens a fresh reader for each query, so a test holds no connection open between queries.
    static QStringList rows(const QString& sql) { return DataReader(path).rows(sql); }

    static QTemporaryDir* dir;
    static QString path;
    static DictionarySummary summary;
};

// The statics are declared without inline, so they need these definitions outside the class.
QTemporaryDir* DictionaryTest::dir = nullptr;
QString DictionaryTest::path;
DictionarySummary DictionaryTest::summary;

TEST_F(DictionaryTest, GroupsTheFormsOfAWordUnderItsBasicForm) {
    // Joins the table to itself on ZAKLAD, which lists every form sharing a basic form with
    // ZÁKONA, although only ZÁKONEM was passed in.
    const QStringList law = rows(
        u"select T.SLOVO from SLOVNIK S, SLOVNIK T where S.SLOVO='ZÁKONA' and "
        "S.ZAKLAD=T.ZAKLAD order by T.SLOVO"_s);
    for (const QString& form : {u"ZÁKON"_s, u"ZÁKONA"_s, u"ZÁKONEM"_s, u"ZÁKONU"_s, u"ZÁKONY"_s,
                                u"ZÁKONŮ"_s, u"ZÁKONECH"_s})
        EXPECT_TRUE(law.contains(form)) << form.toStdString();
    EXPECT_EQ(rows(u"select distinct ZAKLAD from SLOVNIK where SLOVO='ZÁKONEM'"_s),
              QStringList{u"ZÁKON"_s});
}

// Of the six words passed in, only ZÁKONEM and DANĚ are known, hence knownWords of 2, while DANĚ
// alone yields three stems.
TEST_F(DictionaryTest, KeepsEveryStemOfAForm) {
    // DANĚ is also a form of the name Dana.
    EXPECT_EQ(rows(u"select ZAKLAD from SLOVNIK where SLOVO='DANĚ' order by ZAKLAD"_s),
              (QStringList{u"DANA"_s, u"DANÝ"_s, u"DAŇ"_s}));
    // DANÍCH was never passed in, so its row shows that the forms of the stem DAŇ came in with
    // DANĚ.
    EXPECT_EQ(rows(u"select ZAKLAD from SLOVNIK where SLOVO='DANÍCH'"_s), QStringList{u"DAŇ"_s});
    EXPECT_EQ(summary.knownWords, 2);
    EXPECT_GE(summary.stems, 4);
}

TEST_F(DictionaryTest, LeavesUnknownWordsAndLowerCaseOut) {
    // ATD. was never passed in; it is checked alongside ATD, which was passed in but left out.
    for (const QString& word : {u"XYZZYQ"_s, u"§5"_s, u"1/2005"_s, u"ATD"_s, u"ATD."_s})
        EXPECT_TRUE(rows(u"select ZAKLAD from SLOVNIK where SLOVO='%1'"_s.arg(word)).isEmpty())
            << word.toStdString();
    // Every word and every basic form is stored in upper case.
    EXPECT_EQ(
        DataReader(path).scalar(
            u"select count(*) from SLOVNIK where SLOVO<>upper(SLOVO) or ZAKLAD<>upper(ZAKLAD)"_s),
        0);
    // No pair of word and basic form is stored twice, and summary.rows matches the table's row
    // count.
    EXPECT_EQ(DataReader(path).scalar(
                  u"select count(*) from (select SLOVO, ZAKLAD from SLOVNIK group by SLOVO, "
                  "ZAKLAD having count(*)>1)"_s),
              0);
    EXPECT_EQ(DataReader(path).scalar(u"select count(*) from SLOVNIK"_s), summary.rows);
}

// Builds a second database from the same known words in a different order and without §5, 1/2005
// and ATD. Equal digests, IDs included, show that the order of the input does not matter and that
// those unknown words add nothing.
TEST_F(DictionaryTest, IsTheSameForTheSameWords) {
    const QString again = dir->filePath(u"AGAIN.FDB"_s);
    {
        DataBuilder b(again);
        buildDictionary(b, words({u"DANĚ"_s, u"ZÁKONEM"_s, u"XYZZYQ"_s}));
        b.finish();
    }
    const QString sql = u"select ID, SLOVO, ZAKLAD from SLOVNIK order by ID"_s;
    EXPECT_EQ(DataReader(again).digest(sql), DataReader(path).digest(sql));
}

TEST(Dictionary, SaysWhichPackageIsMissing) {
    QTemporaryDir dir;
    DataBuilder b(dir.filePath(u"PREDPISY.FDB"_s));
    // Points the dictionary file at a name that does not exist in the fresh folder.
    HunspellFiles missing;
    missing.dic = dir.filePath(u"none.dic"_s);
    try {
        buildDictionary(b, words({u"ZÁKON"_s}), missing);
        FAIL() << "a missing dictionary went unnoticed";
    } catch (const std::runtime_error& e) {
        // The error message must name the hunspell-cs package.
        EXPECT_NE(QString::fromLocal8Bit(e.what()).indexOf(u"hunspell-cs"_s), -1) << e.what();
    }
}

}  // namespace
