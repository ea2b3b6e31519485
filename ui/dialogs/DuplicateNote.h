// The note on deleting duplicates, shown at start-up while its option is on: a rich-text note,
// "&OK" and "Don't show again".
#pragma once

#include "records/SearchRecords.h"

#include <QDialog>

class QCheckBox;

namespace skr {

class DuplicateNote : public QDialog {
    Q_OBJECT
public:
    explicit DuplicateNote(QWidget* parent = nullptr);
    // "&OK": the option to show the note becomes the opposite of the check box.
    void OkClick(OptionsRecord& options);
    // Shows the note modally when `options` ask for it.
    static void ShowAtStart(OptionsRecord& options, QWidget* parent);

    QCheckBox* cbDontShow;
};

} // namespace skr
