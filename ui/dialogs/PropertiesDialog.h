// The program's own properties window of a file, folder or volume: path, type, size, owner,
// permissions, times and the volume that holds it.
#pragma once

#include "results/ShellActions.h"

#include <QDialog>

namespace skr {

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(QWidget* parent, const FileProperties& properties);
};

} // namespace skr
