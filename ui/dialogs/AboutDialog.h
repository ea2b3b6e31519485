// The About box: the program's name and the version "5.0"; Escape closes it and it frees
// itself when closed.
#pragma once

#include <QDialog>

namespace skr {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent);
    // Shows a new About box, not modal; it deletes itself when closed.
    static TfrmAbout* ShowAbout(QWidget* parent);
};

} // namespace skr
