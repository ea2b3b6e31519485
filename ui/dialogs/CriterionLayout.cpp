/*
 * Builds the widgets of a criterion dialog and hands back pointers to the ones its owner must read
 * or switch. BuildCriterionLayout fills the dialog from top to bottom and calls the owner's
 * callbacks to make the value widgets. AddOkCancel then appends the button row, so rows of the
 * owner's own go into Box between the two calls.
 */
#include "ui/dialogs/CriterionLayout.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace skr {

namespace {
// `text` is the English source text, looked up at run time in the context "CriterionLayout";
// `name` becomes the object name and is not translated.
QRadioButton* Choice(const char* text, const char* name, QDialog* dlg, QVBoxLayout* box) {
    auto* r = new QRadioButton(QCoreApplication::translate("CriterionLayout", text), dlg);
    r->setObjectName(QString::fromLatin1(name));
    box->addWidget(r);
    return r;
}

// A row indented below its choice.
QHBoxLayout* Indented(QVBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 0, 0, 0);
    box->addLayout(row);
    return row;
}
} // namespace

// Installs Box as the layout of `dlg`, which must not have a layout yet. Each callback must set
// both of its out pointers, since they are added to a row straight away.
CriterionLayout BuildCriterionLayout(QDialog* dlg, const CriterionTexts& texts,
                                     const ValuePairFn& single, const ValuePairFn& from,
                                     const ValuePairFn& to) {
    CriterionLayout l{};
    l.Box = new QVBoxLayout(dlg);

    l.Specific = Choice(texts.Specific, "rbSpecific", dlg, l.Box);
    QHBoxLayout* singleRow = Indented(l.Box);
    auto* cmp = new QGroupBox(dlg);
    cmp->setObjectName(QString::fromLatin1(texts.CompareGroup));
    auto* cmpRow = new QHBoxLayout(cmp);
    cmpRow->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < 3; ++i) {
        // Parented to the group box, so these three exclude each other without affecting the
        // choice between value, range and none.
        l.Compare[i] =
            new QRadioButton(QCoreApplication::translate("CriterionLayout", texts.Compare[i]), cmp);
        cmpRow->addWidget(l.Compare[i]);
    }
    singleRow->addWidget(cmp);
    QWidget *a = nullptr, *b = nullptr;
    single(dlg, a, b);
    singleRow->addWidget(a);
    singleRow->addWidget(b);
    singleRow->addStretch();

    l.Range = Choice(texts.Range, "rbRange", dlg, l.Box);
    l.RangeGroup = new QGroupBox(dlg);
    l.RangeGroup->setObjectName(QStringLiteral("grpRange"));
    auto* g = new QGridLayout(l.RangeGroup);
    int row = 0;
    for (const auto& [word, make] :
         {std::pair{QT_TRANSLATE_NOOP("CriterionLayout", "between"), &from},
          std::pair{QT_TRANSLATE_NOOP("CriterionLayout", "and"), &to}}) {
        (*make)(l.RangeGroup, a, b);
        // The pair just made has RangeGroup as its parent, so disabling that one box disables both
        // ends of the range.
        g->addWidget(new QLabel(QCoreApplication::translate("CriterionLayout", word), l.RangeGroup),
                     row, 0);
        g->addWidget(a, row, 1);
        g->addWidget(b, row, 2);
        ++row;
    }
    g->setColumnStretch(3, 1);
    Indented(l.Box)->addWidget(l.RangeGroup);

    l.Ignore = Choice(texts.Ignore, "rbIgnore", dlg, l.Box);
    // Ties the three choices together explicitly, so that checking one unchecks the other two.
    auto* choice = new QButtonGroup(dlg);
    for (auto* r : {l.Specific, l.Range, l.Ignore}) choice->addButton(r);
    return l;
}

void AddOkCancel(QDialog* dlg, QVBoxLayout* box, std::function<bool()> ok,
                 const OkCancelNames& names) {
    auto* buttons = new QDialogButtonBox(dlg);
    auto* okButton = buttons->addButton(
        QCoreApplication::translate("CriterionLayout", names.OkText), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QString::fromLatin1(names.Ok));
    okButton->setDefault(true);
    auto* cancel = buttons->addButton(QCoreApplication::translate("CriterionLayout", "Can&cel"),
                                      QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::fromLatin1(names.Cancel));
    box->addWidget(buttons);
    // The callback runs before the dialog closes: false leaves it open with its input intact. It
    // is moved into the connection and so lives on after this function returns.
    QObject::connect(okButton, &QPushButton::clicked, dlg, [dlg, ok = std::move(ok)] {
        if (ok()) dlg->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

} // namespace skr
