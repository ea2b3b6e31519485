/*
 * Shows a running count in a small window that stays on top and passes a click on its button to
 * the function given by the caller. It neither stops the work nor closes itself; both are left to
 * the caller.
 */
#include "ui/dialogs/SmallProgress.h"

#include "base/NumberTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

// Has no parent widget, so the caller has to delete it. The flags ask for a title bar without a
// close button.
SmallProgress::SmallProgress(const QString& caption, std::function<void()> cancel)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("frmProgMini"));
    setWindowTitle(QStringLiteral("Seekraft"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    lCount_ = new QLabel(QStringLiteral("0"), this);
    lCount_->setObjectName(QStringLiteral("lCount"));
    lCount_->setMinimumWidth(90);
    row->addWidget(lCount_, 1);
    box->addLayout(row);
    auto* btn = new QPushButton(tr("&Cancel"), this);
    btn->setObjectName(QStringLiteral("btnCancel"));
    connect(btn, &QPushButton::clicked, this, &SmallProgress::CancelClick);
    box->addWidget(btn, 0, Qt::AlignCenter);
    // At least 240 wide: a hint of 200 by 80 gives 240 by 80.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

void SmallProgress::SetCount(int64_t count) {
    // The skr:: is needed, because the member CountText hides the free function of that name.
    lCount_->setText(QString::fromStdString(skr::CountText(count)));
}

QString SmallProgress::CountText() const {
    return lCount_->text();
}

// An empty function makes the button do nothing.
void SmallProgress::CancelClick() {
    if (cancel_) cancel_();
}

} // namespace skr
