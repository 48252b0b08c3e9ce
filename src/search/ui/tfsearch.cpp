// The search dialog.
#include "search/ui/tfsearch.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/help.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "platform/ui/tregcombobox.h"

namespace kodex::search::ui {

// One history name per word field, in field order: field i keeps its past entries under entry i,
// so the three fields never share a list.
const std::array<QString, 3> kSearchHistories{
    QStringLiteral("Search-1"), QStringLiteral("Search-2"), QStringLiteral("Search-3")};

namespace {

// Shown by accept when all three fields are blank after trimming.
const QString kNoWord = QStringLiteral("Musíte zadat nějaké slovo");
// Shown by accept when buildScope reports 0 acts to search.
const QString kNothingToSearch = QStringLiteral(
    "Výsledkem zadaných podmínek je 0 předpisů k prohledání  (filtr + hledání slov)");
// The background while every version is searched: a warning that the search is a large one.
const QColor kAllVersionsBackground(255, 124, 128);

// Creates a label owned by parent, so Qt deletes it with the parent; the object name lets the
// label be found by name like the other widgets.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A widget's font can only be changed by setting a whole font, so the current one is copied,
// changed and set back; other attributes such as italic survive.
void setBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// QLabel paints its text with the WindowText role, so only that colour of the label's palette
// changes.
void setBlue(QLabel* l) {
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(palette);
}

}  // namespace

// Builds every widget first, then fills them from state and engine_.options, then calls
// refreshStates once, and only then fixes the size. Programmatic setChecked emits no clicked
// signal, so that explicit call is what sets the initial bold, visibility and background.
Tfsearch::Tfsearch(QWidget* parent, tsearchengine& engine, const tsearchdialogstate& state,
                   const tscopecontext& context)
    : QDialog(parent), engine_(engine), context_(context) {
    setObjectName(QStringLiteral("Tfsearch"));
    setWindowTitle(QStringLiteral("Hledání slov"));
    kodex::ui::bindHelpKey(this, helpContext());

    auto* top = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    const char* names[3] = {"cbslovo1", "cbslovo2", "cbslovo3"};
    const QString captions[3] = {QStringLiteral("Hledat slovo"), QStringLiteral("nebo"),
                                 QStringLiteral("nebo")};
    // Field i goes in row i, caption in column 0 and box in column 1; words_[i] later feeds
    // engine_.queries[i] in accept.
    for (int i = 0; i < 3; ++i) {
        auto* box = new TRegComboBox(this);
        box->setObjectName(QLatin1String(names[i]));
        box->setHistoryName(kSearchHistories[size_t(i)]);
        box->setMinimumWidth(380);
        words_[size_t(i)] = box;
        auto* caption = new QLabel(captions[i], this);
        caption->setBuddy(box);
        fields->addWidget(caption, i, 0);
        fields->addWidget(box, i, 1);
    }
    top->addLayout(fields);

    auto* grammar = new QGroupBox(QStringLiteral(" Gramatika "), this);
    grammar->setObjectName(QStringLiteral("gbgramatika"));
    auto* grammarLayout = new QVBoxLayout(grammar);
    allForms_ = new QRadioButton(QStringLiteral("Hledat všechny gramatické tvary"), grammar);
    allForms_->setObjectName(QStringLiteral("rbvsechnytvary"));
    typedForm_ = new QRadioButton(QStringLiteral("Hledat jen zadaný tvar"), grammar);
    typedForm_->setObjectName(QStringLiteral("rbzadanytvar"));
    grammarLayout->addWidget(allForms_);
    grammarLayout->addWidget(typedForm_);
    top->addWidget(grammar);

    auto* where = new QGroupBox(QStringLiteral(" Kde hledat "), this);
    where->setObjectName(QStringLiteral("gbkdehledat"));
    auto* grid = new QGridLayout(where);
    const char* scopeNames[5] = {"rbjeden", "rboznacene", "rbodfiltrovane", "rbvsechny",
                                 "rbvyhledane"};
    const QString scopeCaptions[5] = {
        QStringLiteral("V jednom předpisu:"), QStringLiteral("V označených předpisech"),
        QStringLiteral("V odfiltrovaných předpisech"), QStringLiteral("Ve všech předpisech"),
        QStringLiteral("Ve vyhledaném textu")};
    // The index of each radio is the scope value stored in the options (chosenOptions writes it
    // back as i, refreshStates reads scopes_[scopeOneAct] and so on), so the order of names and
    // captions must stay in step with the scope constants.
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(scopeCaptions[i], where);
        radio->setObjectName(QLatin1String(scopeNames[i]));
        scopes_[size_t(i)] = radio;
        grid->addWidget(radio, i, 0);
    }
    // For example, 12 gives "- 12 předpisů".
    const auto acts = [](int count) { return QStringLiteral("- %1 předpisů").arg(count); };
    // A working date of 0 gives an empty text, so the three date labels show nothing.
    const QString dateText =
        state.workingDate != 0
            ? QStringLiteral("Pracovní datum: %1").arg(list::dateText(state.workingDate))
            : QString();
    lcjeden_ = label(where, "lcjeden", state.actTitle);
    lcjeden_->setWordWrap(false);
    lcjeden_->setMaximumWidth(420);
    ldjeden_ = label(where, "ldjeden", state.versionLabel);
    lcoznacene_ = label(where, "lcoznacene", acts(state.markedCount));
    lcodfiltrovane_ = label(where, "lcodfiltrovane", acts(state.filteredCount));
    lcvsechny_ = label(where, "lcvsechny", acts(state.allCount));
    ldoznacene_ = label(where, "ldoznacene", dateText);
    ldodfiltrovane_ = label(where, "ldodfiltrovane", dateText);
    ldvsechny_ = label(where, "ldvsechny", dateText);
    for (QLabel* l : {ldjeden_, ldoznacene_, ldodfiltrovane_, ldvsechny_}) setBlue(l);
    for (QLabel* l : {ldoznacene_, ldodfiltrovane_, ldvsechny_}) setBold(l, true);
    auto* one = new QVBoxLayout;
    one->addWidget(lcjeden_);
    one->addWidget(ldjeden_);
    grid->addLayout(one, 0, 1);
    grid->addWidget(lcoznacene_, 1, 1);
    grid->addWidget(ldoznacene_, 1, 2);
    grid->addWidget(lcodfiltrovane_, 2, 1);
    grid->addWidget(ldodfiltrovane_, 2, 2);
    grid->addWidget(lcvsechny_, 3, 1);
    grid->addWidget(ldvsechny_, 3, 2);
    // The dialog filters these labels so that clicking a label's text picks its scope, as clicking
    // its radio would; see eventFilter.
    for (QLabel* l : {lcjeden_, ldjeden_, lcoznacene_, lcodfiltrovane_, lcvsechny_, ldoznacene_,
                      ldodfiltrovane_, ldvsechny_})
        l->installEventFilter(this);

    auto* separator = new QFrame(where);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    // Row 4 holds the found-text radio, which has no labels, so the separator takes row 5 across
    // all three columns.
    grid->addWidget(separator, 5, 0, 1, 3);
    footnotes_ = new QCheckBox(QStringLiteral("Hledat i v poznámkách pod čarou"), where);
    footnotes_->setObjectName(QStringLiteral("cbpoznamky"));
    comments_ = new QCheckBox(QStringLiteral("Hledat i v komentářích redakce"), where);
    comments_->setObjectName(QStringLiteral("cbkomentare"));
    skipAmendments_ = new QCheckBox(QStringLiteral("Vynechat znění novel"), where);
    skipAmendments_->setObjectName(QStringLiteral("cbnovely"));
    allVersions_ = new QCheckBox(QStringLiteral("Hledat ve všech časových hladinách"), where);
    allVersions_->setObjectName(QStringLiteral("cbhladiny"));
    QFont italic = allVersions_->font();
    italic.setItalic(true);
    allVersions_->setFont(italic);
    exclamation_ = label(where, "lvykricnik", QStringLiteral("!"));
    QPalette red = exclamation_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    exclamation_->setPalette(red);
    setBold(exclamation_, true);
    grid->addWidget(footnotes_, 6, 0, 1, 3);
    grid->addWidget(comments_, 7, 0, 1, 3);
    grid->addWidget(skipAmendments_, 8, 0, 1, 3);
    auto* versions = new QHBoxLayout;
    versions->addWidget(allVersions_);
    versions->addWidget(exclamation_);
    versions->addStretch();
    grid->addLayout(versions, 9, 0, 1, 3);
    top->addWidget(where);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("Hledej !"), this);
    ok_->setObjectName(QStringLiteral("bbok"));
    ok_->setDefault(true);
    setBold(ok_, true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("bbstorno"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &Tfsearch::accept);
    connect(cancel, &QPushButton::clicked, this, &Tfsearch::reject);

    // Shown: the first field gets the first query, the others start empty; the options come
    // from the engine.
    words_[0]->setEditText(state.firstQuery);
    words_[1]->setEditText(QString());
    words_[2]->setEditText(QString());
    // Without found text, its radio stays disabled and cannot be chosen.
    scopes_[size_t(scopeFoundText)]->setEnabled(state.foundTextExists);
    const tsearchoptions& o = engine_.options;
    (o.typedFormOnly ? typedForm_ : allForms_)->setChecked(true);
    // A stored scope out of range falls back to one act. So does the found-text scope when there
    // is no found text: for example, scope 4 with foundTextExists false becomes scopeOneAct, which
    // keeps the checked radio an enabled one.
    int scope = o.scope;
    if (scope < scopeOneAct || scope > scopeFoundText ||
        (scope == scopeFoundText && !state.foundTextExists))
        scope = scopeOneAct;
    scopes_[size_t(scope)]->setChecked(true);
    footnotes_->setChecked(o.footnotes);
    comments_->setChecked(o.comments);
    skipAmendments_->setChecked(o.skipAmendments);
    allVersions_->setChecked(o.allVersions);
    // Connected after the initial states are set; clicked is emitted only on a user's click, so
    // these connections never fire during setup.
    for (QRadioButton* r : scopes_)
        connect(r, &QRadioButton::clicked, this, &Tfsearch::refreshStates);
    for (QRadioButton* r : {allForms_, typedForm_})
        connect(r, &QRadioButton::clicked, this, &Tfsearch::refreshStates);
    connect(allVersions_, &QCheckBox::clicked, this, &Tfsearch::refreshStates);
    refreshStates();

    // Taken after refreshStates, so the size fits the initial bold captions and the labels then
    // shown.
    setFixedSize(sizeHint());
    words_[0]->setFocus();
    words_[0]->lineEdit()->selectAll();
}

// Centres the dialog on the parent's top-level window frame. It returns true only when accept
// passed its checks, so engine_ then holds the new queries and options and a scope with at least
// one act.
bool Tfsearch::execute(QWidget* parent, tsearchengine& engine, const tsearchdialogstate& state,
                       const tscopecontext& context) {
    Tfsearch dialog(parent, engine, state, context);
    if (parent != nullptr) {
        const QRect frame = parent->window()->frameGeometry();
        dialog.move(frame.center() - dialog.rect().center());
    }
    return dialog.exec() == QDialog::Accepted;
}

// Bold marks the chosen form radio and the chosen scope with its labels. ldoznacene_ and
// ldodfiltrovane_ are always hidden, while ldvsechny_ shows only for the all-acts scope. The
// dialog turns red while every version is to be searched. QPalette() is the default palette, so
// turning the option off restores the normal background. setAutoFillBackground makes the dialog
// paint its Window colour at all.
void Tfsearch::refreshStates() {
    for (QRadioButton* r : {allForms_, typedForm_}) setBold(r, r->isChecked());
    for (QRadioButton* r : scopes_) setBold(r, r->isChecked());
    setBold(lcjeden_, scopes_[scopeOneAct]->isChecked());
    setBold(ldjeden_, scopes_[scopeOneAct]->isChecked());
    setBold(lcoznacene_, scopes_[scopeMarked]->isChecked());
    setBold(lcodfiltrovane_, scopes_[scopeFiltered]->isChecked());
    setBold(lcvsechny_, scopes_[scopeAll]->isChecked());
    ldjeden_->setEnabled(scopes_[scopeOneAct]->isChecked());
    ldvsechny_->setVisible(scopes_[scopeAll]->isChecked());
    ldoznacene_->setVisible(false);
    ldodfiltrovane_->setVisible(false);

    // The found text shows one version per passage already, and one act has no amendments to
    // skip.
    if (scopes_[scopeFoundText]->isChecked()) {
        allVersions_->setChecked(false);
        allVersions_->setEnabled(false);
    } else {
        allVersions_->setEnabled(true);
    }
    skipAmendments_->setEnabled(!scopes_[scopeOneAct]->isChecked());

    const bool all = allVersions_->isChecked();
    exclamation_->setVisible(all);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     all ? kAllVersionsBackground : QPalette().color(QPalette::Window));
    setPalette(palette);
    setAutoFillBackground(true);
}

// A mouse release on one of a scope's labels checks that scope's radio and refreshes the states.
// Returning true consumes the event. Any other event, or a watched object that is none of these
// labels, goes to QDialog.
bool Tfsearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        int scope = -1;
        if (watched == lcjeden_ || watched == ldjeden_) scope = scopeOneAct;
        if (watched == lcoznacene_ || watched == ldoznacene_) scope = scopeMarked;
        if (watched == lcodfiltrovane_ || watched == ldodfiltrovane_) scope = scopeFiltered;
        if (watched == lcvsechny_ || watched == ldvsechny_) scope = scopeAll;
        if (scope >= 0) {
            scopes_[size_t(scope)]->setChecked(true);
            refreshStates();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the options back from the widgets. Radios in one group box exclude each other, so at most
// one scope is checked, and its index becomes the scope.
tsearchoptions Tfsearch::chosenOptions() const {
    tsearchoptions o;
    o.typedFormOnly = typedForm_->isChecked();
    for (int i = 0; i < 5; ++i)
        if (scopes_[size_t(i)]->isChecked()) o.scope = i;
    o.footnotes = footnotes_->isChecked();
    o.comments = comments_->isChecked();
    o.skipAmendments = skipAmendments_->isChecked();
    o.allVersions = allVersions_->isChecked();
    return o;
}

// Stays open, with a message, when every field is blank, when the scope holds no acts, or when the
// database raises an error. engine_.queries and engine_.options are already replaced by then, and
// the histories already stored, even if the dialog stays open.
void Tfsearch::accept() {
    bool any = false;
    for (TRegComboBox* box : words_)
        if (!box->currentText().trimmed().isEmpty()) any = true;
    if (!any) {
        currentInteraction().error(kNoWord);
        words_[0]->setFocus();
        return;
    }
    // Blank fields are stored too, so a field left empty clears the engine's query at that index.
    for (size_t i = 0; i < words_.size(); ++i) {
        // storeText() refills the list; the text typed must survive it.
        const QString text = words_[i]->currentText();
        words_[i]->storeText();
        engine_.queries[i] = text;
    }
    // The options are assigned before buildScope is called, so the scope counted is the one chosen
    // in this dialog.
    engine_.options = chosenOptions();
    try {
        // A count of 0 keeps the dialog open so that the user can change the words or the scope.
        if (engine_.buildScope(context_) == 0) {
            currentInteraction().error(kNothingToSearch);
            return;
        }
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
        return;
    }
    QDialog::accept();
}

}  // namespace kodex::search::ui
