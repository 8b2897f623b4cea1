#pragma once
// The one interface every workbook format is read through. Readers are lazy: opening
// reads only the sheet list; cells, shared strings and shapes are read when asked.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/read_error.h"
#include "automation/book/shared_strings.h"

namespace veskaro::automation {

enum class SheetKind { Worksheet, Chartsheet, Dialogsheet, Macrosheet };
enum class SheetVisibility { Visible, Hidden, VeryHidden };

struct SheetEntry {
    std::string name;
    SheetKind kind = SheetKind::Worksheet;
    SheetVisibility visibility = SheetVisibility::Visible;
};

// One drawing object of a sheet as a spreadsheet application lists it: text boxes,
// shapes (also inside groups), form controls and cell notes. Pictures and charts have
// no text frame.
struct ShapeEntry {
    std::string name;
    // Whether the file stores the name. A name made up by the reader (a legacy
    // shape without its name property, a note) is likely not the one another
    // application gives the shape, so the shape cannot be found by it there.
    bool nameStored = false;
    std::string text;
    bool hasTextFrame = false;
    bool note = false;  // a cell note: found at its cell, it has no name of its own to go to
    std::uint32_t bottomRow = 0;  // 1-based cell under the shape's bottom-right corner
    std::uint32_t rightColumn = 0;
};

// The shapes read from one part. Sheets that relate to the same part share one
// group, so the part is read once however many sheets show it.
struct ShapeGroup {
    std::vector<ShapeEntry> shapes;
    std::uint64_t bytes = 0;  // of names and texts: what the group holds besides its entries
};
using SharedShapeGroup = std::shared_ptr<const ShapeGroup>;

struct SheetShapes {
    std::vector<SharedShapeGroup> groups;  // in the order the sheet relates them
    // Parts of the sheet that could not be read (or only in part); what the others
    // hold still counts.
    std::vector<ReadError> unreadable;
};

// Receives cell texts in document order; returning false stops the scan.
class CellVisitor {
public:
    virtual ~CellVisitor() = default;
    virtual bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) = 0;
    virtual bool text(std::uint32_t row, std::uint32_t column, std::string_view text) = 0;
};

class BookReader {
public:
    virtual ~BookReader() = default;
    virtual const std::vector<SheetEntry>& sheets() const = 0;
    // The workbook's shared strings (rich runs joined, phonetic runs left out).
    virtual Result<const SharedStrings*> sharedStrings() = 0;
    // Cells of a sheet that has them (not a chart sheet).
    virtual Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) = 0;
    // Sheets that give the same number read the same part: their cells are the same.
    virtual std::size_t cellSource(std::size_t sheet) const { return sheet; }
    virtual SheetShapes shapes(std::size_t sheet) = 0;

    // Damage the reader read past: it went on with what it could read, and the
    // workbook is reported as searched in part. Grows as more of the workbook is read;
    // each part is listed once, as one report says all there is to say of it.
    const std::vector<ReadError>& damage() const { return damage_; }

protected:
    void noteDamage(ReadError error) {
        for (const ReadError& known : damage_)
            if (known.part == error.part) return;
        damage_.push_back(std::move(error));
    }

private:
    std::vector<ReadError> damage_;
};

}  // namespace veskaro::automation
