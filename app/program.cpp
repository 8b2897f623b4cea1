#include "app/program.h"

#include <QApplication>
#include <QIcon>

void SetUpProgram() {
    Q_INIT_RESOURCE(resources);
    // The name of the installed menu entry and of its icon.
    const QString desktopId = QStringLiteral("org.veskaro.Veskaro");
    // The installed icon follows the desktop's theme; a build-tree run has its own copy.
    QApplication::setWindowIcon(QIcon::fromTheme(desktopId,
                                                 QIcon(QStringLiteral(":/icons/veskaro.png"))));
    // Lets the desktop tie the window to its menu entry (and so to its icon and name).
    QGuiApplication::setDesktopFileName(desktopId);
}
