#pragma once
// The index's file: where it lives, its tables, and what is done with one that is
// not ours or is damaged (it is set aside and a new one made, and that is said).
// The file holds the text of the user's workbooks: its folder is the user's alone
// (0700) and so are its files (0600).
#include <cstdint>
#include <string>

#include "index/sqlite_db.h"

namespace veskaro::index {

// "$XDG_CACHE_HOME/veskaro", else "~/.cache/veskaro"; empty when neither is known.
std::string DefaultIndexFolder();

inline constexpr const char* kIndexFileName = "index.sqlite";
// Which program's file it is (PRAGMA application_id): "VSKX".
inline constexpr std::int32_t kApplicationId = 0x56534B58;
// The layout of the tables and of the stored values; a file of another is made anew.
inline constexpr const char* kIndexFormat = "veskaro-index 4";

// A hold on the file for one connection.
struct IndexFile {
    Database db;
    std::string path;
    // Said once when the file was set aside and made anew.
    std::string notice;
    // Set when there is no usable file: the index is off.
    DbError error;
};

// Opens the index in `folder`, making the folder and the file when they are not
// there, and checks that the file is an index of this format (else it is set aside
// as index.sqlite.set-aside and a new one made). `textVersion` names how texts are
// lower-cased and folded: the index's trigrams were made with it, so a file made
// with another is made anew too.
IndexFile OpenIndexFile(const std::string& folder, const std::string& textVersion,
                        const std::string& fileName = kIndexFileName);

// Another connection to an index file already opened and checked: the index's
// tokenizer known, WAL, a busy timeout.
DbError OpenIndexConnection(Database& db, const std::string& path);

// The file's size on disk with its write-ahead log.
std::uint64_t IndexBytes(const std::string& path);

}  // namespace veskaro::index
