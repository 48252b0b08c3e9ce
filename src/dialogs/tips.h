// The tips of the data database (table TIPTRIK): the list of their titles, loaded once per run,
// and the text of one tip.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kodex::db {
class Transaction;
}

namespace kodex::dialogs {

struct ttip {
    qint32 id = 0;
    QString title;  // NAZEV
};

// The tip list, held for the rest of the run once it has rows.
class ttiplist {
  public:
    // Loads the list when it is empty: sized by "select count(*) ...", filled from the rows in
    // ID order (at most that many). A table without rows leaves it empty, so the next call
    // tries again. data is started when idle; db::Error passes on.
    const std::vector<ttip>& load(db::Transaction& data);
    const std::vector<ttip>& tips() const { return tips_; }
    void clear() { tips_.clear(); }

  private:
    std::vector<ttip> tips_;
};

// The process-wide tip list.
ttiplist& tipList();

// The line a tip has in the list: the trimmed title, or "<%d>" with its identifier when the
// title is blank.
QString tipLine(const ttip& tip);

struct ttiptext {
    bool found = false;
    QString description;  // POPIS
    QByteArray rtf;       // TEXT, an RTF document
};

// POPIS and TEXT of the tip; found is false when there is no such row. db::Error passes on.
ttiptext readTip(db::Transaction& data, qint32 id);

}  // namespace kodex::dialogs
