// Veskaro for Excel, the desktop program.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string_view>

#include "app/Unit1.h"
#include "app/export_folders.h"
#include "app/program.h"
#include "automation/zip/zip_archive.h"
#include "version/version_line.h"
#include "windows/About.h"

namespace {

const char* const kUsage =
    "Usage: veskaro [OPTION]... [TARGET]...\n"
    "Open the Veskaro for Excel window, with each TARGET (a workbook or a folder)\n"
    "in the list of files and folders to search.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Arguments after \"--\" are targets, even when they begin with \"--\".\n";

// Answered before the window system is touched, so that they work without a display.
// Returns the exit status, or -1 when the window should open.
int answerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help") return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
        if (arg == "--version") return std::fputs(veskaro::version::VersionText("veskaro").c_str(), stdout) < 0 ? 1 : 0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answerInformationOptions(argc, argv); status >= 0) return status;
    veskaro::automation::zip::ZipArchive::settleTimeZone();
    // A folder that cannot be removed now is tried again at the next start; it is
    // no reason to keep the user from the window.
    (void)veskaro::app::RemoveStaleExportFolders(veskaro::app::ExportBase());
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
