/*
 * Each call blocks in a modal box or dialog until the user answers, so the caller gets the choice
 * as a plain return value. Giving up on a chooser yields an empty list or string. The folder
 * dialog is set up apart from the call that runs it, and before it is shown.
 */
#include "app/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/files_dialog.h"
#include "app/program.h"

void DialogPrompts::warning(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, ProgramTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void DialogPrompts::plain(QWidget* parent, const QString& text) {
    // Built by hand because QMessageBox's static calls each put an icon in the box.
    QMessageBox box(QMessageBox::NoIcon, ProgramTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool DialogPrompts::confirm(QWidget* parent, const QString& text) {
    // Enter means OK, the default button; Escape or closing the box counts as Cancel and gives
    // false.
    return QMessageBox::information(parent, ProgramTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Ok) == QMessageBox::Ok;
}

void DialogPrompts::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

QStringList DialogPrompts::chooseFiles(QWidget* parent) {
    FilesDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

void SetUpFolderDialog(QFileDialog& dialog, const QString& caption) {
    dialog.setWindowTitle(caption);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog, whatever the desktop offers: only that one can be told to
    // browse without making folders or typing a path.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    // Read-only only disables the new-folder button; a folder is picked from the
    // list, never typed.
    const char* const typingParts[] = {"newFolderButton", "fileNameEdit", "fileNameLabel"};
    // Has to follow setOptions: where the desktop has its own dialog, Qt creates these widgets
    // only once that one is declined. A name not found is skipped, and that part stays visible.
    for (const char* name : typingParts)
        if (auto* part = dialog.findChild<QWidget*>(QString::fromLatin1(name))) part->hide();
}

QString DialogPrompts::chooseFolder(QWidget* parent, const QString& caption) {
    QFileDialog dialog(parent);
    SetUpFolderDialog(dialog, caption);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
