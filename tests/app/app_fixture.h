#pragma once
// What the main window's tests share: a configuration folder of their own, engine
// factories, workbooks on disk and the wait for a search to end.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/Unit1.h"
#include "tests/support/scoped_environment.h"
#include "ui_Unit1.h"

namespace apptest {

// Points the settings at a fresh folder for as long as it lives, so no test sees
// another's language or uninstall, and the user's cache folder at one inside it, so
// no test's search is answered from another's index.
class ConfigHome {
public:
    ConfigHome();
    QString path() const { return dir_.path(); }
    QString cacheFolder() const { return dir_.path() + QStringLiteral("/cache"); }
    QString organisationFolder() const { return dir_.path() + QStringLiteral("/Pelvorin"); }
    QString settingsFile() const { return organisationFolder() + QStringLiteral("/sub.conf"); }
    // Writes the settings file by hand, as a user editing it would.
    void writeLang(const QString& value) const;
    // The stored "lang" text; empty when there is none.
    QString storedLang() const;

private:
    QTemporaryDir dir_;
    veskaro::fixtures::ScopedEnvironment environment_;
};

// An engine factory that fails like a missing engine.
veskaro::worker::ApplicationFactory noEngine();
// One that hands back no object at all.
veskaro::worker::ApplicationFactory nullEngine();

// A workbook with `text` in A1 of sheet `sheet`; false when it could not be written.
bool writeBook(const QString& path, const QString& sheet, const QString& text);
// A workbook whose only match is in a text box.
bool writeTextBoxBook(const QString& path, const QString& sheet, const QString& text);
// `count` copies of one matching workbook in `folder`, named book-NNN.xlsx; its
// keyword follows a few thousand other cells.
bool writeManyBooks(const QString& folder, int count, const QString& text);

inline Ui::TForm1& ui(const TForm1& form) { return *form.form(); }
// True once no search runs (none started, or the last one has ended and the window
// has shown all it told: the search panel is enabled again as the run's last step).
inline bool idle(const TForm1& form) {
    return (!form.worker() || !form.worker()->IsRunning()) && ui(form).pnlSearchContainer->isEnabled();
}
// Sets the target memo and the keyword and gives the search command.
void search(TForm1& form, const QString& targets, const QString& keywords);
QStringList rowTexts(const TForm1& form, int row);
QStringList toList(const std::vector<std::string>& items);

// A viewer program, written into `folder`, that records what it is given: its
// argument count, then each argument, one a line.
class RecordingViewer {
public:
    explicit RecordingViewer(const QString& folder);
    const QString& program() const { return program_; }
    // What the viewer was given, waiting up to `waitMs` for it to run; empty when it
    // did not. The record is taken, so a second run records afresh.
    QStringList recorded(int waitMs = 20000) const;
    bool ran() const;

private:
    QString program_, record_;
};

// Generous: a cold file cache on a loaded machine.
inline constexpr int kSearchTimeoutMs = 60000;

}  // namespace apptest
