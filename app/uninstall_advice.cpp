/*
 * Looks a program up in a package's file list and words the matching removal advice. The lookup
 * result is meant to be passed on as `packaged`, which picks between the package command and
 * deleting the file by hand.
 */
#include "app/uninstall_advice.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The path with links resolved when it exists, else as written.
QString resolved(const QString& path) {
    // canonicalFilePath() is empty for a file that does not exist; the absolute path then still
    // allows a comparison.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

}  // namespace

bool PackageInstalled(const QString& program, const QString& fileList) {
    if (program.isEmpty()) return false;
    QFile list(fileList);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    const QString wanted = resolved(program);
    const QString name = QFileInfo(program).fileName();
    QTextStream lines(&list);
    while (!lines.atEnd()) {
        const QString entry = lines.readLine();
        // The cheap name test comes first, so links are resolved only for entries of the same
        // name. With /bin linked to /usr/bin, the entry /bin/x matches the program /usr/bin/x.
        if (QFileInfo(entry).fileName() == name && resolved(entry) == wanted) return true;
    }
    return false;
}

QString UninstallAdvice(const QString& program, bool english, bool packaged) {
    if (packaged)
        return english ? QStringLiteral("This program was installed as a package: remove it with "
                                        "\"sudo apt remove veskaro\" after OK button click.")
                       : QStringLiteral("このプログラムはパッケージで導入されています。OKをクリックしてから、"
                                        "「sudo apt remove veskaro」で削除してください");
    return english ? QStringLiteral("delete this executable file(") + program + QStringLiteral(") after OK button click.")
                   : QStringLiteral("OKをクリックして、このファイル(") + program + QStringLiteral(")を削除してください");
}
