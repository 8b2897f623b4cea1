#include "app/files_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

FilesDialog::FilesDialog(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog on every desktop: only that one lets a missing name through,
    // and it speaks the interface's language (a desktop's dialog follows the system's).
    setOptions(QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilter(QStringLiteral("Excelファイル (*.xls *.xls?)"));
    // The dialog turns Open off while a typed name is missing; it is turned on again
    // after the dialog's own check of each edit, and whenever the dialog turns it off.
    if (QPushButton* open = openButton()) open->installEventFilter(this);
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (nameTyped() && openButton()) openButton()->setEnabled(true);
        });
}

QPushButton* FilesDialog::openButton() const {
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

bool FilesDialog::nameTyped() const {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit && !edit->text().trimmed().isEmpty();
}

bool FilesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange && watched == openButton() && !openButton()->isEnabled() && nameTyped())
        openButton()->setEnabled(true);
    return QFileDialog::eventFilter(watched, event);
}

void FilesDialog::accept() {
    // Typing selects the names that exist in the listing as it goes, and a selection
    // outweighs the typed names: "a.xlsx" "gone.xls" would come back as a.xlsx alone
    // once the listing has caught up with the typing. The typed names are what the
    // user chose; clicks in the listing write theirs into the same field.
    if (nameTyped())
        for (auto* view : findChildren<QAbstractItemView*>())
            if (view->selectionModel()) view->selectionModel()->clearSelection();
    const QStringList files = selectedFiles();
    const bool missing = std::any_of(files.cbegin(), files.cend(), [](const QString& f) { return !QFileInfo::exists(f); });
    // Names that all exist, a folder to enter, or nothing chosen: the dialog's own way.
    if (files.isEmpty() || !missing) {
        QFileDialog::accept();
        return;
    }
    // The dialog would refuse a missing name ("file not found"); here it is taken.
    QDialog::accept();
}
