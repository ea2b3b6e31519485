// The About box: the program's name and the version "5.0"; Escape closes it and it frees
// itself when closed.
#pragma once

#include <QDialog>

namespace skr {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    // Shows a new About box, not modal; it deletes itself when closed.
    static AboutDialog* ShowAbout(QWidget* parent);
};

} // namespace skr
