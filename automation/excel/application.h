#pragma once
// The spreadsheet application as the search drives it: an application object with
// its workbook collection, workbooks with their sheets, a sheet's cells and shapes.
// The calls keep the shape of spreadsheet automation so the search reads the same
// whatever stands behind it; here it is the built-in reader. New workbooks are
// made in memory and shown by handing them to a desktop program.
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/open_options.h"
#include "automation/excel/find_index.h"
#include "automation/excel/ole_errors.h"
#include "automation/open/probed_book.h"
#include "automation/viewer/viewer.h"
#include "rules/containment.h"

namespace veskaro::automation {

class Application;
class Workbook;
class Worksheet;

class RangeFont;
class RangeColumns;

// One cell, or every cell of a sheet (what a sheet's Cells without arguments gives).
// Calls that change a cell work on workbooks the engine made (Workbooks::Add);
// an opened workbook is read-only and refuses them with EOleSysError.
class Range {
public:
    Range(Worksheet& sheet, CellPosition at) : sheet_(&sheet), at_(at) {}
    static Range WholeSheet(Worksheet& sheet);
    int Row() const { return static_cast<int>(at_.row); }
    int Column() const { return static_cast<int>(at_.column); }
    Worksheet& Parent() const { return *sheet_; }
    bool isWholeSheet() const { return whole_; }

    // "$B$5"; "$1:$1048576" for the whole sheet.
    std::string Address() const;
    // The text the cell holds; empty for an empty cell. Throws EOleSysError for the
    // whole sheet and when the sheet's cells cannot be read.
    std::string Value() const;
    // Makes the range the sheet's selection; a cell becomes the active cell too.
    void Select();
    void Activate();
    // "General" for a cell without a format of its own.
    std::string NumberFormatLocal() const;
    void setNumberFormatLocal(const std::string& format);
    RangeFont Font() const;
    RangeColumns Columns() const;

private:
    Worksheet* sheet_;
    CellPosition at_;
    bool whole_ = false;
};

// The font of a range. The engine keeps one font size per sheet: it is set through
// the whole sheet.
class RangeFont {
public:
    explicit RangeFont(Range range) : range_(range) {}
    double Size() const;
    // Throws EOleSysError for part of a sheet and for sizes outside 1..409.
    void setSize(double points);

private:
    Range range_;
};

// The columns of a range.
class RangeColumns {
public:
    explicit RangeColumns(Range range) : range_(range) {}
    // Fits each column to the widest text it holds now, at the sheet's font size.
    void AutoFit();

private:
    Range range_;
};

// All cells of a sheet.
class Cells {
public:
    explicit Cells(Worksheet& sheet) : sheet_(sheet) {}
    // The first cell whose text holds `what` (letter case ignored), or none; `text`,
    // when given, gets that cell's text. Throws EOleSysError when the sheet's cells
    // cannot be read.
    std::optional<Range> find(const std::string& what, std::string* text = nullptr) const;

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
    // EOleSysError when the shape has no anchor.
    automation::Range bottomRightCell() const;
    // Makes the shape the sheet's selection.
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

struct NewSheet;

// A member named like a class of this file (Cells, Range) keeps the name as the
// automation call spells it; inside the class the types are named in full.
class Worksheet {
public:
    Worksheet(Workbook& book, std::size_t index);
    const std::string& Name() const;
    SheetKind kind() const;
    // Whether the sheet is hidden (or very hidden): a viewer cannot show it.
    bool hidden() const;
    automation::Cells cells() { return automation::Cells(*this); }
    // The drawing objects and notes of the sheet; parts that cannot be read add none
    // and are noted in the workbook's unreadable parts. Held until the shapes of
    // another sheet are asked for.
    Shapes shapes();
    Workbook& Parent() const { return book_; }
    std::size_t index() const { return index_; }

    // Makes this the active sheet of its workbook and of the application.
    void Activate();
    // Rows and columns count from 1; outside the sheet throws EOleSysError.
    automation::Range Cells(int row, int column);
    automation::Range Cells() { return automation::Range::WholeSheet(*this); }
    // Puts text into a cell, as it is: text is never read as a number or a date.
    // Throws EOleSysError on an opened workbook and for more than 32,767 characters.
    void setCells(int row, int column, const std::string& text);
    // A cell address such as "$B$5" or "b5".
    automation::Range Range(const std::string& address);
    // The sheet's selection: a cell, or the whole sheet.
    automation::Range Selection();
    // The shape selected on the sheet, if any.
    const std::optional<ShapeEntry>& selectedShape() const { return selectedShape_; }

private:
    friend class Workbook;
    friend class automation::Range;
    friend class RangeFont;
    friend class RangeColumns;
    // The model of a sheet of a new workbook; throws EOleSysError for an opened one.
    NewSheet& writable() const;

    Workbook& book_;
    std::size_t index_;
    std::optional<Shapes> shapes_;
    CellPosition activeCell_{1, 1};
    bool allSelected_ = false;
    bool cellChosen_ = false;  // a cell was activated or selected since the sheet was
    std::optional<ShapeEntry> selectedShape_;
    friend class Shape;
    friend class Application;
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

class NewBook;

class Workbook {
public:
    Workbook(Workbooks& owner, std::string fullName, std::unique_ptr<BookReader> reader, const rules::CaseFolder& folder,
             const std::vector<std::string>& findHints);
    // A new workbook, made by the engine; `name` is also its full name until it is
    // written.
    Workbook(Workbooks& owner, std::string name, std::unique_ptr<NewBook> book, const rules::CaseFolder& folder,
             const std::vector<std::string>& findHints);
    const std::string& FullName() const { return fullName_; }
    Sheets& sheets() { return sheets_; }
    // The index-th worksheet (chart sheets not counted), from 1; or the worksheet of
    // that name, letter case ignored. Throws EOleSysError when there is none.
    Worksheet& WorkSheets(int index);
    Worksheet& WorkSheets(const std::string& name);
    // Closes the workbook; the object is gone afterwards.
    void Close();

    BookReader& reader() { return *reader_; }
    FindIndex& findIndex();
    Application& application() const;

    // Made by the engine (Workbooks::Add), not opened from a file.
    bool isNew() const { return newBook_ != nullptr; }
    // Where a new workbook was written when it was shown; empty before.
    const std::string& writtenTo() const { return writtenTo_; }

    // Parts that could not be read after the workbook opened, each part once: the
    // search went on without them, and says so.
    // The reader's own damage notes count too.
    std::vector<ReadError> unreadableParts() const;
    void noteUnreadable(const ReadError& error);
    void setShapeBudget(ShapeBudget budget) { shapeBudget_ = budget; }

private:
    friend class Worksheet;
    friend class Application;
    // Lists a sheet's shapes within the budget, letting go of the sheet listed before.
    Shapes listShapes(Worksheet& sheet);
    // Writes a new workbook to `path` as it stands, its sheets' selections included.
    // Throws EOleSysError.
    void write(const std::string& path);

    Workbooks& owner_;
    std::string fullName_;
    std::unique_ptr<BookReader> reader_;
    NewBook* newBook_ = nullptr;  // the reader, for a new workbook
    const rules::CaseFolder& folder_;
    FindIndex findIndex_;
    bool cellsChanged_ = false;  // since the find index read them
    Sheets sheets_;
    std::vector<ReadError> unreadable_;
    ShapeBudget shapeBudget_;
    std::uint64_t shapesListed_ = 0, shapeBytesListed_ = 0;
    bool shapeBudgetSpent_ = false;
    Worksheet* shapesHeldBy_ = nullptr;
    std::string writtenTo_;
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
    // A new workbook of one empty worksheet, "Book1", "Book2", ... in the order
    // made; it becomes the active workbook, its sheet the active sheet.
    Workbook& Add();
    int Count() const { return static_cast<int>(books_.size()); }
    // Closes every open workbook.
    void Close();

private:
    friend class Workbook;
    friend class Application;
    void remove(Workbook* book);

    Application& app_;
    std::list<std::unique_ptr<Workbook>> books_;
    int added_ = 0;
};

// The window a shown workbook would have. Its state is kept for the viewer, which
// has no way to be told it: a viewer opens its window as it sees fit.
class Window {
public:
    static constexpr int xlMaximized = -4137;
    void setWindowState(const int& state) { state_ = state; }
    int WindowState() const { return state_; }

private:
    int state_ = 0;
};

class Application {
public:
    // Throws EOleSysError when the engine cannot be started.
    static std::unique_ptr<Application> Create();
    Application();

    // Showing hands every new workbook not shown yet to a desktop program: it is
    // written as an .xlsx file into a fresh folder under the system's temporary
    // folder and given to the viewer that viewer::ChooseViewer picks, as a file URL.
    // Throws EViewerStartError when no viewer is found or it does not start, and
    // EOleSysError when the file cannot be written; the application then stays
    // hidden and leaves no file behind.
    void setVisible(bool visible);
    bool Visible() const { return visible_; }
    // The user's viewer setting, for ChooseViewer.
    void setViewerSetting(std::string setting) { viewerSetting_ = std::move(setting); }
    // How a viewer is started; viewer::StartViewer unless a test says otherwise.
    using ViewerStarter = std::function<bool(const viewer::ViewerChoice& viewer, const std::string& argument)>;
    void setViewerStarter(ViewerStarter start) { startViewer_ = std::move(start); }
    void setDisplayAlerts(bool alerts) { displayAlerts_ = alerts; }
    std::string Name() const { return "Veskaro Workbook Engine"; }
    double Version() const { return 16.0; }
    Workbooks& WorkBooks() { return workbooks_; }
    void Quit();
    // The window of the active workbook; null when no workbook is open.
    Window* ActiveWindow();
    // The active sheet (of the workbook added or activated last); throws
    // EOleSysError when there is none.
    Worksheet& ActiveSheet();
    // The whole active sheet, and its selection.
    Range Cells() { return ActiveSheet().Cells(); }
    Range Selection() { return ActiveSheet().Selection(); }

    // Like an application that keeps its last find settings, the engine keeps the
    // keywords it will be asked for and looks for all of them in one pass per sheet.
    void setFindHints(std::vector<std::string> keywords) { findHints_ = std::move(keywords); }
    const std::vector<std::string>& findHints() const { return findHints_; }
    const rules::CaseFolder& folder() const { return rules::DefaultFolder(); }

    // What workbooks are opened with: the user's settings for reading them.
    void setOpenOptions(OpenOptions options) { openOptions_ = options; }
    const OpenOptions& openOptions() const { return openOptions_; }

private:
    friend class Worksheet;
    friend class Workbooks;
    void show(Workbook& book);
    // Hands an opened workbook to the viewer at its active sheet's active cell or
    // selected shape.
    void showOpened(Workbook& book);
    std::string jumpMark(Workbook& book);

    Workbooks workbooks_;
    std::vector<std::string> findHints_;
    OpenOptions openOptions_;
    Worksheet* activeSheet_ = nullptr;
    Window window_;
    std::string viewerSetting_;
    ViewerStarter startViewer_;
    bool visible_ = false;
    bool displayAlerts_ = true;
};

}  // namespace veskaro::automation
