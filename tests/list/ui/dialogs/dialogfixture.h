// A data module over a small collection for the tests of the list's dialogs, with the scripted
// responder answering every question. The collection, on the working date 31 December 2020:
//
//   89/2012 Sb.    Občanský zákoník                       in force from 1.1.2014
//   586/1992 Sb.   Zákon o daních z příjmů                 in force; amended by 55/2010
//   262/2006 Sb.   Zákoník práce                           in force; amended by 55/2010
//   55/2010 Sb.    Zákon, kterým se mění některé zákony    an amending act without text
//   123/2004 Sb.   Zákon o požární ochraně                 in force from 1.7.2004
//   200/2004 Sb.   Zákon o úřednících                      in force from 1.1.2005
//   40/1964 Sb.    Občanský zákoník 1964                   repealed on 1.1.2014 (hidden)
//   12/2019 Věst.  Věstníkový předpis                      periodical 4 (hidden)
//   5/2021 Sb.ms   Smlouva o zvláštní účinnosti            in force from a text date (hidden)
//
// Text dates: 73052 "dnem vyhlášení", 73055 "dnem vstupu smlouvy v platnost". Publisher's
// areas: "Redakční sada" (586/1992, 89/2012, 262/2006 in that order) and "Daňové právo"
// (586/1992). The dictionary knows the forms of ZÁKON.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/interaction.h"
#include "list/listview.h"
#include "list/tdata.h"
#include "support/qtprint.h"
#include "support/testenv.h"

namespace kodex::dialogtest {

struct tacts {
    int civil = 0;
    int tax = 0;
    int labour = 0;
    int amending = 0;
    int fire = 0;
    int officials = 0;
    int oldCivil = 0;
    int gazette = 0;
    int treaty = 0;
};

// The identifiers the collection gives its acts.
const tacts& acts();

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Ends the data module (it saves the user's state) and creates it again: the next start.
    void restart();

    // The child widget of parent with the objectName; fails the test when there is none.
    template <class T>
    T* child(QWidget* parent, const char* name) {
        T* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }

    // Types text into the widget key by key, letters with diacritics included.
    static void typeInto(QWidget* widget, const QString& text);

    // The titles of the list's rows in their order.
    QStringList titles() const;
    // The acts of the list's rows in their order.
    std::vector<qint32> listActs() const;
    // A statement's rows on the profile database, columns joined by "|".
    QStringList profileRows(const QString& sql);

    TestEnv env;
    QString folder;
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::Tdata> data;
    list::trowview view;

  private:
    void create();
};

}  // namespace kodex::dialogtest
