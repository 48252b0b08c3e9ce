// The three databases the list engine works on, made in a temporary folder for one test suite:
// a data database written by the publisher's builder, a temporary database with the table
// SEZNAM, and a profile database with the tables of marks, filters and user areas.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "datagen/builder.h"
#include "db/firebird.h"

namespace kodex::list::testing {

// A SEZNAM row written directly, for tests of the filter and the list that need exact values.
struct tseznamrow {
    qint32 id = 0;
    QString nazev;
    std::optional<qint32> cislo;
    std::optional<qint32> rok;
    qint32 periodikum = 1;
    QString zkratka = QStringLiteral("Sb.");
    std::optional<qint32> castka;
    bool novela = false;
    bool provadecka = false;
    qint32 ucinnostod = 0;  // 0 writes null
    qint32 ucinnostdo = 0;  // 0 writes null
    std::optional<qint32> poradi = 0;
};

class tlistdatabases {
  public:
    // Builds the data database with fill (which may add nothing), creates the temporary and
    // profile databases and starts one transaction on each.
    explicit tlistdatabases(const std::function<void(datagen::DataBuilder&)>& fill);
    ~tlistdatabases();

    // Empties SEZNAM and writes rows into it (committed).
    void replaceSeznam(const std::vector<tseznamrow>& rows);
    // Every (ID, PORADI) of SEZNAM in ID order; PORADI null reads as -1.
    std::vector<std::pair<qint32, qint32>> poradi();

    QTemporaryDir dir;
    db::Database data;
    db::Database temp;
    db::Database profile;
    std::unique_ptr<db::Transaction> tadata;
    std::unique_ptr<db::Transaction> tatemp;
    std::unique_ptr<db::Transaction> taprofile;
};

// A version text of one provision, enough to give an event a level range.
std::vector<datagen::Provision> oneProvision(const QString& text);

}  // namespace kodex::list::testing
