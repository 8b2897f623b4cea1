#pragma once
// A part read by one of the cell readers, written down as text per cell, so two
// readers (the scanner and expat) can be compared in a test's failure message.
#include <string>
#include <vector>

#include "automation/ooxml/parts.h"

namespace veskaro::automation::ooxml::testing {

using package::PartSource;

class Record : public CellVisitor {
public:
    std::vector<std::string> cells;
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        cells.push_back(std::to_string(row) + "," + std::to_string(column) + " #" + std::to_string(index));
        return true;
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        cells.push_back(std::to_string(row) + "," + std::to_string(column) + " " + std::string(text));
        return true;
    }
};

struct Reading {
    bool ok = false;
    std::string error;
    std::vector<std::string> cells;
};

// `scan(parser, part, visitor)` is scanSheetCells or its expat twin.
template <class Scan>
Reading readWith(Scan scan, const PartSource& part) {
    xml::SaxParser parser;
    Record record;
    Reading r;
    const auto status = scan(parser, part, record);
    r.ok = status.ok();
    if (!r.ok) r.error = status.error().describe();
    r.cells = std::move(record.cells);
    return r;
}

}  // namespace veskaro::automation::ooxml::testing
