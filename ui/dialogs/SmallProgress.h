// The small progress window of the bulk selections: a caption ("Selecting Files:"), the number
// of rows selected so far and "&Cancel", which asks the running selection to stop.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;

namespace skr {

class SmallProgress : public QWidget {
    Q_OBJECT
public:
    SmallProgress(const QString& caption, std::function<void()> cancel);
    void SetCount(int64_t count);
    QString CountText() const;
    // "&Cancel".
    void CancelClick();

private:
    std::function<void()> cancel_;
    QLabel* lCount_;
};

} // namespace skr
