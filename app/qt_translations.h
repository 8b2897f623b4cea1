#pragma once
// Qt's own texts (the standard buttons of message boxes, the file dialog, the edit
// boxes' context menus) in the interface's language. The program's texts come from
// its language table; these come from Qt's translations on the system.
#include <QString>

// Installs Qt's Japanese translation for a Japanese interface and removes it for an
// English one; widgets are told through a LanguageChange event. Returns an empty
// string, or what was missing, for the caller to report: the interface works on in
// Qt's English.
QString UseQtTranslation(bool english);

// Where Qt's translations are looked for, and the catalogue a Japanese interface uses.
QString QtTranslationsFolder();
QString QtJapaneseCatalogue();
