#pragma once
// Texts that come from files (names of files, folders and sheets, cell texts) put
// into line-based output: a tab or a line break inside one must not make up a
// field or a line of its own. Both rules write a backslash as "\\", so every escape
// reads back unambiguously; a text without the escaped bytes stays as it is.
#include <string>
#include <string_view>

namespace veskaro::rules {

// One field of a tab-separated line: tab, line feed, carriage return and backslash
// as \t, \n, \r and \\ (the convention of grep tools and of database text dumps).
std::string EscapedField(std::string_view text);

// A text for a terminal: as EscapedField, and every other control character (the
// rest of C0, and DEL) as \xHH, so a name cannot move the cursor, recolour the
// screen or fake a message. Bytes of 0x80 and above are left to the terminal.
std::string EscapedForTerminal(std::string_view text);

// One cell of tab-separated text pasted into a spreadsheet: a text holding a tab or
// a line break, or beginning with a double quote, is put in double quotes with its
// own quotes doubled, as spreadsheets read pasted text; any other text, its padding
// included, stays as it is.
std::string ClipboardCell(std::string_view text);

}  // namespace veskaro::rules
