#pragma once
// The settings kept between runs: the language, and the program that shows
// workbooks. They live under the organisation "Pelvorin", application "sub" (on
// Windows the registry key HKEY_CURRENT_USER\Software\Pelvorin\sub, value "lang"
// as a DWORD).
#include <QString>

#include <cstdint>

struct TSettings {
    int lang = 1;  // 1 Japanese, 2 English
    // The viewer the user named by hand (value "viewer"): one program, a path or a
    // name on PATH. Empty: the engine picks one.
    QString viewer;
    // The code page of legacy workbooks that state none (value "legacyCodePage", set
    // by hand like the viewer): one of the Windows code pages the engine takes. 0,
    // when there is none or it is not one of them: guessed from the workbook's texts.
    std::uint16_t legacyCodePage = 0;
};

// Japanese when there is no value or it is not a whole number; no viewer when there
// is none; no legacy code page unless it is one the engine takes; no message ever.
void LoadSettings(TSettings& settings);
// Writes the language. The viewer and the legacy code page are only ever set by the
// user, and stay as they are.
void SaveSettings(const TSettings& settings);
// Removes everything stored under "Pelvorin"; failures pass silently.
void DeleteSettings();
