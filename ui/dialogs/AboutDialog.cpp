/*
 * Builds a small box that owns itself: ShowAbout() creates it on the heap and returns at once, and
 * closing it, by the button or otherwise, frees it.
 */
#include "ui/dialogs/AboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Seekraft"));
    // Because closing deletes the object, it must be created with new, as ShowAbout() does, and
    // never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Seekraft"), this);
    QFont f = name->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    box->addWidget(name);
    auto* version = new QLabel(QStringLiteral("5.0"), this);
    version->setObjectName(QStringLiteral("lVersion"));
    version->setAlignment(Qt::AlignCenter);
    box->addWidget(version);
    auto* what = new QLabel(tr("Finds files, duplicate files and text in files.\n"
                               "Built with Qt %1.")
                                .arg(QString::fromLatin1(qVersion())),
                            this);
    what->setAlignment(Qt::AlignCenter);
    box->addWidget(what);
    auto* ok = new QPushButton(tr("&OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    box->addWidget(ok, 0, Qt::AlignCenter);
    setMinimumWidth(300);
}

// The pointer returned is valid only until the user closes the box or the parent is destroyed, so
// a caller that keeps it must track its lifetime, for instance with a QPointer. Each call makes a
// further box, even if one is still open.
AboutDialog* AboutDialog::ShowAbout(QWidget* parent) {
    auto* about = new AboutDialog(parent);
    about->show();
    return about;
}

} // namespace skr
