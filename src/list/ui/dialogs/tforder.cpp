// The order dialog's radio groups.
#include "list/ui/dialogs/tforder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "list/listorder.h"
#include "list/listview.h"
#include "list/tdata.h"

namespace kodex::list::ui {

namespace {

// objectNames of the criteria, in the order of orderCriteria().
const char* const kCriterionNames[] = {"rbnazev",  "rbcislo",      "rbrok",        "rbperiodikum",
                                       "rbcastka", "rbucinnostod", "rbucinnostdo", "rbporadi"};

}  // namespace

// orderCriteria() must have no more entries than kCriterionNames has names, because each button
// takes its objectName from the same index. The buttons are stored in criteria_ in that order, so
// a criterion's index is also its button's index.
Tforder::Tforder(QWidget* parent, Tdata& data, tlistview& view)
    : QDialog(parent), data_(data), view_(view) {
    setObjectName(QStringLiteral("Tforder"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::listOrder);
    setWindowTitle(QStringLiteral("Pořadí předpisů"));

    auto* criteria = new QGroupBox(this);
    criteria->setObjectName(QStringLiteral("gbcriteria"));
    auto* criteriaBox = new QVBoxLayout(criteria);
    const std::vector<tordercriterion>& all = orderCriteria();
    for (size_t i = 0; i < all.size(); ++i) {
        auto* button = new QRadioButton(all[i].caption, criteria);
        button->setObjectName(QLatin1String(kCriterionNames[i]));
        criteriaBox->addWidget(button);
        criteria_.push_back(button);
    }
    // The area's own order means something only while an area is chosen.
    criteria_[kAreaOrderCriterion]->setEnabled(areaShortName(data_.areaName) != kAllActsArea);

    auto* direction = new QGroupBox(this);
    direction->setObjectName(QStringLiteral("gbdirection"));
    auto* directionBox = new QVBoxLayout(direction);
    rbvzestupne_ = new QRadioButton(QStringLiteral("Seřadit vzestupně"), direction);
    rbvzestupne_->setObjectName(QStringLiteral("rbvzestupne"));
    rbsestupne_ = new QRadioButton(QStringLiteral("Seřadit sestupně"), direction);
    rbsestupne_->setObjectName(QStringLiteral("rbsestupne"));
    directionBox->addWidget(rbvzestupne_);
    directionBox->addWidget(rbsestupne_);
    directionBox->addStretch(1);

    // The OK and Cancel buttons are created here and placed at the right end of the bottom row,
    // after a stretch.
    const auto [ok, cancel] = kodex::ui::okCancelButtons(this);

    auto* groups = new QHBoxLayout;
    groups->addWidget(criteria);
    groups->addWidget(direction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Without a list, the dialog shows the default order. A negative criterion means the order
    // matched no criterion, so every criterion button stays unchecked. The direction buttons
    // always get one of the two checked.
    const torderchoice current =
        orderChoice(data_.list ? data_.list->order() : tactlist::kDefaultOrder);
    if (current.criterion >= 0) criteria_[static_cast<size_t>(current.criterion)]->setChecked(true);
    (current.descending ? rbsestupne_ : rbvzestupne_)->setChecked(true);
}

bool Tforder::execute(QWidget* parent, Tdata& data, tlistview& view) {
    Tforder dialog(parent, data, view);
    return dialog.exec() == QDialog::Accepted;
}

// Only one criterion button can be checked, since they share one group box. If none is checked,
// choice.criterion keeps the value that torderchoice gives it.
void Tforder::accept() {
    torderchoice choice;
    for (size_t i = 0; i < criteria_.size(); ++i) {
        if (criteria_[i]->isChecked()) choice.criterion = static_cast<int>(i);
    }
    choice.descending = rbsestupne_->isChecked();
    // The dialog is closed before the list is reordered, so execute() returns true even when there
    // is no list to refresh.
    QDialog::accept();
    // The current act's id is taken before setOrder, because refresh() reorders the rows. It stays
    // 0 when the view has no valid current row.
    qint32 act = 0;
    const int row = view_.currentRow();
    if (data_.list && row >= 0 && row < data_.list->rowCount()) act = data_.list->row(row).id;
    data_.setOrder(orderIndexName(choice));
    if (!data_.list) return;
    data_.list->refresh();
    view_.rowsChanged();
    // The same act is followed to its new row. For example, an act on row 5 that sorts to row 12
    // leaves row 12 current. If rowOfAct returns a negative value, max(0, ...) falls back to the
    // first row. An empty list gets -1, which setCurrentRow ignores.
    view_.setCurrentRow(data_.list->rowCount() == 0 ? -1 : std::max(0, data_.list->rowOfAct(act)));
}

}  // namespace kodex::list::ui
