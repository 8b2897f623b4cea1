#pragma once
// The settings kept between runs: the language, and the program that shows
// workbooks. They live under the organisation "Pelvorin", application "sub" (on
// Windows the registry key HKEY_CURRENT_USER\Software\Pelvorin\sub, value "lang"
// as a DWORD).
#include <QString>

struct TSettings {
    int lang = 1;  // 1 Japanese, 2 English
    // The viewer the user named by hand (value "viewer"): one program, a path or a
    // name on PATH. Empty: the engine picks one.
    QString viewer;
};

// Japanese when there is no value or it is not a whole number; no viewer when there
// is none; no message ever.
void LoadSettings(TSettings& settings);
// Writes the language. The viewer is only ever set by the user, and stays as it is.
void SaveSettings(const TSettings& settings);
// Removes everything stored under "Pelvorin"; failures pass silently.
void DeleteSettings();
