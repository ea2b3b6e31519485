/*
 * Lets the user enter a file name and a folder pattern and runs the selection pass with them. The
 * constructor fills the controls from the Selections object and attaches the queued view;
 * SelectClick copies the controls back into that object and starts the pass on the run thread. The
 * pass reports through SetBusy and SetDoneCount. One button both starts and stops the pass,
 * depending on RunGoing.
 */
#include "ui/dialogs/SelectionsDialog.h"

#include "base/NumberTexts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

SelectionsDialog::SelectionsDialog(QWidget* parent, Selections& run)
    : RunDialog(parent), run_(run) {
    setObjectName(QStringLiteral("frmSelections"));
    setWindowTitle(tr("Selections"));
    CanClose = [this] { return !run_.Running(); };
    auto* b = Body();
    auto* text =
        new QLabel(tr("You can select entries either by matching file name or folder name. "
                      "Wildcards * and ? can be used. You can also combine selections by "
                      "entereing a filename and a directory name."),
                   this);
    text->setWordWrap(true);
    b->addWidget(text);
    auto* grid = new QGridLayout;
    edFile_ = new QLineEdit(QString::fromStdString(run.FileField), this);
    edFile_->setObjectName(QStringLiteral("edFile"));
    btnFile_ = new QPushButton(QStringLiteral("..."), this);
    edPath_ = new QLineEdit(QString::fromStdString(run.PathField), this);
    edPath_->setObjectName(QStringLiteral("edPath"));
    btnPath_ = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(new QLabel(tr("Filename:"), this), 0, 0);
    grid->addWidget(edFile_, 0, 1);
    grid->addWidget(btnFile_, 0, 2);
    grid->addWidget(new QLabel(tr("Directory:"), this), 1, 0);
    grid->addWidget(edPath_, 1, 1);
    grid->addWidget(btnPath_, 1, 2);
    b->addLayout(grid);
    cbKeepSel_ = new QCheckBox(tr("Keep current selections"), this);
    cbKeepSel_->setObjectName(QStringLiteral("cbKeepSel"));
    cbKeepSel_->setChecked(run.KeepSelection);
    b->addWidget(cbKeepSel_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Selections:"), this));
    lSelections_ = new QLabel(QStringLiteral("0"), this);
    lSelections_->setObjectName(QStringLiteral("lSelections"));
    row->addWidget(lSelections_, 1);
    btnSelect_ = new QPushButton(tr("&Select"), this);
    btnSelect_->setObjectName(QStringLiteral("btnSelect"));
    btnSelect_->setDefault(true);
    btnClose_ = new QPushButton(tr("C&lose"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    row->addWidget(btnSelect_);
    row->addWidget(btnClose_);
    b->addLayout(row);
    connect(btnSelect_, &QPushButton::clicked, this, &SelectionsDialog::SelectClick);
    // reject is virtual, so this reaches RunDialog::reject and its checks although QDialog is
    // named here.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFile_, &QPushButton::clicked, this, [this] {
        QString f = QFileDialog::getOpenFileName(this, tr("Filename"));
        // Only the file name part is kept.
        if (!f.isEmpty()) edFile_->setText(QFileInfo(f).fileName());
    });
    connect(btnPath_, &QPushButton::clicked, this, [this] {
        QString start = edPath_->text().trimmed();
        // With an empty box the folder chooser starts at the path the run still holds from before.
        if (start.isEmpty()) start = QString::fromStdString(run_.PathField);
        QString d = QFileDialog::getExistingDirectory(this, tr("Select Directory"), start);
        // The path is stored with a slash at its end: "/home/a" becomes "/home/a/", while "/"
        // stays as it is. A cancelled chooser returns an empty string and leaves the box alone.
        if (!d.isEmpty()) edPath_->setText(d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/'));
    });
    // The run works on another thread, so it gets the queued view and not this window, whose
    // widgets may be touched on the GUI thread only.
    run.SetView(RunView());
    setMinimumWidth(480);
}

// Calls have to alternate: true saves the button's caption and false puts it back. A false without
// an earlier true finds selectCaption_ empty and leaves the caption alone.
void SelectionsDialog::SetBusy(bool busy) {
    // While a pass runs, "&Select" becomes "&STOP" and "C&lose" goes.
    if (busy) {
        selectCaption_ = btnSelect_->text();
        btnSelect_->setText(tr("&STOP"));
    } else if (!selectCaption_.isEmpty()) {
        btnSelect_->setText(selectCaption_);
    }
    btnClose_->setVisible(!busy);
    btnClose_->setEnabled(!busy);
    // Both boxes are reset to the run's fields at the start and at the end, so text typed during a
    // pass is replaced when it ends.
    edFile_->setText(QString::fromStdString(run_.FileField));
    edPath_->setText(QString::fromStdString(run_.PathField));
}

void SelectionsDialog::SetDoneCount(int64_t count) {
    lSelections_->setText(QString::fromStdString(CountText(count)));
}

void SelectionsDialog::FocusInput() {
    edFile_->setFocus();
}

QString SelectionsDialog::SelectionsText() const {
    return lSelections_->text();
}

void SelectionsDialog::SelectClick() {
    // While a pass runs the button is "&STOP".
    if (RunGoing()) {
        run_.RequestStop();
        return;
    }
    // Copied before the start, because the job works from the run's fields and does not read the
    // widgets.
    run_.FileField = edFile_->text().toStdString();
    run_.PathField = edPath_->text().toStdString();
    run_.KeepSelection = cbKeepSel_->isChecked();
    StartRun([this] { run_.SelectClick(); }, [this] { run_.RequestStop(); });
}

// Escape is taken here before QDialog can turn it into reject(). During a pass it asks for a stop
// and the window stays; otherwise run_.Escape() decides whether the window closes. Other keys,
// such as Enter for the default button, go on to the base class.
void SelectionsDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (RunGoing())
            run_.RequestStop();
        else if (run_.Escape())
            reject();
        return;
    }
    RunDialog::keyPressEvent(e);
}

} // namespace skr
