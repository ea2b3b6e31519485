// The five-answer questions of the file operations: the attribute question of a delete
// ("&Yes", "&No", "Yes to &All", "N&o to All", "Cancel") and the file-exists question of a
// copy or move, which shows the file and the details of both copies.
#pragma once

#include "frontend/CoreUi.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace skr {

class FiveAnswerQuestion : public QDialog {
    Q_OBJECT
public:
    // `text`: the question on its first line, the file path on the second; further lines follow.
    FiveAnswerQuestion(QWidget* parent, const QString& caption, const QString& text);
    Answer Result() const { return answer_; }
    // Shows the question modally and returns the answer; closing the window is Cancel.
    static Answer Ask(QWidget* parent, const QString& caption, const QString& text);

protected:
    // Builds the five buttons below `body`.
    void AddButtons(QVBoxLayout* body);
    Answer answer_ = Answer::Cancel;
    FiveAnswerQuestion(QWidget* parent, const QString& caption);
};

// The file-exists question: the file name, "File details in source directory:" and
// "File details in target directory:".
class FileConflictQuestion : public FiveAnswerQuestion {
    Q_OBJECT
public:
    FileConflictQuestion(QWidget* parent, const QString& file, const QString& source,
                         const QString& dest);
    static Answer Ask(QWidget* parent, const QString& file, const QString& source,
                      const QString& dest);
    static constexpr const char* kCaption =
        "A file with the same name exists in the target directory.";
};

} // namespace skr
