/*
 * Redirects settings and cache into a temporary folder, writes the workbooks and the viewer script
 * that the window tests run against, and drives the form through its own widgets. A test makes its
 * ConfigHome before the form, so that what the form looks up is already redirected. The workbook
 * writers share save(), which turns a failure into a warning and false, while a settings file or
 * script that cannot be opened stops the program through qFatal. The viewer script and
 * RecordingViewer meet in one file, whose existence means a finished record.
 */
#include "tests/app/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include "automation/excel/ole_errors.h"
#include "tests/support/xlsx_fixture.h"

namespace apptest {

namespace {

// Qt keeps a separate path for each format, so both are moved; QSettings objects that already
// exist are not affected.
void pointSettingsAt(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

bool save(veskaro::fixtures::XlsxFixture& book, const QString& path) {
    if (book.save(fsPath(path))) return true;
    qWarning("cannot write %s: %s", qPrintable(path), book.error().c_str());
    return false;
}

}  // namespace

ConfigHome::ConfigHome() {
    pointSettingsAt(dir_.path());
    environment_.set("XDG_CACHE_HOME", cacheFolder().toStdString());
}

// Truncating drops every other key, so the file holds `lang` alone afterwards.
void ConfigHome::writeLang(const QString& value) const {
    QDir().mkpath(organisationFolder());
    QFile file(settingsFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(settingsFile()));
    file.write(QStringLiteral("[General]\nlang=%1\n").arg(value).toUtf8());
}

QString ConfigHome::storedLang() const {
    if (!QFile::exists(settingsFile())) return {};
    return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("lang")).toString();
}

// The throw comes when the factory is called, not when it is made, so the failure appears where
// the engine is started.
veskaro::worker::ApplicationFactory noEngine() {
    return []() -> std::unique_ptr<veskaro::automation::Application> {
        throw veskaro::automation::EOleSysError("class not registered");
    };
}

veskaro::worker::ApplicationFactory nullEngine() {
    return [] { return std::unique_ptr<veskaro::automation::Application>(); };
}

bool writeBook(const QString& path, const QString& sheet, const QString& text) {
    veskaro::fixtures::XlsxFixture book;
    book.sheet(sheet.toStdString()).text("A1", text.toStdString());
    return save(book, path);
}

bool writeTextBoxBook(const QString& path, const QString& sheet, const QString& text) {
    veskaro::fixtures::XlsxFixture book;
    book.sheet(sheet.toStdString()).text("A1", "nothing here").textBox("C3", text.toStdString());
    return save(book, path);
}

// A count of 3 leaves book-000, book-001 and book-002. QFile::copy does not overwrite, so a copy's
// name already in the folder makes this false.
bool writeManyBooks(const QString& folder, int count, const QString& text) {
    const QString first = folder + QStringLiteral("/book-000.xlsx");
    if (!QDir().mkpath(folder)) return false;
    // A keyword present only near the end of a few thousand cells: each book takes
    // the search a while, so a run over them lasts long enough to be interrupted.
    veskaro::fixtures::XlsxFixture book;
    book.sheet("S");
    for (int row = 1; row < 4000; ++row) book.text("A" + std::to_string(row), "filler " + std::to_string(row));
    book.text("B4000", text.toStdString());
    if (!save(book, first)) return false;
    for (int i = 1; i < count; ++i)
        if (!QFile::copy(first, folder + QStringLiteral("/book-%1.xlsx").arg(i, 3, 10, QLatin1Char('0')))) return false;
    return true;
}

// Returns with the search possibly still running; wait for idle() before looking at the results.
void search(TForm1& form, const QString& targets, const QString& keywords) {
    ui(form).memoFile->setPlainText(targets);
    ui(form).edtSearchword->setText(keywords);
    form.btnSearchClick();
}

// A row past the end gives an empty list, as topLevelItem() returns null there.
QStringList rowTexts(const TForm1& form, int row) {
    QStringList texts;
    const QTreeWidgetItem* item = ui(form).ListView1->topLevelItem(row);
    if (!item) return texts;
    for (int column = 0; column < ui(form).ListView1->columnCount(); ++column) texts << item->text(column);
    return texts;
}

QStringList toList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) list << QString::fromStdString(item);
    return list;
}

// The record's path stands in single quotes in the script, so `folder` must not contain one.
RecordingViewer::RecordingViewer(const QString& folder)
    : program_(folder + QStringLiteral("/fake-viewer")), record_(folder + QStringLiteral("/viewer-args")) {
    QFile script(program_);
    if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(program_));
    // Written aside, then renamed: the test never reads half a record.
    script.write(QStringLiteral("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '%1.part'\n"
                                "mv '%1.part' '%1'\n")
                     .arg(record_)
                     .toUtf8());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Waiting keeps the event loop running. Empty lines are dropped, so an empty argument shows only
// in the count on the first line.
QStringList RecordingViewer::recorded(int waitMs) const {
    if (!QTest::qWaitFor([this] { return QFile::exists(record_); }, waitMs)) return {};
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    QFile::remove(record_);
    return lines;
}

bool RecordingViewer::ran() const { return QFile::exists(record_); }

}  // namespace apptest
