#pragma once
// The spreadsheet application as the search drives it: an application object with
// its workbook collection, workbooks with their sheets, a sheet's cells and shapes.
// The calls keep the shape of spreadsheet automation so the search reads the same
// whatever stands behind it; here it is the built-in reader.
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/excel/find_index.h"
#include "automation/excel/ole_errors.h"
#include "automation/open/probed_book.h"
#include "rules/containment.h"

namespace veskaro::automation {

class Application;
class Workbook;
class Worksheet;

class Range {
public:
    Range(Worksheet& sheet, CellPosition at) : sheet_(&sheet), at_(at) {}
    int Row() const { return static_cast<int>(at_.row); }
    int Column() const { return static_cast<int>(at_.column); }
    Worksheet& Parent() const { return *sheet_; }

private:
    Worksheet* sheet_;
    CellPosition at_;
};

// All cells of a sheet.
class Cells {
public:
    explicit Cells(Worksheet& sheet) : sheet_(sheet) {}
    // The first cell whose text holds `what` (letter case ignored), or none.
    // Throws EOleSysError when the sheet's cells cannot be read.
    std::optional<Range> find(const std::string& what) const;

private:
    Worksheet& sheet_;
};

// Views into the shape's entry: valid while the Shapes it came from is held.
class Characters {
public:
    explicit Characters(const std::string& text) : text_(text) {}
    const std::string& Text() const { return text_; }

private:
    const std::string& text_;
};

class TextFrame {
public:
    explicit TextFrame(const std::string& text) : text_(text) {}
    Characters characters() const { return Characters(text_); }

private:
    const std::string& text_;
};

class Shape {
public:
    explicit Shape(const ShapeEntry& entry) : entry_(&entry) {}
    const std::string& Name() const { return entry_->name; }
    // Throws EOleSysError for objects without a text frame (pictures, charts).
    TextFrame textFrame() const;
    const ShapeEntry& entry() const { return *entry_; }

private:
    const ShapeEntry* entry_;
};

// The drawing objects of one sheet. Like the object of an automation server, it
// stays valid while it is held, even after the sheet let go of its shapes; a Shape
// taken from it is valid while it is.
class Shapes {
public:
    Shapes() = default;
    explicit Shapes(std::vector<SharedShapeGroup> groups);
    int count() const { return static_cast<int>(count_); }
    // 1-based; throws EOleSysError outside 1..count.
    std::optional<Shape> item(int index) const;

private:
    std::vector<SharedShapeGroup> groups_;
    std::size_t count_ = 0;
};

// What one workbook may list of shapes while it is searched. A sheet's shapes are
// listed each time the search enters it, and sheets may share one drawing, so a
// small file could otherwise list a huge drawing thousands of times. Workbooks made
// by hand hold some thousands of shapes; these limits are far above that and keep
// the shapes held at once to some tens of MB.
struct ShapeBudget {
    std::uint64_t maxShapes = 500'000;
    std::uint64_t maxBytes = 64ull << 20;
};

class Worksheet {
public:
    Worksheet(Workbook& book, std::size_t index);
    const std::string& Name() const;
    SheetKind kind() const;
    Cells cells() { return Cells(*this); }
    // The drawing objects and notes of the sheet; parts that cannot be read add none
    // and are noted in the workbook's unreadable parts. Held until the shapes of
    // another sheet are asked for.
    Shapes shapes();
    Workbook& Parent() const { return book_; }
    std::size_t index() const { return index_; }

private:
    friend class Workbook;
    Workbook& book_;
    std::size_t index_;
    std::optional<Shapes> shapes_;
};

class Sheets {
public:
    explicit Sheets(Workbook& book) : book_(book) {}
    int count() const;
    // 1-based; throws EOleSysError outside 1..count.
    Worksheet& item(int index);

private:
    Workbook& book_;
    std::vector<std::unique_ptr<Worksheet>> made_;
};

class Workbooks;

class Workbook {
public:
    Workbook(Workbooks& owner, std::string fullName, std::unique_ptr<BookReader> reader, const rules::CaseFolder& folder,
             const std::vector<std::string>& findHints);
    const std::string& FullName() const { return fullName_; }
    Sheets& sheets() { return sheets_; }
    // Closes the workbook; the object is gone afterwards.
    void Close();

    BookReader& reader() { return *reader_; }
    FindIndex& findIndex() { return findIndex_; }

    // Parts that could not be read after the workbook opened, each part once: the
    // search went on without them, and says so.
    const std::vector<ReadError>& unreadableParts() const { return unreadable_; }
    void noteUnreadable(const ReadError& error);
    void setShapeBudget(ShapeBudget budget) { shapeBudget_ = budget; }

private:
    friend class Worksheet;
    // Lists a sheet's shapes within the budget, letting go of the sheet listed before.
    Shapes listShapes(Worksheet& sheet);

    Workbooks& owner_;
    std::string fullName_;
    std::unique_ptr<BookReader> reader_;
    FindIndex findIndex_;
    Sheets sheets_;
    std::vector<ReadError> unreadable_;
    ShapeBudget shapeBudget_;
    std::uint64_t shapesListed_ = 0, shapeBytesListed_ = 0;
    bool shapeBudgetSpent_ = false;
    Worksheet* shapesHeldBy_ = nullptr;
};

class Workbooks {
public:
    explicit Workbooks(Application& app) : app_(app) {}
    // Opens a workbook read-only. A password other than empty cannot be used: the
    // reader does not decrypt. `probed` is what the workbook probe read of the same
    // file, used instead of reading it again while the file is unchanged. Throws
    // EOleSysError when the file cannot be opened.
    Workbook& Open(const std::string& fileName, bool readOnly = true, const std::string& password = {},
                   ProbedBook probed = {});
    int Count() const { return static_cast<int>(books_.size()); }
    // Closes every open workbook.
    void Close() { books_.clear(); }

private:
    friend class Workbook;
    void remove(Workbook* book);

    Application& app_;
    std::list<std::unique_ptr<Workbook>> books_;
};

class Application {
public:
    // Throws EOleSysError when the engine cannot be started.
    static std::unique_ptr<Application> Create();
    Application();

    void setVisible(bool visible) { visible_ = visible; }
    bool Visible() const { return visible_; }
    void setDisplayAlerts(bool alerts) { displayAlerts_ = alerts; }
    std::string Name() const { return "Veskaro Workbook Engine"; }
    double Version() const { return 16.0; }
    Workbooks& WorkBooks() { return workbooks_; }
    void Quit();

    // Like an application that keeps its last find settings, the engine keeps the
    // keywords it will be asked for and looks for all of them in one pass per sheet.
    void setFindHints(std::vector<std::string> keywords) { findHints_ = std::move(keywords); }
    const std::vector<std::string>& findHints() const { return findHints_; }
    const rules::CaseFolder& folder() const { return rules::DefaultFolder(); }

private:
    Workbooks workbooks_;
    std::vector<std::string> findHints_;
    bool visible_ = false;
    bool displayAlerts_ = true;
};

}  // namespace veskaro::automation
