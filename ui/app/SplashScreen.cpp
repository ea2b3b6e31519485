/*
 * Draws the program's picture in code and builds the start-up window around it. The constructor
 * stacks the picture, name, version and wait text in one column and fixes the window's size.
 * ShowNow() relies on that size to centre the window, then forces the first paint itself instead
 * of leaving it to an event loop.
 */
#include "ui/app/SplashScreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace skr {

QPixmap ProgramPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below use a 100 x 100 grid, whatever the size asked for. For size 120 the factor
    // is 1.2, so the folder's corner (6, 30) lands at (7.2, 36). Dividing by 100.0 keeps the
    // fraction, which an integer division would drop.
    p.scale(size / 100.0, size / 100.0);
    // Folder.
    QPainterPath folder;
    folder.moveTo(6, 30);
    folder.lineTo(36, 30);
    folder.lineTo(42, 38);
    folder.lineTo(84, 38);
    folder.lineTo(84, 82);
    folder.lineTo(6, 82);
    folder.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1f), 2));
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    p.drawPath(folder);
    // Magnifier.
    p.setPen(QPen(QColor(0x22, 0x3b, 0x6b), 7, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at (66, 64), about 19.8 from the lens centre (52, 50) and so just inside
    // its radius of 20. The lens is drawn afterwards to cover that end.
    p.drawLine(QPointF(66, 64), QPointF(92, 92));
    p.setPen(QPen(QColor(0x22, 0x3b, 0x6b), 5));
    p.setBrush(QColor(0xcf, 0xe6, 0xff, 200));
    p.drawEllipse(QPointF(52, 50), 20, 20);
    return pm;
}

SplashScreen::SplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Background and text colour are set as a pair: with a dark desktop theme the text could
    // otherwise be light on white.
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(30, 24, 30, 24);
    auto* picture = new QLabel(this);
    picture->setPixmap(ProgramPicture(120));
    picture->setAlignment(Qt::AlignCenter);
    box->addWidget(picture);
    auto* name = new QLabel(QStringLiteral("Seekraft"), this);
    QFont f = name->font();
    f.setPointSize(f.pointSize() + 10);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    box->addWidget(name);
    auto* version = new QLabel(QStringLiteral("5.0"), this);
    version->setObjectName(QStringLiteral("lVersion"));
    version->setAlignment(Qt::AlignCenter);
    box->addWidget(version);
    auto* wait = new QLabel(tr("Reading disk details, please wait...."), this);
    wait->setAlignment(Qt::AlignCenter);
    box->addWidget(wait);
    // At least 360 x 260, and more where a longer translation needs it: a hint of 400 x 240 gives
    // 400 x 260.
    setFixedSize(sizeHint().expandedTo(QSize(360, 260)));
}

void SplashScreen::ShowNow() {
    // Half the window's size is taken from the middle of the area free of panels. In an area of
    // 1920 x 1040 at the origin, (959, 519) less (179, 129) puts a 360 x 260 window at (780, 390).
    // Without a primary screen the position is left alone.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    repaint();
    QCoreApplication::processEvents();
}

} // namespace skr
