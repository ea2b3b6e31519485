/*
 * Shows which file of each duplicate group is kept and which ones are replaced, then starts the
 * replacement and reports on it. The constructor builds the controls, lists the plan and attaches
 * queuedView_ to the run. ReplaceClick hands the work to RunDialog::StartRun, and what the run
 * reports comes back through queuedView_ and view_ to the labels, the skip list and the buttons.
 * ran_ is set at the start of the single run a dialog allows and decides afterwards what the
 * buttons say and do. The run is held by reference and has to outlive the dialog.
 */
#include "ui/dialogs/ReplaceDuplicatesDialog.h"

#include "base/NumberTexts.h"
#include "ui/adapters/QtCoreUi.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace skr {

namespace {
// Groups listed in the plan; a longer plan says how many more there are.
constexpr size_t kPlanGroupsShown = 2000;

QLabel* Counter(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

ReplaceDuplicatesDialog::ReplaceDuplicatesDialog(QWidget* parent, DuplicateReplacement& run)
    : RunDialog(parent), run_(run), view_(*this), queuedView_(this, &view_) {
    const bool link = run.Method() == ShareMethod::HardLink;
    setObjectName(QStringLiteral("frmReplaceDuplicates"));
    setWindowTitle(link ? tr("Replace with Hard Links") : tr("Replace with Clones"));
    // RunDialog asks this in addition to its own runGoing_ flag, so either one is enough to refuse
    // Escape and the window's close button.
    CanClose = [this] { return !run_.Busy(); };
    auto* b = Body();
    auto* note = new QLabel(
        link ? tr("In each group, the selected files become hard links of the file that is "
                  "kept: every name stays, and all of them name one file. A change made "
                  "through one name shows under every name, and every name has the kept "
                  "file's owner, permissions and modification time.")
             : tr("In each group, the selected files become copy-on-write clones of the file "
                  "that is kept: every name stays a file of its own, with its own owner, "
                  "permissions and modification time, and shares the kept file's blocks until "
                  "one of them is changed. Only some file systems can clone (XFS with reflink, "
                  "Btrfs, bcachefs, OCFS2); elsewhere the files are skipped."),
        this);
    note->setObjectName(QStringLiteral("lNote"));
    note->setWordWrap(true);
    b->addWidget(note);

    plan_ = new QTreeWidget(this);
    plan_->setObjectName(QStringLiteral("tvPlan"));
    plan_->setHeaderLabels({tr("File"), tr("Folder")});
    plan_->setRootIsDecorated(true);
    plan_->setUniformRowHeights(true);
    plan_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    plan_->setColumnWidth(0, 220);
    b->addWidget(plan_, 1);

    auto* form = new QFormLayout;
    // These two values come from the plan and are set once; the three counters below change while
    // the run goes.
    form->addRow(tr("Files to replace:"),
                 Counter(this, "lToReplace", Q(CountText(run.TargetCount()))));
    form->addRow(tr("Space to gain (at most):"),
                 Counter(this, "lToGain", Q(SizeText(run.SpaceToGain())).trimmed()));
    labelReplaced_ = Counter(this, "lReplaced", QStringLiteral("0"));
    labelGained_ = Counter(this, "lGained", Q(SizeText(0)).trimmed());
    labelSkipped_ = Counter(this, "lSkipped", QStringLiteral("0"));
    form->addRow(tr("Files replaced:"), labelReplaced_);
    form->addRow(tr("Space gained:"), labelGained_);
    form->addRow(tr("Files skipped:"), labelSkipped_);
    b->addLayout(form);
    skipped_ = new QListWidget(this);
    skipped_->setObjectName(QStringLiteral("lbSkipped"));
    skipped_->setMaximumHeight(90);
    skipped_->hide();
    b->addWidget(skipped_);

    auto* row = new QHBoxLayout;
    row->addStretch();
    btnReplace_ = new QPushButton(tr("&Replace"), this);
    btnReplace_->setObjectName(QStringLiteral("btnReplace"));
    btnReplace_->setDefault(true);
    btnReplace_->setEnabled(run.TargetCount() > 0);
    btnCancel_ = new QPushButton(tr("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnReplace_);
    row->addWidget(btnCancel_);
    b->addLayout(row);
    connect(btnReplace_, &QPushButton::clicked, this, &ReplaceDuplicatesDialog::ReplaceClick);
    connect(btnCancel_, &QPushButton::clicked, this, &ReplaceDuplicatesDialog::CancelClick);

    FillPlan();
    // Attached after the widgets exist, because the view's calls write through label and button
    // pointers that have no value before the code above sets them.
    run.SetView(&queuedView_);
    setMinimumSize(560, 460);
}

// The run lives on after the dialog, so it must not keep a pointer to queuedView_, which is
// destroyed with this object.
ReplaceDuplicatesDialog::~ReplaceDuplicatesDialog() {
    run_.SetView(nullptr);
}

void ReplaceDuplicatesDialog::FillPlan() {
    // Each group: the kept file on top ("keeps"), the files that will share its data below.
    size_t shown = 0;
    const auto& groups = run_.Groups();
    for (const ReplaceGroup& g : groups) {
        // `shown` counts the groups already listed, since the comparison uses the value before the
        // increment. With 2000 groups this is never true; with 2001 the last turn finds 2000 and
        // adds "... and 1 more groups" instead of the group.
        if (shown++ == kPlanGroupsShown) {
            auto* more = new QTreeWidgetItem(plan_);
            more->setText(
                0, tr("... and %1 more groups")
                       .arg(Q(CountText(static_cast<int64_t>(groups.size() - kPlanGroupsShown)))));
            break;
        }
        auto* top = new QTreeWidgetItem(plan_);
        // A negative Kept means that the group has no file to keep; the empty path then selects
        // the other caption and leaves the folder column empty.
        std::string kept = g.Kept >= 0 ? run_.PathOf(g.Kept) : std::string();
        // "/a/b.txt" gives slash 2, so the name is "b.txt" and the folder "/a/", with its slash.
        // Without a slash the result is npos, and npos + 1 wraps to 0: the whole path becomes the
        // name and the folder is empty.
        size_t slash = kept.find_last_of('/');
        top->setText(0, kept.empty() ? tr("(no file that can be kept)")
                                     : tr("Keeps: %1").arg(Q(kept.substr(slash + 1))));
        top->setText(1, Q(kept.substr(0, slash + 1)));
        QFont f = top->font(0);
        f.setBold(true);
        top->setFont(0, f);
        for (int64_t t : g.Targets) {
            std::string path = run_.PathOf(t);
            size_t s = path.find_last_of('/');
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, Q(path.substr(s + 1)));
            item->setText(1, Q(path.substr(0, s + 1)));
        }
        top->setExpanded(true);
    }
}

// Reached through the view when the run changes state. ran_ is already true by then, so at the end
// of a run "&Replace" stays disabled and the other button reads "Close".
void ReplaceDuplicatesDialog::SetBusy(bool busy) {
    btnReplace_->setEnabled(!busy && !ran_);
    btnCancel_->setText(busy ? tr("Stop") : (ran_ ? tr("Close") : tr("Cancel")));
}

// Each call overwrites the former texts, so the numbers have to be running totals and not
// increments.
void ReplaceDuplicatesDialog::View::SetCounters(int64_t replaced, int64_t gained, int64_t skipped) {
    d.labelReplaced_->setText(Q(CountText(replaced)));
    d.labelGained_->setText(Q(SizeText(gained)).trimmed());
    d.labelSkipped_->setText(Q(CountText(skipped)));
}

// The list stays hidden until the first skip arrives. Both texts go into one arg() call, which
// fills the places in a single pass, so a path that contains "%2" is shown as it is.
void ReplaceDuplicatesDialog::View::AddSkipped(const std::string& path, const std::string& reason) {
    d.skipped_->show();
    d.skipped_->addItem(QStringLiteral("%1: %2").arg(Q(path), UiText(reason)));
}

void ReplaceDuplicatesDialog::ReplaceClick() {
    // ran_ keeps a second run from starting in the same dialog: the plan and its counters describe
    // the state before the first one.
    if (run_.Busy() || RunGoing() || ran_) return;
    skipped_->clear();
    // Set before StartRun, because SetBusy reads it while the run reports its start and its end.
    ran_ = true;
    // The summary is written in the `ended` step, after the job has returned, so it reads final
    // counts and replaces the last status text of the run.
    StartRun([this] { run_.Run(); }, [this] { run_.RequestStop(); },
             [this] { SetStatus(SummaryText().toStdString()); });
}

QString ReplaceDuplicatesDialog::SummaryText() const {
    const bool dry = run_.DryRun;
    QString s =
        (dry ? tr("Files to replace: %1, space to gain: %2, files skipped: %3")
             : tr("Files replaced: %1, space gained: %2, files skipped: %3"))
            .arg(Q(CountText(run_.ReplacedCount())), Q(SizeText(run_.GainedBytes())).trimmed(),
                 Q(CountText(run_.SkippedCount())));
    QStringList reasons;
    // Walks the result codes from 0 to kShareResultCount - 1 and leaves out Replaced and the
    // reasons that did not occur. Two files skipped for one reason and one for another give " (2
    // ..., 1 ...)" after the totals; without skips there are no brackets.
    for (int i = 0; i < kShareResultCount; ++i) {
        auto r = static_cast<ShareResult>(i);
        if (r != ShareResult::Replaced && run_.SkippedFor(r) > 0)
            reasons << QStringLiteral("%1 %2").arg(Q(CountText(run_.SkippedFor(r))),
                                                   UiText(ShareResultText(r)));
    }
    if (!reasons.isEmpty()) s += QStringLiteral(" (%1)").arg(reasons.join(QStringLiteral(", ")));
    if (run_.WasStopped()) s += tr("; stopped");
    return s;
}

// Asking a busy run to stop leaves the window open, so the counters and the summary can still be
// read. After a run, even a stopped one, this button ends the dialog as accepted; before it, as
// rejected.
void ReplaceDuplicatesDialog::CancelClick() {
    if (run_.Busy())
        run_.RequestStop();
    else if (ran_)
        accept();
    else
        reject();
}

} // namespace skr
