// The act information: everything the collection records about one act around one of its
// versions. A general page (identification, publication, in-force dates, counts, full title)
// and five lists: the events that changed the act, the acts that implement it, the acts it
// amends, the acts it implements and the acts it repeals.
//
// The lists are held in memory as rows with an auto-increment ID, sortable by the orders the
// dialog's column headings offer, so that the dialog, kodex-cli info and the tests share one
// filling, one sorting and one set of rules for which pages are shown and which act a row
// opens at which date.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/tsetofinteger.h"

namespace kodex::db {
class Transaction;
}
namespace kodex::list {
class tregisters;
}

namespace kodex::sidewin {

// The pages of the dialog, in tab order; the numbers are those the actions request.
enum tinfopage : int {
    kInfoGeneral = 0,
    kInfoAmendedBy = 1,      // "Čím je novelizován"  (NOVELYPASIV)
    kInfoImplementedBy = 2,  // "Čím je prováděn"     (PROVADECKYPASIV)
    kInfoAmends = 3,         // "Co novelizuje"       (NOVELYAKTIV)
    kInfoImplements = 4,     // "Co provádí"          (PROVADECKYAKTIV)
    kInfoRepeals = 5,        // "Co zrušuje"          (ZRUSUJE)
};
constexpr int kInfoPageCount = 6;

// The page captions, indexed by tinfopage.
QString infoPageCaption(int page);

// The fields a column shows; each names the column of the in-memory table it comes from.
enum class tinfofield { kind, number, year, part, title, abbreviation, from, until };

struct tinfocolumn {
    QString heading;
    int width = 0;
    tinfofield field;
};

// One row of any of the five lists; each list uses the members its table has.
struct tinforow {
    qint32 id = 0;       // auto-increment, the fill order
    qint32 idn = 0;      // the version (lists 1 and 3)
    qint32 act = 0;      // KODEX, PROVADI, IDZ: the act the row is about
    qint32 causing = 0;  // NOVELA (list 1)
    qint32 number = 0;
    qint32 year = 0;
    QString title;                // NAZEV, at most 80 characters
    QString abbreviation;         // ZKRATKA (list 2)
    qint32 from = 0;              // UCINNOSTOD (list 5: "Zrušeno k")
    qint32 until = 0;             // UCINNOSTDO (list 2)
    QChar kind;                   // DRUH_ZMENY (list 1)
    qint32 part = 0;              // FAZE (lists 1 and 3)
    bool canShow = false;         // TEXTP (list 1), TEXT (the others)
    bool canShowCausing = false;  // TEXTN (list 1)
    QString partText;             // "Část %d" or empty (lists 1 and 3)
};

// One in-memory table: its rows in the current order, its columns and its sort order.
class tinfolist {
  public:
    tinfolist() = default;
    tinfolist(int page, std::vector<tinfocolumn> columns);

    int page() const { return page_; }
    std::vector<tinforow> rows;
    const std::vector<tinfocolumn>& columns() const { return columns_; }
    // Whether the column "Část" is shown (some row has a part number above 1); when it is not,
    // its width belongs to "Název".
    bool partShown = false;
    // The visible columns with the widths they get.
    std::vector<tinfocolumn> visibleColumns() const;
    // The text of a cell as the grid shows it.
    QString cellText(const tinforow& row, tinfofield field) const;
    // The index the rows are ordered by: "IPRIMARY" after filling, else "I" + field name with
    // "D" appended for the descending form.
    const QString& order() const { return order_; }
    // A click on the heading of a column showing field: sorts by "I" + the field's column name,
    // or by its descending form when that index is already in use; a field without an index
    // does not sort. Returns whether the order changed.
    bool titleClick(tinfofield field);
    // The index of the row with that id in the current order, -1 when none.
    int rowOfId(qint32 id) const;

  private:
    void sortBy(tinfofield field, bool descending);

    int page_ = 0;
    std::vector<tinfocolumn> columns_;
    QString order_ = QStringLiteral("IPRIMARY");
};

// The general page: label and value in the order of the copy; visible says whether the pair
// is shown.
struct tinfoline {
    QString label;
    QString value;
    bool visible = true;
};

// What a row opens.
struct tinfoopening {
    enum thow {
        none,           // the row's act cannot be shown
        version,        // version idn, at date
        actAtDate,      // act's version valid on date; "Předpis nebyl nalezen" when none
        actAskingDate,  // act at the working date with the list's question
    };
    thow how = none;
    qint32 act = 0;
    qint32 idn = 0;
    qint32 date = 0;
};

class tactinfo {
  public:
    // Fills the general page and the five lists for version idn with the dialog's date.
    // Returns false when the version is not in the register (nothing is filled). tr must be
    // active on the data database. Raises db::Error.
    bool build(db::Transaction& tr, const list::tregisters& registers, qint32 idn, qint32 date);

    qint32 idn() const { return idn_; }
    qint32 act() const { return act_; }
    qint32 date() const { return date_; }

    // "Obecné": the ten labels with their values ("Strana:" and the labels hidden for the
    // periodical with code 4 are included with visible false).
    std::vector<tinfoline> general;
    // The group for a version of kind "N": its effective date, the causing act's citation and
    // its full title; empty texts and amendment false for other kinds.
    bool amendment = false;
    QString versionFrom;
    QString versionCitation;
    QString versionTitle;

    // The five lists, indexed by page - 1.
    std::array<tinfolist, 5> lists;
    tinfolist& list(int page) { return lists[size_t(page - 1)]; }
    const tinfolist& list(int page) const { return lists[size_t(page - 1)]; }
    // The blue count above a list: "Počet novel:", "Počet prováděček:" or "Počet předpisů:".
    QString countLabel(int page) const;
    int countValue(int page) const;
    // The row of list 1 with the given version, -1 when none.
    int amendmentRow() const;

    // The causing acts with a part number above 1 among the amendment rows, and the amended
    // acts with a part number above 1 among the rows of "Co novelizuje".
    tsetofinteger phasedCausing;
    tsetofinteger phasedAmended;

    // The pages left after removing the empty ones for requested, in tab order, and the page
    // that becomes active.
    std::vector<int> pagesShown(int requested, int& active) const;

    // What the row (index into the current order) of page opens; causing: the button
    // "Zobrazit novelu" of list 1. workingDate is the act list's date.
    tinfoopening opening(int page, int row, bool causing, qint32 workingDate) const;

    // The general page as the clipboard gets it: plain text and the HTML fragment.
    QString generalText() const;
    QString generalHtml() const;
    // A list as text, as the grid copy writes it: the headings and one line per row.
    QString listText(int page) const;

  private:
    void fillGeneral(db::Transaction& tr);
    void fillAmendedBy(db::Transaction& tr);
    // The acts implementing this one, or implemented by it (sql gives their IDs for :ID); the
    // list of implementing acts also names their periodical and the end of their force.
    void fillImplementation(db::Transaction& tr, int page, const QString& sql,
                            bool withPeriodicalAndEnd);
    void fillAmends();
    void fillRepeals();

    const list::tregisters* registers_ = nullptr;
    qint32 idn_ = 0;
    qint32 act_ = 0;
    qint32 date_ = 0;
};

// The kind of a change event as list 1's "Popis" shows it.
QString changeKindText(QChar kind);

}  // namespace kodex::sidewin
