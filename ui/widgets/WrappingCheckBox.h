// A check box whose caption wraps onto further lines when the box is narrower than the text,
// instead of being cut: for the long option captions of the Options page.
#pragma once

#include <QCheckBox>

namespace skr {

class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    // As narrow as the indicator and the longest word, one line high.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Where the caption goes in a box of `width`, and the indicator's width with its spacing.
    QRect TextRect(int width) const;
    int IndicatorRoom() const;
};

} // namespace skr
