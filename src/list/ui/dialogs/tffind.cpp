// The go-to-act dialog's fields and buttons.
#include "list/ui/dialogs/tffind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config.h"
#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "db/firebird.h"
#include "list/findact.h"
#include "list/tdata.h"
#include "platform/ui/tregcombobox.h"

namespace kodex::list::ui {

namespace {

// maxLength 0 leaves the edit unlimited, which the title box uses; history is the name the box's
// input history is kept under.
TRegComboBox* historyBox(QWidget* parent, const char* name, const QString& history, int maxLength) {
    auto* box = new TRegComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setHistoryName(history);
    if (maxLength > 0) box->lineEdit()->setMaxLength(maxLength);
    return box;
}

}  // namespace

Tffind::Tffind(QWidget* parent, Tdata& data, tlistview& view)
    : QDialog(parent), data_(data), view_(view) {
    setObjectName(QStringLiteral("Tffind"));
    setWindowTitle(QStringLiteral("Jdi na předpis"));
    kodex::ui::bindHelpKey(this, helpContext());

    cbnazev_ = historyBox(this, "cbnazev", QStringLiteral("Find-name"), 0);
    cbcislo_ = historyBox(this, "cbcislo", QStringLiteral("Find-number"), 5);
    cbrok_ = historyBox(this, "cbrok", QStringLiteral("Find-year"), 4);
    cbperiodikum_ = new QComboBox(this);
    cbperiodikum_->setObjectName(QStringLiteral("cbperiodikum"));
    {
        // A transaction is started on tadata only when none is active. Periodicals are listed in
        // code order with their trimmed abbreviations, blank ones are skipped, and each item
        // stores its code as data.
        if (!data_.tadata.isActive()) data_.tadata.start();
        db::Statement st(data_.tadata);
        st.execute(
            QStringLiteral("select ZKRATKA, KODPERIODIKA from CPERIODIKA order by KODPERIODIKA"));
        while (st.next()) {
            const QString abbreviation = st.getString(0).trimmed();
            if (!abbreviation.isEmpty())
                cbperiodikum_->addItem(abbreviation, static_cast<qint32>(st.getInt(1)));
        }
    }
    cbfilterfound_ = new QCheckBox(QStringLiteral("Odfiltrovat jen vyhledané předpisy"), this);
    cbfilterfound_->setObjectName(QStringLiteral("cbfilterfound"));
    // The check box starts from the options' filterFound, and accept() passes its state to the
    // search.
    cbfilterfound_->setChecked(options().filterFound);

    auto* reset = new QPushButton(QStringLiteral("Vynulovat"), this);
    reset->setObjectName(QStringLiteral("bbreset"));
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &Tffind::clearFields);
    const auto [ok, cancel] = kodex::ui::okCancelButtons(this);

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Část názvu:"), this));
    fields->addWidget(cbnazev_, 1);
    fields->addWidget(new QLabel(QStringLiteral("Číslo:"), this));
    fields->addWidget(cbcislo_);
    fields->addWidget(new QLabel(QStringLiteral("Rok:"), this));
    fields->addWidget(cbrok_);
    fields->addWidget(new QLabel(QStringLiteral("Periodikum:"), this));
    fields->addWidget(cbperiodikum_);
    cbcislo_->setMinimumWidth(72);
    cbrok_->setMinimumWidth(64);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbfilterfound_);
    buttons->addStretch(1);
    buttons->addWidget(reset);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog has a fixed size of 656×88 pixels, which the placement below depends on.
    setFixedSize(656, 88);

    // The fields start empty with no periodical chosen and the focus in the title box.
    clearFields();
    if (parent) {
        const QRect frame = parent->frameGeometry();
        // The dialog is centred vertically on the parent's frame. For example, a frame with top
        // 100 and height 600 gives y = 100 + (600 − 88) / 2 = 356, with x 2 pixels right of the
        // frame's left edge.
        move(frame.left() + 2, frame.top() + (frame.height() - height()) / 2);
    }
}

bool Tffind::execute(QWidget* parent, Tdata& data, tlistview& view) {
    Tffind dialog(parent, data, view);
    return dialog.exec() == QDialog::Accepted;
}

void Tffind::clearFields() {
    cbnazev_->setEditText(QString());
    cbcislo_->setEditText(QString());
    cbrok_->setEditText(QString());
    cbperiodikum_->setCurrentIndex(-1);
    cbnazev_->setFocus();
}

// shiftedFields may move values between title, number and year. The shifted texts are written back
// before storeText, so the histories record what is actually searched.
void Tffind::accept() {
    const tfindfields fields =
        shiftedFields({cbnazev_->currentText(), cbcislo_->currentText(), cbrok_->currentText()});
    cbnazev_->setEditText(fields.title);
    cbcislo_->setEditText(fields.number);
    cbrok_->setEditText(fields.year);
    for (TRegComboBox* box : {cbnazev_, cbcislo_, cbrok_}) box->storeText();
    const int chosen = cbperiodikum_->currentIndex();
    // Choosing no periodical passes code 0.
    const qint32 periodical = chosen >= 0 ? cbperiodikum_->itemData(chosen).toInt() : 0;
    // The dialog is hidden before findActs searches and updates the list.
    QDialog::accept();
    findActs(data_, view_, fields, periodical, cbfilterfound_->isChecked());
}

}  // namespace kodex::list::ui
