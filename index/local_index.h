#pragma once
// The local index: a SQLite file in the user's cache folder holding what each
// examined workbook gave the search (its stored copy, automation/stored) and a
// trigram index of its texts. For a run it answers a workbook whose file has the
// identity it was read with; every other is examined from its file and put in.
// A keyword's trigrams propose the sheets that may hold it; the stored copy of
// every such sheet is examined by the search itself, so the rows, messages and
// places are those a read of the files gives.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "index/index_file.h"
#include "index/index_writer.h"
#include "index/sqlite_db.h"
#include "rules/containment.h"
#include "worker/book_store.h"

namespace veskaro::index {

struct IndexSettings {
    std::string folder;  // empty: DefaultIndexFolder()
    // The index is kept below this many bytes, evicting what was used least recently.
    std::uint64_t maxBytes = 2ull << 30;
};

struct IndexStats {
    int fromIndex = 0;  // answered from the index
    int examined = 0;   // examined from their files (new or changed)
    int refreshed = 0;  // of those, the ones the index held in another version
    int removed = 0;    // entries of workbooks gone
    int notKept = 0;    // examined while the writer was behind: kept at a later search
    std::uint64_t bytes = 0;
};

class LocalIndex final : public worker::BookStore {
public:
    using Notice = std::function<void(const std::string&)>;
    // `notice` gets what the user is to be told of the index, each thing once, from
    // any thread.
    LocalIndex(IndexSettings settings, Notice notice);
    ~LocalIndex() override;

    // False when the index cannot be used at all (the run goes on without it).
    bool usable() const { return usable_; }
    const std::string& path() const { return path_; }

    void begin(const worker::SearchRequest& request, bool tracing) override;
    worker::Recall recall(const std::string& path, const worker::FileIdentity& identity) override;
    bool remembers() const override;
    void remember(const std::string& path, const worker::FileIdentity& identity,
                  automation::stored::BookRecord record) override;
    void walked(const std::string& folder, std::vector<std::string> books) override;
    void gone(const std::string& path) override;
    void end(bool completed) override;

    // Waits until all that was handed over is written.
    void flush();
    // Of the last run; `bytes` as the file is now.
    IndexStats stats() const;

private:
    struct Rows;  // a keyword's proposed parts
    void openFile();
    void say(const std::string& line);
    // Puts the index made anew in this run in the damaged one's place.
    void replaceDamaged();
    void damaged(const DbError& error);
    const Rows& rowsFor(const std::string& piece);
    worker::Recall decide(std::int64_t id, const std::string& path, const worker::FileIdentity& identity,
                          std::string_view outlineBytes);

    IndexSettings settings_;
    Notice notice_;
    std::string path_;
    bool usable_ = false;
    std::atomic<bool> broken_{false};
    Database db_;
    // Prepared once: a repeat search asks them for every workbook.
    Statement lookup_, detailOf_, chunkOf_, underFolder_, known_;
    std::unique_ptr<IndexWriter> writer_;
    // Once the index is found damaged, what the run reads goes into a new file,
    // which takes the damaged one's place when the run ends.
    std::unique_ptr<IndexWriter> fresh_;
    std::string freshPath_;
    mutable std::mutex writerMutex_;  // fresh_ is set while examining threads hand over
    std::mutex sayMutex_;
    std::set<std::string> said_;

    // Of the run under way.
    worker::SearchRequest request_;
    bool tracing_ = false;
    bool reading_ = false;
    struct Keyword;
    std::vector<Keyword> keywords_;
    std::unordered_map<std::string, std::unique_ptr<Rows>> rowsByPiece_;
    std::vector<std::int64_t> touched_;
    std::int64_t now_ = 0;
    std::vector<std::string> unreadable_;  // stored copies that could not be read
    std::mutex unreadableMutex_;
    IndexStats stats_;
    mutable std::mutex statsMutex_;
    WriterCounts writerBefore_;
};

// Lower-casing and folding as this build does them: the index's texts were made so.
std::string TextVersion();

}  // namespace veskaro::index
