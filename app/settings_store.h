#pragma once
// The settings kept between runs: the language, the program that shows workbooks,
// the local index and the team index. They live under the organisation "Pelvorin", application
// "sub" (on Windows the registry key HKEY_CURRENT_USER\Software\Pelvorin\sub, value
// "lang" as a DWORD).
#include <QString>
#include <QStringList>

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
    // The local index, set by hand too: on unless "index" says false ("false", "0",
    // "no", "off"); kept in "indexDir" (empty: the user's cache folder; a relative
    // folder is taken under the home folder, as the program's working folder is
    // anyone's guess); bounded by "indexMaxMiB" (1 to 1073741824, else 2048).
    bool index = true;
    QString indexDir;
    static constexpr int kDefaultIndexMaxMiB = 2048;
    int indexMaxMiB = kDefaultIndexMaxMiB;
    // The team index, set by hand as well: the PostgreSQL server that indexes a
    // share, as a libpq connection string or URL in "server" (empty: none), and where
    // its folders are on this computer in "serverRoots", "SERVER=CLIENT" pairs of
    // absolute folders separated by ';' (empty: the same paths on both sides). In
    // the settings file a value holding ';' goes in double quotes, as Qt takes an
    // unquoted ';' for the start of a comment; pairs may be separated by ',' there.
    QString server;
    QString serverRoots;
    // Why the team index is not used although "server" names one: its connection
    // string holds a password, which belongs in ~/.pgpass or PGPASSWORD and is not
    // taken from a file anyone may read; or these pairs of "serverRoots" are not two
    // absolute folders, and every search would read the server's paths wrongly.
    bool serverPasswordRefused = false;
    QStringList serverRootsRefused;
    // The server to ask: named, and neither refused.
    bool teamIndex() const { return !server.isEmpty() && !serverPasswordRefused && serverRootsRefused.isEmpty(); }
};

// Japanese when there is no value or it is not a whole number; no viewer when there
// is none; no legacy code page unless it is one the engine takes; the index's
// defaults for what is not one of its values; the team index's values as written,
// with what makes them unusable; no message ever.
void LoadSettings(TSettings& settings);
// Writes the language. The viewer, the legacy code page and the indexes' values
// are only ever set by the user, and stay as they are.
void SaveSettings(const TSettings& settings);
// Removes everything stored under "Pelvorin"; failures pass silently.
void DeleteSettings();
