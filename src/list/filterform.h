// What the filter dialog decides, without its window: the entries of the area list, the text
// dates it offers, the values of its controls as a record (filled from a filter and turned back
// into one), its captions, when OK is refused, which usage activities OK counts, and the
// interactive application of the filter that keeps the list on its current act.
#pragma once

#include <QString>
#include <vector>

#include "list/datetext.h"
#include "list/filter.h"

namespace kodex::list {

class Tdata;
class tlistview;

// One entry of an area list (the filter dialog's `cbset`, the area chooser).
struct tareaentry {
    qint32 id = 0;  // SADY.ID; 0 for "* Všechny předpisy *"
    QString text;   // as listed, with the act count
    bool user = false;
};

// "* Všechny předpisy *" (0), then the publisher's areas by name as "NAZEV    [POCET]", then the
// user's areas by name as "UŽIVATELSKÁ - NAZEV    [POCET]". A failure reading the user's areas
// rolls the profile transaction back (it is started again) and leaves them out; a failure
// reading the publisher's areas passes on (db::Error).
std::vector<tareaentry> readAreaEntries(Tdata& data);
// The entry of the area: among the user's entries when user is set, else among the others;
// -1 when there is none.
int areaEntryIndex(const std::vector<tareaentry>& entries, qint32 id, bool user);

// The text dates the dialog offers: the pairs of specialDates() on or after the open-end date
// with a non-blank label, ordered by label (Czech alphabetical order).
std::vector<tspecialdate> textDateChoices();

// The number of marked acts among the acts the current filter shows.
int markedShownCount();

// The values of the dialog's controls.
struct tfilterform {
    bool textDate = false;  // "Textové datum:" is checked (else "Datum:")
    int day = 0;            // the three date edits
    int month = 0;
    int year = 0;
    int textDateIndex = -1;  // the chosen entry of the text-date list
    // The filter's own text date when the list does not offer it (a data update removed it):
    // it stays the date until the user chooses another. 0 when there is none.
    qint32 keptTextDate = 0;
    QString cislood, cislodo, rokod, rokdo;
    QString nazev;
    int area = 0;  // the chosen entry of the area list, -1 for none
    bool platne = false;
    bool platnepred = false;
    bool platnepo = false;
    bool oznacene = false;  // checked (never while the box is disabled)
    bool vynechatNovely = false;
    bool vynechatProvadecky = false;
    std::vector<bool> periodicals;  // one per known periodical, in their order
};

// What the form is read against.
struct tfiltercontext {
    std::vector<tareaentry> areas;
    std::vector<tspecialdate> textDates;  // as textDateChoices() gives them
    tperiodicals periodicals;
    qint32 today = 0;
    int markedShown = 0;  // cboznacene is enabled only above 0
};

// The controls showing filter: date 0 as today; a text date chooses its entry (none when it is
// not offered, and then it is kept) with the date edits on today; numbers of 0 as empty edits; the
// filter's area entry (entry 0 when the area is not listed); `oznacene` only while markedShown is
// above 0; the periodicals the filter accepts checked.
tfilterform formOfFilter(const tfilterrec& filter, const tfiltercontext& context);
// The filter the controls describe: the date (of the edits, or of the chosen text date), the
// four bounds (0 for empty or invalid edits), the trimmed title words, the area, the three date
// conditions, `oznacene`, `novely` and `provadecky` (the inverses of their boxes) and the codes
// of the checked periodicals in list order. The form must not be refused (formRefusal).
tfilterrec filterOfForm(const tfilterform& form, const tfiltercontext& context);

// A calendar date between 1 January 1900 and 31 December 2100; its day number, else 0.
qint32 typedDay(int day, int month, int year);
// The date the form stands for: the typed day, or the chosen text date (the kept one while
// none is chosen); 0 when not valid.
qint32 formDay(const tfilterform& form, const tfiltercontext& context);

// Why OK is refused, empty when it is not: "Není zadáno žádné periodikum" when no periodical
// is checked, "Datum není platné" when the chosen date is not valid.
QString formRefusal(const tfilterform& form, const tfiltercontext& context);

// The three captions of the date conditions with the chosen date as text ("???" while it is
// not valid): "Předpisy účinné k '%s'", "Předpisy zrušené před '%s'", "Předpisy účinné až po
// '%s'".
struct tdatecaptions {
    QString platne;
    QString platnepred;
    QString platnepo;
};
tdatecaptions dateCaptions(const tfilterform& form, const tfiltercontext& context);
// "Dnes  (%s)" with today's date.
QString todayCaption(qint32 today);
// `bbtoday` is enabled only with "Datum:" and when the typed date is not valid or not today.
bool todayEnabled(const tfilterform& form, qint32 today);
// "Jen označené předpisy  (celkem %d)".
QString markedCaption(int markedShown);

// The usage activities OK counts, in counting order, for the groups that are visible (the
// date-only dialog shows only the date group): 9 title words, 12 a publisher's area, 20 a
// user's area, 10 a typed date other than today, 11 a text date, 15, 16, 17 the date
// conditions, 6 only marked, 7 without amendments, 8 without implementing acts.
std::vector<int> formActivities(const tfilterform& form, const tfiltercontext& context,
                                bool dateOnly);

// Applies the current filter of data interactively: the progress window "Filtruji předpisy"
// over every listed act, then the list shows its new rows and the act that was current stays
// current when it is still shown (else the first row). Errors of the area's database pass on
// after the progress window is hidden.
void applyFilterInteractive(Tdata& data, const QString& areaDisplayName, tlistview& view);

}  // namespace kodex::list
