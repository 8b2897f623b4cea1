#pragma once
// What Help → Uninstall tells the user to do about the program file. A program the
// package manager installed is removed with it: deleting its file by hand would leave
// the package database naming a file that is gone.
#include <QString>

// The package manager's list of the files the package installed.
inline QString PackageFileList() { return QStringLiteral("/var/lib/dpkg/info/veskaro.list"); }

// True when `fileList` names `program` (the same file, also through a linked folder
// such as /bin for /usr/bin). A list that cannot be read names nothing.
bool PackageInstalled(const QString& program, const QString& fileList);

// The uninstall box's text: the package removal command for a packaged program,
// else the request to delete `program` by hand.
QString UninstallAdvice(const QString& program, bool english, bool packaged);
