// Veskaro for Excel, the desktop program.
#include <QApplication>
#include <QMessageBox>

#include "app/Unit1.h"
#include "app/program.h"
#include "automation/zip/zip_archive.h"
#include "windows/About.h"

int main(int argc, char** argv) {
    veskaro::automation::zip::ZipArchive::settleTimeZone();
    QApplication app(argc, argv);
    SetUpProgram();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForm1 form(arguments);
    form.show();
    TAboutBox about(form.excelVersion, settings.lang, &form);
    form.setAboutBox(&about);
    if (!about.fillError().isEmpty()) QMessageBox::critical(&form, ProgramTitle(), about.fillError());
    return app.exec();
}
