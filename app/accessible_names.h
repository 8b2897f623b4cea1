#pragma once
// The names screen readers speak for the main window's controls, in the interface's
// language. Object names stay the window's layout names; a control with a caption
// (a button, a label) is spoken by its caption and needs nothing more.
#include <QStringList>

namespace Ui {
class TForm1;
}

// `lang` is the language table of the moment; `english` says which one it is.
void NameControlsForScreenReaders(Ui::TForm1& ui, const QStringList& lang, bool english);
