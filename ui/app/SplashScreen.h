// The start-up window: borderless, white, centred, with the program's picture, the version and
// "Reading disk details, please wait....", shown while the main window reads its settings and
// the drive list.
#pragma once

#include <QWidget>

namespace skr {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();
    // Shows the window and paints it at once.
    void ShowNow();
};

// The program's picture (a magnifier over a folder), drawn at the given size.
QPixmap ProgramPicture(int size);

} // namespace skr
