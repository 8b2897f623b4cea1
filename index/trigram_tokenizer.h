#pragma once
// The index's own trigram tokenizer for SQLite FTS5, "veskaro_trigram": every run
// of three code points is a token, as with FTS5's trigram tokenizer without case
// folding (the texts come lower-cased and folded). A stored text gives each of its
// trigrams once: with detail=none a row holds a term or not, and number-heavy chunks
// repeat a few hundred trigrams thousands of times, which FTS5 would hash each time.
#include "index/sqlite_db.h"

namespace veskaro::index {

inline constexpr const char* kTokenizerName = "veskaro_trigram";

// Makes the tokenizer known to a connection; before any use of the index's tables.
DbError RegisterTrigramTokenizer(Database& db);

}  // namespace veskaro::index
