// Veskaro for Excel, the desktop program.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include "app/Unit1.h"
#include "automation/zip/zip_archive.h"
#include "windows/About.h"

int main(int argc, char** argv) {
    veskaro::automation::zip::ZipArchive::settleTimeZone();
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Veskaro for Excel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/program.png")));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForm1 form(arguments);
    form.show();
    TAboutBox about(form.excelVersion, settings.lang, &form);
    form.setAboutBox(&about);
    if (!about.fillError().isEmpty()) QMessageBox::critical(&form, QString(), about.fillError());
    return app.exec();
}
