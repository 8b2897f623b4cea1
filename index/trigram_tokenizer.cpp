#include "index/trigram_tokenizer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace veskaro::index {

namespace {

// A trigram is at most twelve bytes: kept whole in two words, it is its own key.
struct Key {
    std::uint64_t low = 0, high = 0;
    bool operator==(const Key&) const = default;
};

Key keyOf(const char* p, int n) {
    Key k;
    char bytes[16] = {};
    std::memcpy(bytes, p, static_cast<std::size_t>(n));
    bytes[15] = static_cast<char>(n);
    std::memcpy(&k.low, bytes, 8);
    std::memcpy(&k.high, bytes + 8, 8);
    return k;
}

// The trigrams given so far in one text: open addressing, emptied per text.
class Seen {
public:
    void reset(std::size_t tokens) {
        std::size_t size = 64;
        while (size < tokens * 2) size <<= 1;
        slots_.assign(size, Key{});
        mask_ = size - 1;
    }
    // True the first time.
    bool insert(Key k) {
        std::uint64_t h = (k.low ^ (k.high * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
        for (std::size_t at = (h >> 32) & mask_;; at = (at + 1) & mask_) {
            Key& slot = slots_[at];
            if (slot == Key{}) {
                slot = k;
                return true;
            }
            if (slot == k) return false;
        }
    }

private:
    std::vector<Key> slots_;
    std::size_t mask_ = 0;
};

struct Tokenizer {
    std::vector<int> starts;  // of each code point, and the end
    Seen seen;
};

int create(void*, const char**, int, Fts5Tokenizer** out) {
    *out = reinterpret_cast<Fts5Tokenizer*>(new Tokenizer);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer* t) { delete reinterpret_cast<Tokenizer*>(t); }

int tokenize(Fts5Tokenizer* handle, void* context, int flags, const char* text, int size,
             int (*token)(void*, int, const char*, int, int, int)) {
    Tokenizer& t = *reinterpret_cast<Tokenizer*>(handle);
    t.starts.clear();
    // A lead byte or a stray one starts a code point: any bytes split one way.
    for (int i = 0; i < size; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) t.starts.push_back(i);
    t.starts.push_back(size);
    const bool distinct = (flags & FTS5_TOKENIZE_DOCUMENT) != 0;
    if (distinct) t.seen.reset(t.starts.size());
    for (std::size_t k = 0; k + 3 < t.starts.size(); ++k) {
        const int begin = t.starts[k], end = t.starts[k + 3];
        // Three code points of UTF-8 are at most twelve bytes; stray bytes may make a
        // longer run, which is given as it is.
        if (distinct && end - begin <= 12 && !t.seen.insert(keyOf(text + begin, end - begin))) continue;
        if (const int rc = token(context, 0, text + begin, end - begin, begin, end); rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

fts5_api* apiOf(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_bind_pointer(stmt, 1, reinterpret_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return api;
}

}  // namespace

DbError RegisterTrigramTokenizer(Database& db) {
    fts5_api* api = apiOf(db.raw());
    DbError e;
    if (!api) {
        e.code = SQLITE_ERROR;
        e.message = "this SQLite has no full-text search (FTS5)";
        return e;
    }
    fts5_tokenizer methods{create, destroy, tokenize};
    return ErrorOf(db.raw(), api->xCreateTokenizer(api, kTokenizerName, nullptr, &methods, nullptr));
}

}  // namespace veskaro::index
