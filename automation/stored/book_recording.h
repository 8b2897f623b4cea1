#pragma once
// Opens workbooks from their files, as the search always does, and keeps a record of
// what was read: the examination's own reads, then whatever it left unread once it
// is done, make one stored workbook (stored_book.h) that a later search reads in
// place of the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "automation/open/open_book.h"
#include "automation/stored/stored_book.h"

namespace veskaro::automation::stored {

class Recorder;

// What a record may cost while it is made: the cells and texts of one workbook.
// A sheet of a million cells takes about 35 MB; a larger workbook is searched from
// its file each time rather than held whole in memory to be stored.
inline constexpr std::uint64_t kMaxRecordBytes = 64ull << 20;

// The limits a search applies to a workbook's shapes; a record within them is one
// the search reads alike however much of it a search leaves out.
struct RecordLimits {
    std::uint64_t maxShapes = 0;
    std::uint64_t maxShapeBytes = 0;
};

class RecordingSource final : public BookSource {
public:
    RecordingSource();
    ~RecordingSource() override;

    OpenedBook open(const std::string& path, const OpenOptions& options) override;

    // Reads what the examination left unread and gives the whole record of the
    // workbook opened last; nullopt when none was opened, or when the record would
    // cost more than kMaxRecordBytes.
    std::optional<BookRecord> finish(const RecordLimits& limits);

private:
    std::shared_ptr<Recorder> recorder_;
    std::optional<OpenedBook> refused_;  // the last open gave no reader
    bool opened_ = false;
};

}  // namespace veskaro::automation::stored
