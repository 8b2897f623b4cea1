#pragma once
// What the desktop program sets on its application object, shared by the program's
// entry and the tests so both run the windows as the user gets them.
#include <QString>

// The main window's caption, and the title of the program's message boxes.
inline QString ProgramTitle() { return QStringLiteral("Veskaro for Excel"); }

// Call once the QApplication exists: registers the embedded resources and sets the
// program's icon. It sets no application display name: Qt would append that to
// every window title, and the captions are the program's own.
void SetUpProgram();
