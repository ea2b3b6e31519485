/*
 * Edits the parameters of an extended search and shows them in a scrolling column of grids and
 * groups. Load remembers the model it is given; the size and date dialogs then change that model
 * at once, while grids, check boxes and duplicate options reach a model when Store is called.
 * ShowCriteria redraws the size and date summaries from the remembered model, after translating
 * the core's English lines through SummaryText. Searching, text changes and the handling of named
 * sets are passed on as signals.
 */
#include "ui/pages/ExtendedSearchPage.h"

#include "base/RegexPattern.h"
#include "settings/SizeDateWords.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/DateCriterionDialog.h"
#include "ui/dialogs/SizeCriterionDialog.h"
#include "ui/pages/PageSections.h"
#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/MaskGrid.h"
#include "ui/widgets/SearchGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

ExtendedSearchPage::ExtendedSearchPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgExtended"));
    QWidget* content;
    // Sets content as well as returning its layout, so it has to run before a group is created
    // with content as parent.
    QVBoxLayout* box = ScrollingContent(this, content);

    folders = new FolderGrid(QStringLiteral("extPaths"), true, true, tr("Search"));
    exclFolders = new FolderGrid(QStringLiteral("extExclPaths"), true, true, tr("Excl."));
    masks = new MaskGrid(QStringLiteral("extFiles"));
    exclMasks = new MaskGrid(QStringLiteral("extExclFiles"));
    exclMasks->RefuseMasksExcludingEverything();
    auto* grids = new QGridLayout;
    grids->addWidget(
        FolderGridBox(tr("Search Drives/Folders"), folders, QStringLiteral("extPaths"), content), 0,
        0);
    QGroupBox* filesBox =
        MaskGridBox(tr("Search Files"), masks, QStringLiteral("extFilesRemove"), content);
    // The masks as regular expressions of the file name; a pattern that cannot be used is
    // marked in its cell, which says why.
    cbRegex = new QCheckBox(tr("Regular expression"), filesBox);
    cbRegex->setObjectName(QStringLiteral("cbNameRegex"));
    cbRegex->setToolTip(tr("The masks are regular expressions of the file name "
                           "(^ and $ for the whole name)"));
    // The check box joins the layout MaskGridBox made for the group, so it appears inside the same
    // frame as the masks.
    filesBox->layout()->addWidget(cbRegex);
    // The marks depend on both the check box and the mask texts, so a change of either one checks
    // all rows again.
    connect(cbRegex, &QCheckBox::toggled, this, &ExtendedSearchPage::MarkRegexMasks);
    masks->Changed = [this] { MarkRegexMasks(); };
    grids->addWidget(filesBox, 0, 1);
    grids->addWidget(FolderGridBox(tr("Exclude Drives/Folders"), exclFolders,
                                   QStringLiteral("extExclPaths"), content),
                     1, 0);
    grids->addWidget(
        MaskGridBox(tr("Exclude Files"), exclMasks, QStringLiteral("extExclFilesRemove"), content),
        1, 1);
    grids->setSpacing(4);
    // Spare width is shared 3 to 2: of 500 spare pixels the folder column gets about 300 and the
    // mask column 200.
    grids->setColumnStretch(0, 3);
    grids->setColumnStretch(1, 2);
    box->addLayout(grids, 1);

    // Size, date and attributes.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Builds one criterion group: two summary lines on the left and a button centred beside them.
    // The labels and the button are returned through references to the page's members, so
    // ShowCriteria and the connections below can use them. It serves size and date alike.
    auto criterion = [&](const QString& caption, const char* name, QLabel*& l1, QLabel*& l2,
                         QPushButton*& change) {
        auto* g = new QGroupBox(caption, content);
        g->setObjectName(QString::fromLatin1(name));
        auto* gl = new QGridLayout(g);
        gl->setContentsMargins(4, 1, 4, 2);
        gl->setVerticalSpacing(0);
        l1 = new QLabel(g);
        l2 = new QLabel(g);
        for (QLabel* l : {l1, l2}) {
            // The summary lines carry runs of spaces to line up their numbers; a fixed-width font
            // keeps that alignment between the two labels.
            l->setFont(fixed);
            // By default a QLabel guesses whether its text is rich text; plain text shows the line
            // as it is, with its repeated spaces.
            l->setTextFormat(Qt::PlainText);
        }
        change = new QPushButton(tr("Change..."), g);
        gl->addWidget(l1, 0, 0);
        gl->addWidget(l2, 1, 0);
        // Row 0, column 1, two rows high and one column wide: the button stands beside both lines.
        gl->addWidget(change, 0, 1, 2, 1, Qt::AlignVCenter);
        gl->setColumnStretch(0, 1);
        return g;
    };
    // The lambda assigns btnSize, so naming the button has to follow this call; the same holds for
    // btnDate below.
    grpSize = criterion(tr("File Size"), "grpSize", lSize1, lSize2, btnSize);
    btnSize->setObjectName(QStringLiteral("btnSize"));
    grpDate = criterion(tr("File Modification Date"), "grpDate", lDate1, lDate2, btnDate);
    btnDate->setObjectName(QStringLiteral("btnDate"));
    grpAttr = new QGroupBox(tr("File Attributes"), content);
    grpAttr->setObjectName(QStringLiteral("grpAttr"));
    auto* al = new QGridLayout(grpAttr);
    al->setContentsMargins(4, 1, 4, 2);
    al->setVerticalSpacing(2);
    cbArchive = new QCheckBox(QStringLiteral("archive"), grpAttr);
    cbReadOnly = new QCheckBox(tr("read-only"), grpAttr);
    cbHidden = new QCheckBox(QStringLiteral("hidden"), grpAttr);
    cbSystem = new QCheckBox(QStringLiteral("system"), grpAttr);
    cbArchive->setObjectName(QStringLiteral("cbArchive"));
    cbReadOnly->setObjectName(QStringLiteral("cbReadOnly"));
    cbHidden->setObjectName(QStringLiteral("cbHidden"));
    cbSystem->setObjectName(QStringLiteral("cbSystem"));
    cbArchive->setToolTip(tr("Regular files"));
    cbReadOnly->setToolTip(tr("Files the owner cannot write"));
    cbHidden->setToolTip(tr("Names starting with \".\""));
    cbSystem->setToolTip(tr("Links, devices, pipes and sockets"));
    al->addWidget(cbArchive, 0, 0);
    al->addWidget(cbReadOnly, 0, 1);
    al->addWidget(cbHidden, 1, 0);
    al->addWidget(cbSystem, 1, 1);
    auto* crit = new QHBoxLayout;
    crit->setSpacing(4);
    crit->addWidget(grpSize, 1);
    crit->addWidget(grpDate, 1);
    // Without a stretch factor the attribute group keeps its natural width, while size and date
    // share the rest equally.
    crit->addWidget(grpAttr);
    box->addLayout(crit);

    dup = new DupGroup(QStringLiteral("ext"), false, content);
    box->addWidget(dup);
    text = new TextGroup(QStringLiteral("ext"), content);
    box->addWidget(text);

    // Named parameter sets, defaults and search.
    auto* bottom = new QHBoxLayout;
    auto* sets = new QGroupBox(tr("Save/Load Parameters"), content);
    auto* sl = new QHBoxLayout(sets);
    sl->setContentsMargins(4, 1, 4, 3);
    sl->setSpacing(4);
    edParName = new QComboBox(sets);
    edParName->setObjectName(QStringLiteral("edParName"));
    edParName->setEditable(true);
    // Pressing Enter in the box must not add the typed name to the list; the entries come from
    // ShowNames.
    edParName->setInsertPolicy(QComboBox::NoInsert);
    edParName->lineEdit()->setMaxLength(50);
    edParName->setMinimumWidth(60);
    edParName->setToolTip(tr("Name of a saved set of the parameters of this page"));
    btnSavePar = NamedButton(tr("Save Parameters"), QStringLiteral("btnSavePar"), sets);
    btnLoadPar = NamedButton(tr("Load Parameters"), QStringLiteral("btnLoadPar"), sets);
    btnDelPar = NamedButton(tr("Delete Parameters"), QStringLiteral("btnDelPar"), sets);
    sl->addWidget(edParName, 1);
    sl->addWidget(btnSavePar);
    sl->addWidget(btnLoadPar);
    sl->addWidget(btnDelPar);
    bottom->addWidget(sets, 1);
    box->addLayout(bottom);
    auto* last = new QHBoxLayout;
    btnDefaults =
        NamedButton(tr("Restore default entries"), QStringLiteral("btnDefaults"), content);
    btnSearch = NamedButton(tr("&Search"), QStringLiteral("btnSearchExt"), content);
    btnSearch->setMinimumWidth(110);
    last->addWidget(btnDefaults);
    last->addStretch();
    last->addWidget(btnSearch);
    box->addLayout(last);

    connect(btnSearch, &QPushButton::clicked, this, &ExtendedSearchPage::SearchClicked);
    connect(btnSize, &QPushButton::clicked, this, &ExtendedSearchPage::ChangeSize);
    connect(btnDate, &QPushButton::clicked, this, &ExtendedSearchPage::ChangeDate);
    connect(text, &TextGroup::ChangeClicked, this, &ExtendedSearchPage::ChangeTextClicked);
    connect(btnSavePar, &QPushButton::clicked, this, &ExtendedSearchPage::SaveSetClicked);
    connect(btnLoadPar, &QPushButton::clicked, this, &ExtendedSearchPage::LoadSetClicked);
    connect(btnDelPar, &QPushButton::clicked, this, &ExtendedSearchPage::DeleteSetClicked);
    connect(btnDefaults, &QPushButton::clicked, this, &ExtendedSearchPage::RestoreDefaultsClicked);
    // Connected to clicked, which setChecked does not emit. Load therefore has to call AttrClicked
    // itself after setting the boxes.
    for (QCheckBox* c : {cbArchive, cbReadOnly, cbHidden, cbSystem})
        connect(c, &QCheckBox::clicked, this, &ExtendedSearchPage::AttrClicked);
}

// The caption is bold as soon as one attribute is checked, the same sign ShowCriteria gives for an
// active size or date criterion.
void ExtendedSearchPage::AttrClicked() {
    SetBold(grpAttr, cbArchive->isChecked() || cbReadOnly->isChecked() || cbHidden->isChecked() ||
                         cbSystem->isChecked());
}

// Goes through all rows on each call, and also clears: with the check box off, or for an empty or
// usable mask, the error is empty and the cell loses its colour and its tip.
void ExtendedSearchPage::MarkRegexMasks() {
    const bool regex = cbRegex->isChecked();
    for (int r = 0; r < masks->rowCount(); ++r) {
        QTableWidgetItem* it = masks->item(r, 0);
        // QTableWidget has no item for a cell that was never filled, so there is nothing to mark
        // in such a row.
        if (!it) continue;
        // RegexError is asked just for non-empty masks in regular expression mode; its text is
        // empty for a usable pattern and otherwise becomes the tip. An empty cell is thus never
        // marked.
        std::string error = regex && !it->text().isEmpty() ? RegexError(S(it->text())) : "";
        // A default QBrush takes the item's own background away, so the cell falls back to the
        // look of the table.
        it->setBackground(error.empty() ? QBrush() : QBrush(QColor(255, 200, 200)));
        it->setToolTip(Q(error));
    }
}

// The model is kept by pointer, not copied: it has to stay alive as long as the page may show or
// edit its criteria. The kind decides which of the duplicate and text groups is visible; for a
// kind that is neither Duplicates nor Text both are hidden.
void ExtendedSearchPage::Load(ExtendedPageState& model, ListKind kind) {
    model_ = &model;
    masks->Load(model.Masks);
    cbRegex->setChecked(model.MasksAreRegex);
    // setChecked emits toggled just when the state changes, so loading new masks with the same
    // check state would not be sure to mark them without this call.
    MarkRegexMasks();
    exclMasks->Load(model.ExclMasks);
    folders->Load(model.Folders);
    exclFolders->Load(model.ExclFolders);
    cbArchive->setChecked(model.AttrArchive);
    cbReadOnly->setChecked(model.AttrReadOnly);
    cbHidden->setChecked(model.AttrHidden);
    cbSystem->setChecked(model.AttrSystem);
    AttrClicked();
    // The duplicate options are loaded even when the group is hidden, so that Store later writes
    // back the loaded values and not those of an earlier model.
    dup->Load(model.Dup);
    dup->setVisible(kind == ListKind::Duplicates);
    text->setVisible(kind == ListKind::Text);
    text->Show(model.Text);
    // Reads model_, so it relies on the assignment at the top of this method.
    ShowCriteria();
}

// Writes into the model it is given, which need not be the one from Load. Size, Date and Text are
// not copied: a different model passed here keeps its own values for them.
void ExtendedSearchPage::Store(ExtendedPageState& model) const {
    model.Masks = masks->Masks();
    model.MasksAreRegex = cbRegex->isChecked();
    model.ExclMasks = exclMasks->Masks();
    model.Folders = folders->Rows();
    model.ExclFolders = exclFolders->Rows();
    model.AttrArchive = cbArchive->isChecked();
    model.AttrReadOnly = cbReadOnly->isChecked();
    model.AttrHidden = cbHidden->isChecked();
    model.AttrSystem = cbSystem->isChecked();
    model.Dup = dup->Value();
}

namespace {

// The words of the criteria summaries, longest first where one begins another.
const char* const kSummaryWords[] = {
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "larger than"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "smaller than"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "equals"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "after"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "before"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "between"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "and"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "ignored"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "byte(s)"),
};

// The month abbreviations of the summaries' dates ("01-Mar-11").
const char* const kMonthWords[] = {
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Jan"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Feb"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Mar"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Apr"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "May"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Jun"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Jul"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Aug"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Sep"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Oct"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Nov"),
    QT_TRANSLATE_NOOP("skr::ExtendedSearchPage", "Dec"),
};

// Looks the word up in the context named in QT_TRANSLATE_NOOP above; the two have to agree, or the
// translation is not found. Without a translation the English word comes back.
QString SummaryWord(const char* word) {
    return QCoreApplication::translate("skr::ExtendedSearchPage", word);
}

} // namespace

QString ExtendedSearchPage::SummaryText(const std::string& line) {
    // A summary line of the core ("larger than 3 byte(s)", "between   1 KB"): its leading word
    // and its trailing unit in the window's language, the numbers, dates and spacing as they are.
    QString out = Q(line);
    // At most one leading word is replaced. The check for a following space or the end of the line
    // keeps a word from matching the start of a longer one: "and" fits "and 5 KB" but would not
    // fit "android".
    for (const char* w : kSummaryWords) {
        QString word = QString::fromLatin1(w);
        if (out.startsWith(word) &&
            (out.size() == word.size() || out[word.size()] == QLatin1Char(' '))) {
            out.replace(0, word.size(), SummaryWord(w));
            break;
        }
    }
    for (const char* m : kMonthWords) {
        // The dashes on both sides tie the match to a date: "01-Mar-11" contains "-Mar-", while a
        // bare "Mar" elsewhere in the line is left alone.
        const QString month = QLatin1Char('-') + QString::fromLatin1(m) + QLatin1Char('-');
        out.replace(month, QLatin1Char('-') + SummaryWord(m) + QLatin1Char('-'));
    }
    const QString unit = QStringLiteral(" byte(s)");
    // The space before the unit stays. In "larger than 3 byte(s)", 21 characters long, the unit
    // with its space has 8, so 7 characters are replaced from position 21 - 8 + 1 = 14, the "b".
    if (out.endsWith(unit))
        out.replace(out.size() - unit.size() + 1, unit.size() - 1, SummaryWord("byte(s)"));
    return out;
}

// Does nothing before the first Load. The labels are always rebuilt from the model, so this has to
// be called again whenever its Size or Date changes.
void ExtendedSearchPage::ShowCriteria() {
    if (!model_) return;
    auto size = SizeSummaryLines(model_->Size);
    lSize1->setText(SummaryText(size.first));
    lSize2->setText(SummaryText(size.second));
    // A bold caption tells that the criterion is in use, even where its summary is not read.
    SetBold(grpSize, model_->Size.Type != kCriterionNone);
    auto date = DateSummaryLines(model_->Date);
    lDate1->setText(SummaryText(date.first));
    lDate2->setText(SummaryText(date.second));
    SetBold(grpDate, model_->Date.Type != kCriterionNone);
}

// Refreshes the text group alone, from the block passed in and not from model_.
void ExtendedSearchPage::ShowText(const TextSearchBlock& t) {
    text->Show(t);
}

void ExtendedSearchPage::ChangeSize() {
    // The dialog works on the model's own Size, so no Store is needed for it; the summary is
    // redrawn when Edit returns true.
    if (model_ && SizeCriterionDialog::Edit(model_->Size, this)) ShowCriteria();
}

void ExtendedSearchPage::ChangeDate() {
    // As with the size: without a model no dialog opens, and a false result leaves the labels as
    // they are.
    if (model_ && DateCriterionDialog::Edit(model_->Date, this)) ShowCriteria();
}

// Replaces the whole list of names; boxText need not be one of them.
void ExtendedSearchPage::ShowNames(const std::vector<std::string>& names,
                                   const std::string& boxText) {
    edParName->clear();
    for (const auto& n : names) edParName->addItem(Q(n));
    // Comes last because adding the first item to an empty combo box makes it current and puts its
    // name into the edit field.
    edParName->setEditText(Q(boxText));
}

// Returns what stands in the edit field, which may be a name that is not in the list yet, or
// empty.
QString ExtendedSearchPage::SetName() const {
    return edParName->currentText();
}

} // namespace skr
