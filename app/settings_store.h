#pragma once
// The one setting kept between runs: the language. It lives under the organisation
// "Pelvorin", application "sub" (on Windows the registry key
// HKEY_CURRENT_USER\Software\Pelvorin\sub, value "lang" as a DWORD).
struct TSettings {
    int lang = 1;  // 1 Japanese, 2 English
};

// Japanese when there is no value or it is not a whole number; no message ever.
void LoadSettings(TSettings& settings);
void SaveSettings(const TSettings& settings);
// Removes everything stored under "Pelvorin"; failures pass silently.
void DeleteSettings();
