// Whether the package manager installed the running program, read from its list of
// the package's files, and the advice the uninstall box gives either way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/uninstall_advice.h"

namespace {

// A root with usr/bin/veskaro, a bin that links to usr/bin, and a file list.
class PackageRoot {
public:
    // The program is an empty file, opened only so that it exists on disk. The link gives that one
    // file a second path, bin/veskaro beside usr/bin/veskaro, which the linked-folder cases rely
    // on.
    PackageRoot() {
        QDir(dir_.path()).mkpath(QStringLiteral("usr/bin"));
        QFile program(path("usr/bin/veskaro"));
        program.open(QIODevice::WriteOnly);
        QFile::link(path("usr/bin"), path("bin"));
    }
    QString path(const char* relative) const { return dir_.path() + QLatin1Char('/') + QString::fromUtf8(relative); }
    // Writes one entry per line, each ended by a newline, and returns the list's path. No entries
    // still leave a file holding a single newline, so the empty case tests a blank line and not a
    // missing file.
    QString list(const QStringList& entries) const {
        QFile file(path("veskaro.list"));
        file.open(QIODevice::WriteOnly);
        file.write((entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return file.fileName();
    }

private:
    // Removes the whole tree when the root goes out of scope, so paths taken from it name real
    // files only while it lives.
    QTemporaryDir dir_;
};

struct InstalledCase {
    const char* what;
    const char* program;               // under the root
    std::vector<const char*> entries;  // under the root; "/." alone is the list's root entry
    bool installed;
};

// In the two linked rows the program's path and the listed path differ as text but lead to the
// same file, so a plain string comparison would fail them. The build tree's program is never
// created under the root.
const InstalledCase kInstalled[] = {
    {"listed", "usr/bin/veskaro", {"/.", "usr", "usr/bin", "usr/bin/veskaro", "usr/bin/veskaro-grep"}, true},
    {"run through a linked folder", "bin/veskaro", {"usr/bin/veskaro"}, true},
    {"listed through a linked folder", "usr/bin/veskaro", {"bin/veskaro"}, true},
    {"only its folder listed", "usr/bin/veskaro", {"usr/bin", "usr/bin/veskaro-grep"}, false},
    {"a build tree's program", "build/app/veskaro", {"usr/bin/veskaro"}, false},
    {"an empty list", "usr/bin/veskaro", {}, false},
};

TEST(PackageInstalled, ReadsThePackageManagersList) {
    for (const InstalledCase& c : kInstalled) {
        SCOPED_TRACE(c.what);
        PackageRoot root;
        QStringList entries;
        // The temporary folder's name is known only at run time, so entries are made absolute
        // here; "/." stays as it is because it does not lie under the root.
        for (const char* e : c.entries) entries << (QString::fromUtf8(e) == "/." ? "/." : root.path(e));
        EXPECT_EQ(PackageInstalled(root.path(c.program), root.list(entries)), c.installed);
    }
}

TEST(PackageInstalled, NoListOrNoProgramNamesNothing) {
    PackageRoot root;
    // Here the program exists and only the list is missing; the next check turns that round, with
    // a readable list and an empty program path.
    EXPECT_FALSE(PackageInstalled(root.path("usr/bin/veskaro"), root.path("missing.list")));
    EXPECT_FALSE(PackageInstalled(QString(), root.list({root.path("usr/bin/veskaro")})));
}

TEST(UninstallAdvice, NamesTheRemovalCommandOnlyForAPackage) {
    const QString program = QStringLiteral("/home/u/veskaro/build/app/veskaro");
    EXPECT_EQ(UninstallAdvice(program, true, false),
              "delete this executable file(/home/u/veskaro/build/app/veskaro) after OK button click.");
    EXPECT_EQ(UninstallAdvice(program, false, false),
              "OKをクリックして、このファイル(/home/u/veskaro/build/app/veskaro)を削除してください");
    for (bool english : {true, false}) {
        const QString packaged = UninstallAdvice(QStringLiteral("/usr/bin/veskaro"), english, true);
        EXPECT_TRUE(packaged.contains("sudo apt remove veskaro")) << packaged.toStdString();
        // The packaged text must leave out the program's path, unlike the unpackaged texts above,
        // which name the file to delete.
        EXPECT_FALSE(packaged.contains("/usr/bin/veskaro")) << packaged.toStdString();
    }
}

}  // namespace
