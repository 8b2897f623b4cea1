#include "automation/book/cell_formats.h"

namespace veskaro::automation {

bool CellFormatsBuilder::addFormat(std::uint32_t id, std::string_view code) {
    if (defined_.size() >= kMaxNumberFormats && !defined_.contains(id)) return false;
    // A workbook may define a built-in id anew; its own code is what it shows.
    defined_[id] = FormatOfCode(code);
    return true;
}

bool CellFormatsBuilder::addStyle(std::uint32_t formatId) {
    if (styleFormats_.size() >= kMaxCellStyles) return false;
    styleFormats_.push_back(formatId);
    return true;
}

CellFormats CellFormatsBuilder::build(DateSystem dates) const {
    CellFormats out;
    out.dates = dates;
    out.styles_.reserve(styleFormats_.size());
    for (const std::uint32_t id : styleFormats_) {
        const auto it = defined_.find(id);
        const ValueFormat kind = it != defined_.end() ? it->second : BuiltInFormat(id);
        out.styles_.push_back(kind);
        if (kind != ValueFormat::General) out.any_ = true;
    }
    return out;
}

}  // namespace veskaro::automation
