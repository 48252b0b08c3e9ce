// The filter dialog's decisions and the interactive application of the filter.
#include "list/filterform.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <algorithm>

#include "core/helpers.h"
#include "core/progress.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/listview.h"
#include "list/registers.h"
#include "list/tdata.h"

namespace kodex::list {

namespace {

// The act-count suffix of every area entry; areaShortName() cuts a display name before its last "
// [", so the four spaces and the bracket must stay exactly so.
const QString kCountFormat = QStringLiteral("    [%1]");

// A bound of 0 means no bound, so it shows as an empty edit, and numberOf() turns the empty edit
// back into 0.
QString numberText(qint32 value) { return value == 0 ? QString() : QString::number(value); }

// Text that parseInteger() rejects after trimming also becomes 0, so a mistyped bound means no
// bound rather than a refusal.
qint32 numberOf(const QString& text) {
    int value = 0;
    return parseInteger(trimBlanks(text), value) ? value : 0;
}

// Reads ID, NAZEV and POCET as columns 0, 1 and 2; only the user query has the :UID parameter, so
// it is bound only then. A user area "Daně" with 5 acts becomes "UŽIVATELSKÁ - Daně    [5]".
void readAreas(db::Transaction& tr, const QString& sql, qint32 uid, bool user,
               std::vector<tareaentry>& entries) {
    db::Statement st(tr);
    st.prepare(sql);
    if (user) st.setInt(QStringLiteral("UID"), uid);
    st.execute();
    while (st.next()) {
        const QString name = st.getString(1);
        const QString text = (user ? QStringLiteral("UŽIVATELSKÁ - %1").arg(name) : name) +
                             kCountFormat.arg(st.getInt(2));
        entries.push_back({static_cast<qint32>(st.getInt(0)), text, user});
    }
}

}  // namespace

std::vector<tareaentry> readAreaEntries(Tdata& data) {
    // Entry 0 is always the all-acts entry, which formOfFilter() falls back to for an area that is
    // not listed.
    std::vector<tareaentry> entries{{0, kAllActsArea, false}};
    // The publisher's areas are read outside the try block, so their errors pass on to the caller.
    if (!data.tadata.isActive()) data.tadata.start();
    readAreas(data.tadata, QStringLiteral("select ID, NAZEV, POCET from SADY order by NAZEV"), 0,
              false, entries);
    // The count before the user's areas lets a failure part-way through drop just the user entries
    // already appended.
    const size_t publisher = entries.size();
    try {
        if (!data.taprofile.isActive()) data.taprofile.start();
        readAreas(data.taprofile,
                  QStringLiteral("select ID, NAZEV, POCET from SADY where UID=:UID order by NAZEV"),
                  data.uid, true, entries);
    } catch (const db::Error&) {
        entries.resize(publisher);
        try {
            // Rolled back and started again so that the profile is active for later callers; a
            // failure here is swallowed.
            if (data.taprofile.isActive()) data.taprofile.rollback();
            data.taprofile.start();
        } catch (const db::Error&) {
            // The profile stays unusable; the next use reports it.
        }
    }
    return entries;
}

int areaEntryIndex(const std::vector<tareaentry>& entries, qint32 id, bool user) {
    // Publisher and user areas come from different databases whose IDs may coincide, so the user
    // flag must match as well as the ID.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].user == user && entries[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

std::vector<tspecialdate> textDateChoices() {
    std::vector<tspecialdate> choices;
    for (const tspecialdate& pair : specialDates()) {
        if (pair.first >= kOpenEndDate && !trimBlanks(pair.second).isEmpty())
            choices.push_back(pair);
    }
    QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    // A stable sort keeps the order of specialDates() for labels that compare equal under Czech
    // collation.
    std::stable_sort(choices.begin(), choices.end(),
                     [&](const tspecialdate& a, const tspecialdate& b) {
                         return collator.compare(a.second, b.second) < 0;
                     });
    return choices;
}

int markedShownCount() {
    tsetofinteger both = registers().shown;
    both.intersectWith(registers().marked);
    return both.count();
}

tfilterform formOfFilter(const tfilterrec& filter, const tfiltercontext& context) {
    tfilterform form;
    // The date is truncated to whole days; for a text date the date edits keep today.
    const auto date = static_cast<qint32>(filter.ucinnost);
    QDate shown = dateOfDay(context.today);
    if (date >= kOpenEndDate) {
        form.textDate = true;
        // When several entries carry the same date the last one wins; when none does, the date is
        // kept so that formDay() still returns it until another is chosen.
        for (size_t i = 0; i < context.textDates.size(); ++i) {
            if (context.textDates[i].first == date) form.textDateIndex = static_cast<int>(i);
        }
        if (form.textDateIndex < 0) form.keptTextDate = date;
    } else if (date > 0) {
        shown = dateOfDay(date);
    }
    form.day = shown.day();
    form.month = shown.month();
    form.year = shown.year();
    form.cislood = numberText(filter.cislood);
    form.cislodo = numberText(filter.cislodo);
    form.rokod = numberText(filter.rokod);
    form.rokdo = numberText(filter.rokdo);
    form.nazev = filter.nazev;
    // A filter whose area is no longer listed, such as a deleted user area, shows entry 0.
    form.area = std::max(0, areaEntryIndex(context.areas, filter.sada, filter.sadauziv));
    form.platne = filter.platne;
    form.platnepred = filter.platnepred;
    form.platnepo = filter.platnepo;
    // The box is disabled while no shown act is marked, so the condition is dropped with it;
    // filterOfForm() applies the same rule.
    form.oznacene = filter.oznacene && context.markedShown > 0;
    form.vynechatNovely = !filter.novely;
    form.vynechatProvadecky = !filter.provadecky;
    // An empty periodikum yields {1, 2, 3}, so a filter without codes checks those of the three
    // that exist.
    const std::vector<qint32> accepted = acceptedPeriodicals(filter.periodikum);
    for (const auto& periodical : context.periodicals) {
        form.periodicals.push_back(std::find(accepted.begin(), accepted.end(), periodical.second) !=
                                   accepted.end());
    }
    return form;
}

tfilterrec filterOfForm(const tfilterform& form, const tfiltercontext& context) {
    // sada and sadauziv keep their defaults 0 and false, which select all acts, when the area
    // index is out of range.
    tfilterrec filter;
    filter.ucinnost = formDay(form, context);
    filter.cislood = numberOf(form.cislood);
    filter.cislodo = numberOf(form.cislodo);
    filter.rokod = numberOf(form.rokod);
    filter.rokdo = numberOf(form.rokdo);
    filter.nazev = trimBlanks(form.nazev);
    if (form.area >= 0 && form.area < static_cast<int>(context.areas.size())) {
        const tareaentry& entry = context.areas[static_cast<size_t>(form.area)];
        filter.sada = entry.id;
        filter.sadauziv = entry.user;
    }
    filter.platne = form.platne;
    filter.platnepred = form.platnepred;
    filter.platnepo = form.platnepo;
    filter.oznacene = form.oznacene && context.markedShown > 0;
    filter.novely = !form.vynechatNovely;
    filter.provadecky = !form.vynechatProvadecky;
    filter.periodikum.clear();
    // The loop stops at the shorter vector; checked codes 1 and 2 give "1\2\", the form
    // acceptedPeriodicals() reads back.
    for (size_t i = 0; i < context.periodicals.size() && i < form.periodicals.size(); ++i) {
        if (form.periodicals[i])
            filter.periodikum += QString::number(context.periodicals[i].second) + u'\\';
    }
    return filter;
}

qint32 typedDay(int day, int month, int year) {
    // Years outside 1900 to 2100 give 0 before any date is built.
    if (year < 1900 || year > 2100) return 0;
    return dayNumber(QDate(year, month, day));
}

qint32 formDay(const tfilterform& form, const tfiltercontext& context) {
    // With a text date, an index out of range, including -1 for none chosen, gives the kept date;
    // that is 0 when nothing was kept, and formRefusal() then refuses the date.
    if (!form.textDate) return typedDay(form.day, form.month, form.year);
    if (form.textDateIndex < 0 || form.textDateIndex >= static_cast<int>(context.textDates.size()))
        return form.keptTextDate;
    return context.textDates[static_cast<size_t>(form.textDateIndex)].first;
}

QString formRefusal(const tfilterform& form, const tfiltercontext& context) {
    if (std::find(form.periodicals.begin(), form.periodicals.end(), true) == form.periodicals.end())
        return QStringLiteral("Není zadáno žádné periodikum");
    if (formDay(form, context) == 0) return QStringLiteral("Datum není platné");
    return {};
}

tdatecaptions dateCaptions(const tfilterform& form, const tfiltercontext& context) {
    const qint32 day = formDay(form, context);
    const QString text = day == 0 ? QStringLiteral("???") : dateText(day);
    return {QStringLiteral("Předpisy účinné k '%1'").arg(text),
            QStringLiteral("Předpisy zrušené před '%1'").arg(text),
            QStringLiteral("Předpisy účinné až po '%1'").arg(text)};
}

QString todayCaption(qint32 today) { return QStringLiteral("Dnes  (%1)").arg(shortDate(today)); }

bool todayEnabled(const tfilterform& form, qint32 today) {
    // A typed date that is not valid gives 0, which differs from today, so the button stays
    // enabled.
    return !form.textDate && typedDay(form.day, form.month, form.year) != today;
}

QString markedCaption(int markedShown) {
    return QStringLiteral("Jen označené předpisy  (celkem %1)").arg(markedShown);
}

std::vector<int> formActivities(const tfilterform& form, const tfiltercontext& context,
                                bool dateOnly) {
    std::vector<int> activities;
    // The order of the pushes is the counting order; the date group is counted in both dialogs,
    // the other groups only in the full one.
    if (!dateOnly) {
        if (!trimBlanks(form.nazev).isEmpty()) activities.push_back(usage::filterTitleWords);
        // Entry 0 is skipped by the index test and any entry with ID 0 as well, so choosing all
        // acts is never counted.
        if (form.area > 0 && form.area < static_cast<int>(context.areas.size())) {
            const tareaentry& entry = context.areas[static_cast<size_t>(form.area)];
            if (entry.id != 0)
                activities.push_back(entry.user ? usage::filterUserArea : usage::filterArea);
        }
    }
    if (!form.textDate && formDay(form, context) != context.today)
        activities.push_back(usage::filterOtherDate);
    if (form.textDate) activities.push_back(usage::filterTextDate);
    if (!dateOnly) {
        if (form.platne) activities.push_back(usage::filterInForce);
        if (form.platnepred) activities.push_back(usage::filterRepealedBefore);
        if (form.platnepo) activities.push_back(usage::filterInForceLater);
        if (form.oznacene && context.markedShown > 0) activities.push_back(usage::filterOnlyMarked);
        if (form.vynechatNovely) activities.push_back(usage::filterWithoutAmendments);
        if (form.vynechatProvadecky) activities.push_back(usage::filterWithoutImplementing);
    }
    return activities;
}

void applyFilterInteractive(Tdata& data, const QString& areaDisplayName, tlistview& view) {
    // The current act is remembered by ID, not by row, because the rows change under the new
    // filter.
    qint32 act = 0;
    const int row = view.currentRow();
    if (data.list && row >= 0 && row < data.list->rowCount()) act = data.list->row(row).id;
    tprogress& progress = currentProgress();
    progress.show(registers().listed.count(), QStringLiteral("Filtruji předpisy"));
    try {
        data.applyCurrentFilter(areaDisplayName, [&progress](int) { progress.step(); });
    } catch (...) {
        // On any error the window is hidden and the view refreshed from whatever the registers now
        // hold before the error is rethrown.
        progress.hide();
        view.rowsChanged();
        throw;
    }
    progress.hide();
    view.rowsChanged();
    if (!data.list || data.list->rowCount() == 0) {
        view.setCurrentRow(-1);
        return;
    }
    // A negative result of rowOfAct() falls back to the first row; an empty list gets no current
    // row.
    view.setCurrentRow(std::max(0, data.list->rowOfAct(act)));
}

}  // namespace kodex::list
