#pragma once
// The status bar's and the result tooltips' texts in both languages: how a run
// ended, where a row's keywords were found, and why a hit may not show as found;
// and the error list's lines from the local index and the team index.
// Kept apart from the language tables, which hold the captions only.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "worker/search_result.h"

namespace veskaro::app {

// One of the team index's folders, as the server names it, with the start of its
// last complete walk (ISO 8601, UTC; empty: none yet).
struct TeamRootWalk {
    std::string root;
    std::string walkCompleted;
    bool operator==(const TeamRootWalk&) const = default;
};

// How a run ended, as the status bar says it.
struct RunEnd {
    int rows = 0;
    double seconds = 0;
    bool cancelled = false;
    // The keywords as split: a full-width blank inside one explains an empty list.
    std::vector<std::string> keywords;
    // Some workbook was answered from the local index rather than read from its file.
    bool fromIndex = false;
    // The team index answered: how fresh its folders are.
    bool teamAsked = false;
    std::vector<TeamRootWalk> teamRoots{};
};

// "29 rows in 0.4 s"; a cancelled run gives the rows it found before it stopped;
// an empty list whose keywords hold a full-width blank says that blank joins; the
// counts are followed by " (from the index)" when the index answered; when the team
// index answered, the line ends with how fresh it is: "Team index: /srv/share walked
// 2026-12-18 07:14 UTC".
QString RunEndText(int lang, const RunEnd& end);

// What the local index has to tell, named as the index's: its words stay as it gave
// them, in English.
QString IndexNoticeText(int lang, const std::string& notice);
// What the team index has to tell, on one line: that it is not used for a search is
// said in the window's language, the server's own words kept as they came.
QString TeamNoticeText(int lang, const std::string& notice);
// Why the team index named in the settings is not used: the connection string holds
// a password; "serverRoots" holds pairs that are not two absolute folders.
QString TeamPasswordRefusedText(int lang);
QString TeamRootsRefusedText(int lang, const QStringList& pairs);

// Where a row's keywords were found, each keyword's place in the order of the hit
// words, and whether the sheet is hidden; empty for a row that carries no places.
// `cellTextLimit` cuts each cell's text to that many code points (0: whole), as
// the status bar has one line.
QString WhereText(int lang, const veskaro::worker::TsearchResult& row, int cellTextLimit);
// The same, one place a line, each cell's text whole: a tooltip's lines.
QStringList WhereLines(int lang, const veskaro::worker::TsearchResult& row);

// Said before the viewer opens a hit on a hidden sheet, which it cannot show.
QString HiddenSheetOpenedText(int lang, const std::string& sheet);

}  // namespace veskaro::app
