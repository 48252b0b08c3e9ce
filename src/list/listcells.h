// What the act list grid shows and how it colours it, decided without a window: the columns
// with their titles and widths, the text of every cell, the colours of a row on the working
// date, and the five values of the list tab's status bar.
//
// Colours are Windows colour values (0x00BBGGRR) because that is how the options store them;
// the grid converts them once per paint.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace kodex {
struct toptions;
}

namespace kodex::list {

struct tlistrow;
class tregisters;

struct tlistcolumn {
    QString name;   // SEZNAM column ("NAZEV")
    QString title;  // column title ("Název")
    int width = 0;  // pixels
};

// The seven columns of the list grid in their order.
const std::vector<tlistcolumn>& listColumns();

// The text a cell shows: the title, numbers in decimal (empty for null), the periodical
// abbreviation, effective dates as date texts (symbolic dates show their label).
QString listCellText(const tlistrow& row, int column);

// "Sorted column" cream, 0xF0FBFF.
constexpr int kSortedColumnColour = 0xF0FBFF;
// Highlight of the go-to-act matches, 0x807CFF, drawn in black.
constexpr int kGotoMatchColour = 0x807CFF;

struct tlistcellstyle {
    std::optional<int> background;  // Windows colour; empty for the grid's own background
    bool red = false;               // the act is marked
    bool alignRight = false;        // every column but the title
};

// The style of a cell of a row that is not selected (a selected row keeps the selection's
// background; marked acts stay red): the column the order sorts by is cream (the order is "I" +
// column or "I" + column + "D"); then, for the whole row, an act repealed before the working
// date takes "Background color 1z" and an act not yet in force on it "Background color 1b".
tlistcellstyle listCellStyle(const tlistrow& row, int column, const QString& order,
                             qint32 workingDay, bool marked, const toptions& options);

// The status bar of the list tab: label and value of each of its five panels.
struct tstatuspanel {
    QString label;
    QString value;
    int width = 0;  // pixels; the last panel takes the rest of the bar
};
// listed: acts in SEZNAM; shown: acts that pass the filter; markedShown: marked among shown;
// found: acts found by the go-to-act search ("-" when 0); area: the area's short name.
std::vector<tstatuspanel> statusPanels(int listed, int shown, int markedShown, int found,
                                       const QString& area);
// The counts of the registers' sets: marked among shown as the third.
std::vector<tstatuspanel> statusPanels(const tregisters& registers, int found, const QString& area);

}  // namespace kodex::list
