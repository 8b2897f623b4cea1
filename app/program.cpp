#include "app/program.h"

#include <QApplication>
#include <QIcon>

void SetUpProgram() {
    Q_INIT_RESOURCE(resources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/program.png")));
}
