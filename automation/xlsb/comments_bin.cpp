#include "automation/book/bounded_text.h"
#include "automation/book/limits.h"
#include "automation/package/relationships.h"
#include "automation/xlsb/binary_parts.h"
#include "automation/xlsb/record_reader.h"
#include "automation/xlsb/record_types.h"
#include "automation/xlsb/xlsb_strings.h"

namespace veskaro::automation::xlsb {

namespace {

// Cells past a sheet's last row or column have no place to show a note.
constexpr std::uint32_t kRows = 1u << 20;
constexpr std::uint32_t kColumns = 1u << 14;

class CommentRecords : public RecordHandler {
public:
    CommentRecords(std::string_view partName, std::vector<ShapeEntry>& out) : partName_(partName), out_(out) {}

    bool wants(std::uint32_t type) const override {
        return type == rt::kBeginComment || type == rt::kCommentText || type == rt::kEndComment ||
               type == rt::kEndCommentList;
    }

    bool record(const Record& r) override {
        RecordCursor cursor(r.data);
        switch (r.type) {
            case rt::kBeginComment: return begin(r, cursor);
            case rt::kCommentText:
                if (!inComment_) return true;
                if (!readRichString(cursor, current_.text)) return fail(r, "a string within its record");
                return true;
            case rt::kEndComment:
                if (!inComment_) return true;
                inComment_ = false;
                if (out_.size() >= kMaxShapes) return false;
                out_.push_back(std::move(current_));
                return true;
            default:
                return false;  // the end of the list
        }
    }

private:
    bool begin(const Record& r, RecordCursor& cursor) {
        std::uint32_t author = 0, firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
        if (!cursor.u32(author) || !cursor.u32(firstRow) || !cursor.u32(lastRow) || !cursor.u32(firstColumn) ||
            !cursor.u32(lastColumn))
            return fail(r, "a comment's author and cell");
        current_ = ShapeEntry{};
        current_.name = "Comment " + std::to_string(++comments_);
        current_.hasTextFrame = true;
        current_.note = true;
        if (firstRow < kRows && firstColumn < kColumns) {
            current_.bottomRow = firstRow + 1;
            current_.rightColumn = firstColumn + 1;
        }
        inComment_ = true;
        return true;
    }

    bool fail(const Record& r, std::string expected) {
        error = readError(std::string(partName_), r.offset, std::move(expected));
        return false;
    }

    std::string_view partName_;
    std::vector<ShapeEntry>& out_;
    ShapeEntry current_;
    int comments_ = 0;
    bool inComment_ = false;
};

}  // namespace

Result<void> readCommentsBin(const package::PartSource& part, std::vector<ShapeEntry>& out) {
    CommentRecords handler(part.name(), out);
    return readRecords(part, kMaxSmallPart, handler);
}

}  // namespace veskaro::automation::xlsb
