#pragma once
// The spreadsheet application as the search drives it: an application object with
// its workbook collection, workbooks with their sheets, a sheet's cells and shapes.
// The calls keep the shape of spreadsheet automation so the search reads the same
// whatever stands behind it; here it is the built-in reader.
#include <functional>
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
    // Makes the cell the active one of its sheet (and the sheet the active one).
    void Activate() const;
    void Select() const { Activate(); }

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
    Shape(const ShapeEntry& entry, Worksheet* sheet) : entry_(&entry), sheet_(sheet) {}
    const std::string& Name() const { return entry_->name; }
    // Throws EOleSysError for objects without a text frame (pictures, charts).
    TextFrame textFrame() const;
    const ShapeEntry& entry() const { return *entry_; }
    // The cell under the shape's bottom-right corner (a note's own cell). Throws
    // EOleSysError when the shape has no anchor or no sheet.
    Range bottomRightCell() const;
    // Selects the shape on its sheet, which becomes the active one.
    void Select() const;

private:
    const ShapeEntry* entry_;
    Worksheet* sheet_;
};

// The drawing objects of one sheet. Like the object of an automation server, it
// stays valid while it is held, even after the sheet let go of its shapes; a Shape
// taken from it is valid while it is.
class Shapes {
public:
    Shapes() = default;
    Shapes(std::vector<SharedShapeGroup> groups, Worksheet* sheet);
    int count() const { return static_cast<int>(count_); }
    // 1-based; throws EOleSysError outside 1..count.
    std::optional<Shape> item(int index) const;

private:
    std::vector<SharedShapeGroup> groups_;
    Worksheet* sheet_ = nullptr;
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
    // Makes this the active sheet of the application.
    void Activate();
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
class Application;

class Workbook {
public:
    Workbook(Workbooks& owner, std::string fullName, std::unique_ptr<BookReader> reader, const rules::CaseFolder& folder,
             const std::vector<std::string>& findHints);
    const std::string& FullName() const { return fullName_; }
    Sheets& sheets() { return sheets_; }
    // The worksheet of that name; throws EOleSysError when there is none (a chart
    // sheet is no worksheet).
    Worksheet& WorkSheets(const std::string& name);
    Application& app() const;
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
    Application& app() const { return app_; }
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

// The window a shown workbook would have; its state is passed on to the viewer
// where the viewer can take it.
class Window {
public:
    static constexpr int xlMaximized = -4137;
    void setWindowState(const int& state) { state_ = state; }
    int WindowState() const { return state_; }

private:
    int state_ = 0;
};

// Where the user is taken when a workbook is shown: the active sheet, and on it the
// active cell or the selected shape.
struct ActivePlace {
    Workbook* book = nullptr;
    Worksheet* sheet = nullptr;
    std::optional<CellPosition> cell;
    const ShapeEntry* shape = nullptr;
};

class Application {
public:
    // Throws EOleSysError when the engine cannot be started.
    static std::unique_ptr<Application> Create();
    Application();

    // Showing the application hands its active workbook to the viewer at the active
    // place; throws EOleSysError when no viewer can be started.
    void setVisible(bool visible);
    bool Visible() const { return visible_; }
    void setDisplayAlerts(bool alerts) { displayAlerts_ = alerts; }
    std::string Name() const { return "Veskaro Workbook Engine"; }
    double Version() const { return 16.0; }
    Workbooks& WorkBooks() { return workbooks_; }
    void Quit();
    // The active sheet, or null.
    Worksheet* ActiveSheet() { return active_.sheet; }
    // The window of the active workbook, or null when none is open.
    Window* ActiveWindow() { return active_.book ? &window_ : nullptr; }
    const ActivePlace& activePlace() const { return active_; }
    void activate(ActivePlace place);
    // Starts the viewer on a workbook file, at a jump mark ("Sheet1.B5", a shape's
    // name, or empty for none); false when it cannot. The window and tests put theirs.
    using ViewerStart = std::function<bool(const std::string& path, const std::string& jumpMark)>;
    void setViewerStart(ViewerStart start) { viewerStart_ = std::move(start); }

    // Like an application that keeps its last find settings, the engine keeps the
    // keywords it will be asked for and looks for all of them in one pass per sheet.
    void setFindHints(std::vector<std::string> keywords) { findHints_ = std::move(keywords); }
    const std::vector<std::string>& findHints() const { return findHints_; }
    const rules::CaseFolder& folder() const { return rules::DefaultFolder(); }

private:
    std::string viewerJumpMark();

    Workbooks workbooks_;
    ActivePlace active_;
    Window window_;
    ViewerStart viewerStart_;
    std::vector<std::string> findHints_;
    bool visible_ = false;
    bool displayAlerts_ = true;
};

}  // namespace veskaro::automation
