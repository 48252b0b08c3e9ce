// Small helpers the data generator tests use to look into a finished data database.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <ostream>

#include "datagen/schema.h"
#include "db/firebird.h"
#include "support/qtprint.h"

namespace kodex::datagen {

// An attachment to a finished database with one running transaction.
class DataReader {
  public:
    explicit DataReader(const QString& path) : tr_(db_) {
        db_.open(path, publisherCredentials());
        tr_.start();
    }
    ~DataReader() {
        try {
            tr_.commit();
        } catch (...) {
        }
    }

    // The first column of the first row as an integer (0 when there is no row).
    qint64 scalar(const QString& sql) {
        db::Statement st(tr_);
        st.execute(sql);
        return st.next() ? st.getInt(0) : 0;
    }

    // All rows, each as its columns' texts joined by '|'.
    QStringList rows(const QString& sql) {
        db::Statement st(tr_);
        st.execute(sql);
        QStringList result;
        while (st.next()) {
            QStringList columns;
            for (int i = 0; i < st.columnCount(); ++i) columns << st.getString(i);
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }

    // A fingerprint of everything a query returns.
    QByteArray digest(const QString& sql) {
        return QCryptographicHash::hash(rows(sql).join(QLatin1Char('\n')).toUtf8(),
                                        QCryptographicHash::Sha1);
    }

    db::Database& database() { return db_; }
    db::Transaction& transaction() { return tr_; }

  private:
    db::Database db_;
    db::Transaction tr_;
};

}  // namespace kodex::datagen
