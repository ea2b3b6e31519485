/*
 * Draws a check box by hand so that its caption can word-wrap. Layouts ask for the height at a
 * given width, and painting later uses the same text measurement, so the space reserved matches
 * what is drawn. The style supplies the indicator's metrics, so both follow style and font.
 */
#include "ui/widgets/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace skr {

namespace {
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
}

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

int WrappingCheckBox::IndicatorRoom() const {
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect WrappingCheckBox::TextRect(int width) const {
    // The height of 10000 leaves the wrapping unbounded downwards. With an indicator of 13 and
    // spacing of 6, a width of 119 leaves 100 for text starting at x = 19; the minimum of 1 keeps
    // the width positive in very narrow boxes.
    QRect room(IndicatorRoom(), 0, std::max(1, width - IndicatorRoom()), 10000);
    return fontMetrics().boundingRect(room, kTextFlags, text());
}

QSize WrappingCheckBox::minimumSizeHint() const {
    int widest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    // The height follows the width the layout gives (heightForWidth).
    return QSize(IndicatorRoom() + widest + 2, QCheckBox::minimumSizeHint().height());
}

int WrappingCheckBox::heightForWidth(int width) const {
    int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // The extra 2 covers the one-pixel top offset used in painting and one pixel below.
    return std::max(indicator, TextRect(width).height()) + 2;
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const {
    // Clicks on wrapped lines and the blank space beside them toggle the box too.
    return rect().contains(pos);
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    // The indicator beside the first line, the caption wrapped in the rest of the width.
    QStyleOptionButton indicator = o;
    int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    int line = fontMetrics().height();
    // Centred on the first line: line height 19 and indicator 13 give y = 4. A taller indicator
    // stays at y = 1.
    indicator.rect = QRect(0, std::max(0, (line - h) / 2) + 1, w, h);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
    QRect text = TextRect(width());
    text.moveTop(1);
    p.drawItemText(text, kTextFlags, o.palette, isEnabled(), o.text, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect f;
        f.initFrom(this);
        f.rect = text.adjusted(-1, 0, 1, 0);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, f);
    }
}

} // namespace skr
