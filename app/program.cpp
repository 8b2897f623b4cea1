#include "app/program.h"

#include <QApplication>
#include <QIcon>

void SetUpProgram() {
    Q_INIT_RESOURCE(resources);
    // The installed icon follows the desktop's theme; a build-tree run has its own copy.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.veskaro.Veskaro"),
                                                 QIcon(QStringLiteral(":/icons/veskaro.png"))));
    // Lets the desktop tie the window to its menu entry (and so to its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.veskaro.Veskaro"));
}
