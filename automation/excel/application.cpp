/*
 * Offers workbooks, sheets, cells and shapes as objects over two kinds of book: those read from a
 * file and new ones held in memory. Changes to cells and formats pass through Worksheet::writable,
 * which throws for an opened book. Selecting and activating only store state on the sheet and the
 * application; Application::setVisible uses it later, when it writes new books to a temporary
 * folder or sends a viewer to the chosen place in an opened one. Damage met while reading cells or
 * shapes is noted in the Workbook, and failed cell reads are also thrown as EOleSysError.
 */
#include "automation/excel/application.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "automation/book/cell_address.h"
#include "automation/excel/book_writer.h"
#include "automation/excel/new_book.h"
#include "automation/open/open_book.h"

namespace veskaro::automation {

namespace {

// Rows and columns count from 1. The lower bounds are tested first, so the casts only see positive
// numbers.
void checkCell(int row, int column) {
    if (row < 1 || static_cast<std::uint32_t>(row) > kMaxRows || column < 1 ||
        static_cast<std::uint32_t>(column) > kMaxColumns)
        throw EOleSysError("Cell (" + std::to_string(row) + ", " + std::to_string(column) + ") is outside the sheet");
}

// "$B$5", "b5", "$B5": one cell.
std::optional<CellPosition> parseAddress(std::string_view address) {
    CellPosition at;
    if (!ParseA1(address, kSheetA1, at)) return std::nullopt;
    return at;
}

// The text at one cell of an opened workbook; a formula cell gives its value, which
// the scan reports after the formula.
class CellValueReader : public CellVisitor {
public:
    // The strings are held by reference and must outlive the scan; Range::Value keeps its result
    // in a local for that.
    CellValueReader(CellPosition at, const SharedStrings& strings) : at_(at), strings_(strings) {}
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        // An index past the end of the table reads as empty text instead of failing the scan.
        return text(row, column, index < strings_.size() ? std::string_view(strings_[index]) : std::string_view());
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        // Cells further along the wanted row still answer true, because the value of a formula
        // cell is reported after its formula. The later report overwrites the earlier one, so the
        // value is what remains.
        if (row > at_.row) return false;
        if (row == at_.row && column == at_.column) value = text;
        return true;
    }
    std::string value;

private:
    CellPosition at_;
    const SharedStrings& strings_;
};

// A folder of its own for each workbook shown, so no file is ever replaced.
std::filesystem::path freshFolder() {
    // The error code form does not throw when there is no usable temporary directory, which leaves
    // room for the fallback.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "veskaro-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and afterwards
    // pattern holds the name of the folder made.
    if (!::mkdtemp(pattern.data()))
        throw EOleSysError("No folder can be made under " + base.string() + " for the workbook to show");
    return pattern;
}

}  // namespace

// --- Ranges ----------------------------------------------------------------

Range Range::WholeSheet(Worksheet& sheet) {
    // The position A1 is only a filler here: whole_ is what the methods test first.
    Range all(sheet, CellPosition{1, 1});
    all.whole_ = true;
    return all;
}

// Row 5 of column 2 gives "$B$5"; a whole sheet gives its span of rows, from "$1" to the last one.
std::string Range::Address() const {
    // Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) on "literal" + temporary.
    std::string address = "$";
    if (whole_) {
        address += "1:$";
        address += std::to_string(kMaxRows);
        return address;
    }
    address += ColumnLetters(at_.column);
    address += '$';
    address += std::to_string(at_.row);
    return address;
}

std::string Range::Value() const {
    if (whole_) throw EOleSysError("A whole sheet has no single value");
    Workbook& book = sheet_->Parent();
    if (book.isNew()) {
        // A cell never written has no entry in the model and reads as empty text.
        const NewCell* cell = sheet_->writable().cell(at_.row, at_.column);
        return cell ? cell->text : std::string();
    }
    if (sheet_->kind() == SheetKind::Chartsheet) throw EOleSysError("A chart sheet has no cells");
    auto strings = book.reader().sharedStrings();
    if (!strings) {
        // The damage is noted before the throw, so unreadableParts still reports it when the
        // caller swallows the exception.
        book.noteUnreadable(strings.error());
        throw EOleSysError("Cells cannot be read: " + strings.error().describe());
    }
    CellValueReader reader(at_, *strings.value());
    // Each call starts a scan of its own and keeps nothing for the next one, which matters to
    // callers that read many cells in a loop.
    if (auto scanned = book.reader().scanCells(sheet_->index(), reader); !scanned) {
        book.noteUnreadable(scanned.error());
        throw EOleSysError("Cells cannot be read: " + scanned.error().describe());
    }
    return reader.value;
}

void Range::Select() {
    sheet_->allSelected_ = whole_;
    // jumpMark looks at the selected shape before the cell, so an earlier shape has to be dropped
    // for the new selection to count. Selecting the whole sheet leaves the active cell as it was.
    sheet_->selectedShape_.reset();
    if (!whole_) {
        sheet_->activeCell_ = at_;
        sheet_->cellChosen_ = true;
    }
}

void Range::Activate() {
    // Within a selection of the whole sheet a cell only becomes the active one.
    if (whole_) {
        sheet_->allSelected_ = true;
    } else {
        sheet_->activeCell_ = at_;
        sheet_->cellChosen_ = true;
    }
}

std::string Range::NumberFormatLocal() const {
    if (whole_) throw EOleSysError("The engine keeps number formats per cell");
    // For an opened workbook the answer is "General" whatever the cell; only a new book has its
    // formats looked up.
    if (!sheet_->Parent().isNew()) return "General";
    const NewCell* cell = sheet_->writable().cell(at_.row, at_.column);
    return cell && !cell->numberFormat.empty() ? cell->numberFormat : "General";
}

void Range::setNumberFormatLocal(const std::string& format) {
    // Asking for the writable sheet first means an opened workbook reports that it is read-only
    // before the kind of range is looked at.
    NewSheet& sheet = sheet_->writable();
    if (whole_) throw EOleSysError("The engine sets number formats per cell");
    sheet.setNumberFormat(at_.row, at_.column, format);
}

RangeFont Range::Font() const { return RangeFont(*this); }

RangeColumns Range::Columns() const { return RangeColumns(*this); }

double RangeFont::Size() const {
    if (!range_.Parent().Parent().isNew()) return NewSheet::kDefaultFontSize;
    return range_.Parent().writable().fontSize;
}

void RangeFont::setSize(double points) {
    NewSheet& sheet = range_.Parent().writable();
    if (!range_.isWholeSheet()) throw EOleSysError("The engine sets the font size of whole sheets only");
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(points >= 1 && points <= 409)) throw EOleSysError("A font size must lie between 1 and 409 points");
    sheet.fontSize = points;
}

void RangeColumns::AutoFit() {
    // A whole sheet fits all its columns, while a single cell fits just the column it lies in.
    NewSheet& sheet = range_.Parent().writable();
    if (range_.isWholeSheet()) sheet.fitColumns();
    else sheet.fitColumns(static_cast<std::uint32_t>(range_.Column()));
}

// --- Cells, shapes ---------------------------------------------------------

std::optional<Range> Cells::find(const std::string& what, std::string* text) const {
    if (sheet_.kind() == SheetKind::Chartsheet) throw EOleSysError("A chart sheet has no cells");
    Workbook& book = sheet_.Parent();
    // Workbook::findIndex drops an outdated index before handing it out, so text put by setCells
    // is taken into account. No match gives an empty optional; only a failed read throws.
    auto hit = book.findIndex().find(book.reader(), sheet_.index(), what, text);
    if (!hit) {
        book.noteUnreadable(hit.error());
        throw EOleSysError("Cells cannot be read: " + hit.error().describe());
    }
    if (!hit.value()) return std::nullopt;
    return Range(sheet_, *hit.value());
}

TextFrame Shape::textFrame() const {
    if (!entry_->hasTextFrame) throw EOleSysError("The shape \"" + entry_->name + "\" has no text frame");
    return TextFrame(entry_->text);
}

Range Shape::bottomRightCell() const {
    // Rows and columns count from 1, so a zero in either means that the shape has no known cell.
    if (!sheet_ || entry_->bottomRow == 0 || entry_->rightColumn == 0)
        throw EOleSysError("The shape \"" + entry_->name + "\" has no cell under it");
    return Range(*sheet_, CellPosition{entry_->bottomRow, entry_->rightColumn});
}

void Shape::Select() const {
    if (!sheet_) throw EOleSysError("The shape \"" + entry_->name + "\" is on no sheet");
    // Stores the entry itself and not a pointer to it, so the selection survives when listShapes
    // drops the sheet's list.
    sheet_->selectedShape_ = *entry_;
}

Shapes::Shapes(std::vector<SharedShapeGroup> groups, Worksheet* sheet) : groups_(std::move(groups)), sheet_(sheet) {
    for (const auto& g : groups_) count_ += g->shapes.size();
}

std::optional<Shape> Shapes::item(int index) const {
    if (index < 1 || static_cast<std::size_t>(index) > count_)
        throw EOleSysError("Shape index " + std::to_string(index) + " is out of range");
    // Walks the groups as if they were one list. With groups of 3 and 2 shapes, index 4 becomes 3,
    // the first group takes off 3, and position 0 of the second group is the answer.
    auto at = static_cast<std::size_t>(index - 1);
    for (const auto& g : groups_) {
        if (at < g->shapes.size()) return Shape(g->shapes[at], sheet_);
        at -= g->shapes.size();
    }
    return std::nullopt;
}

// --- Sheets ----------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::size_t index) : book_(book), index_(index) {}

// The gate for changes: newBook_ is set only for books made in memory, so a setter that starts
// here cannot touch an opened one.
NewSheet& Worksheet::writable() const {
    if (!book_.newBook_) throw EOleSysError("\"" + book_.FullName() + "\" is open read-only");
    return book_.newBook_->sheet(index_);
}

void Worksheet::Activate() {
    // A new book also keeps the active sheet in its model, which is what Workbook::write hands to
    // the writer.
    if (book_.newBook_) book_.newBook_->activeSheet = index_;
    book_.application().activeSheet_ = this;
}

Range Worksheet::Cells(int row, int column) {
    checkCell(row, column);
    // The namespace is spelled out because inside Worksheet the plain name Range means the member
    // function.
    return automation::Range(*this, CellPosition{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)});
}

void Worksheet::setCells(int row, int column, const std::string& text) {
    NewSheet& sheet = writable();
    checkCell(row, column);
    // The limit is counted in UTF-16 units, not bytes or characters: a character outside the basic
    // plane uses up two.
    if (Utf16Length(text) > kMaxCellText)
        throw EOleSysError("A cell holds at most " + std::to_string(kMaxCellText) + " characters");
    sheet.put(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column), text);
    // Lets the next find rebuild its index. Marking alone is cheap, so many cells can be filled in
    // a row at no cost to the index.
    book_.cellsChanged_ = true;
}

Range Worksheet::Range(const std::string& address) {
    const auto at = parseAddress(address);
    if (!at) throw EOleSysError("\"" + address + "\" is not the address of a cell");
    return automation::Range(*this, *at);
}

Range Worksheet::Selection() {
    return allSelected_ ? automation::Range::WholeSheet(*this) : automation::Range(*this, activeCell_);
}

const std::string& Worksheet::Name() const { return book_.reader().sheets()[index_].name; }

SheetKind Worksheet::kind() const { return book_.reader().sheets()[index_].kind; }

bool Worksheet::hidden() const { return book_.reader().sheets()[index_].visibility != SheetVisibility::Visible; }

Shapes Worksheet::shapes() {
    // The list is kept until shapes of another sheet are asked for, when listShapes resets it.
    if (!shapes_) shapes_ = book_.listShapes(*this);
    return *shapes_;
}

int Sheets::count() const { return static_cast<int>(book_.reader().sheets().size()); }

Worksheet& Sheets::item(int index) {
    if (index < 1 || index > count()) throw EOleSysError("Sheet index " + std::to_string(index) + " is out of range");
    // Sized once, on the first request. Each sheet is then made when first asked for and held by
    // pointer, so references handed out stay valid as long as the workbook does, and state such as
    // the active cell is shared by all who ask for the same index.
    if (made_.empty()) made_.resize(static_cast<std::size_t>(count()));
    auto& slot = made_[static_cast<std::size_t>(index - 1)];
    if (!slot) slot = std::make_unique<Worksheet>(book_, static_cast<std::size_t>(index - 1));
    return *slot;
}

// --- Workbooks -------------------------------------------------------------

Workbook::Workbook(Workbooks& owner, std::string fullName, std::unique_ptr<BookReader> reader,
                   const rules::CaseFolder& folder, const std::vector<std::string>& findHints)
    : owner_(owner),
      fullName_(std::move(fullName)),
      reader_(std::move(reader)),
      folder_(folder),
      findIndex_(folder, findHints),
      sheets_(*this) {}

Workbook::Workbook(Workbooks& owner, std::string name, std::unique_ptr<NewBook> book, const rules::CaseFolder& folder,
                   const std::vector<std::string>& findHints)
    : Workbook(owner, std::move(name), std::unique_ptr<BookReader>(std::move(book)), folder, findHints) {
    // reader_ owns the book; newBook_ is a second, typed pointer to the same object and stays null
    // for opened workbooks. The cast holds because the line above passed in a NewBook.
    newBook_ = static_cast<NewBook*>(reader_.get());
}

Worksheet& Workbook::WorkSheets(int index) {
    int seen = 0;
    for (int i = 1; i <= sheets_.count(); ++i) {
        Worksheet& sheet = sheets_.item(i);
        // The kind is tested first, so chart sheets do not raise the count: with a chart, A and B
        // in that order, index 2 gives B. An index of 0 or less matches nothing and ends in the
        // throw.
        if (sheet.kind() == SheetKind::Worksheet && ++seen == index) return sheet;
    }
    throw EOleSysError("Worksheet " + std::to_string(index) + " is out of range");
}

Worksheet& Workbook::WorkSheets(const std::string& name) {
    // Both names are folded with the same folder, so the match ignores case.
    const std::string wanted = folder_.lower(name);
    for (int i = 1; i <= sheets_.count(); ++i) {
        Worksheet& sheet = sheets_.item(i);
        if (sheet.kind() == SheetKind::Worksheet && folder_.lower(sheet.Name()) == wanted) return sheet;
    }
    throw EOleSysError("The workbook has no worksheet \"" + name + "\"");
}

FindIndex& Workbook::findIndex() {
    // Forgetting is put off until a search needs the index, so any number of changes costs one
    // rebuild.
    if (cellsChanged_) {
        findIndex_.forget();
        cellsChanged_ = false;
    }
    return findIndex_;
}

Application& Workbook::application() const { return owner_.app_; }

// Only for new books, as newBook_ is used unchecked; Application::show is called for no others.
// Selections live on the Worksheet objects, so they are copied into the model just before it is
// written.
void Workbook::write(const std::string& path) {
    for (int i = 1; i <= sheets_.count(); ++i) {
        const Worksheet& sheet = sheets_.item(i);
        NewSheet& model = newBook_->sheet(sheet.index());
        model.activeCell = sheet.activeCell_;
        model.allSelected = sheet.allSelected_;
    }
    std::string error;
    if (!WriteXlsx(*newBook_, path, error)) throw EOleSysError("The workbook cannot be written: " + error);
}

// Destroys this workbook along with its sheets, so nothing may be used through it or references
// into it afterwards.
void Workbook::Close() { owner_.remove(this); }

std::vector<ReadError> Workbook::unreadableParts() const {
    std::vector<ReadError> out = unreadable_;
    if (!reader_) return out;
    for (const ReadError& damage : reader_->damage()) {
        // One entry for each part: an error noted during use wins over the damage the reader lists
        // for the same part.
        const bool known = std::any_of(out.begin(), out.end(), [&](const ReadError& e) { return e.part == damage.part; });
        if (!known) out.push_back(damage);
    }
    return out;
}

void Workbook::noteUnreadable(const ReadError& error) {
    // The first error of a part is kept, so repeated failing reads do not make the list grow.
    for (const auto& known : unreadable_)
        if (known.part == error.part) return;
    unreadable_.push_back(error);
}

Shapes Workbook::listShapes(Worksheet& sheet) {
    // The search is done with the sheet it asked about before.
    if (shapesHeldBy_ && shapesHeldBy_ != &sheet) shapesHeldBy_->shapes_.reset();
    shapesHeldBy_ = &sheet;
    // Once the budget is spent, later requests get an empty list without asking the reader.
    if (shapeBudgetSpent_) return Shapes();
    SheetShapes read = reader_->shapes(sheet.index());
    for (const auto& error : read.unreadable) noteUnreadable(error);
    std::uint64_t count = 0, bytes = 0;
    for (const auto& g : read.groups) {
        count += g->shapes.size();
        bytes += g->bytes;
    }
    // The totals run over the whole workbook and are not lowered when a list is dropped. With a
    // limit of 1000 shapes, a sheet of 600 is listed, a second of 600 brings the total to 1200 and
    // gets an empty list.
    shapesListed_ += count;
    shapeBytesListed_ += bytes;
    if (shapesListed_ > shapeBudget_.maxShapes || shapeBytesListed_ > shapeBudget_.maxBytes) {
        shapeBudgetSpent_ = true;
        noteUnreadable(readError("shapes of sheet \"" + sheet.Name() + "\"", 0,
                                 "at most " + std::to_string(shapeBudget_.maxShapes) + " shapes and " +
                                     std::to_string(shapeBudget_.maxBytes >> 20) +
                                     " MiB of shape text listed in the workbook"));
        return Shapes();
    }
    return Shapes(std::move(read.groups), &sheet);
}

Workbook& Workbooks::Open(const std::string& fileName, bool /*readOnly*/, const std::string& password,
                          ProbedBook probed) {
    (void)password;  // an unencrypted workbook opens whatever password is given
    // A reader left over from probing the file is used if there is one; otherwise the file is
    // opened here. A failure throws before anything is added to books_.
    std::unique_ptr<BookReader> reader = probed.take(fileName);
    if (!reader) {
        OpenedBook opened = openWorkbook(fileName, app_.openOptions());
        if (!opened.reader) {
            throw EOleSysError("Cannot open \"" + fileName + "\": " + describe(opened.problem) + " (" +
                               opened.error.describe() + ")");
        }
        reader = std::move(opened.reader);
    }
    books_.push_back(std::make_unique<Workbook>(*this, fileName, std::move(reader), app_.folder(), app_.findHints()));
    return *books_.back();
}

Workbook& Workbooks::Add() {
    // The counter only goes up, so a name such as "Book2" is not given out again after that book
    // is closed.
    books_.push_back(std::make_unique<Workbook>(*this, "Book" + std::to_string(++added_), std::make_unique<NewBook>(),
                                                app_.folder(), app_.findHints()));
    Workbook& added = *books_.back();
    // A new book becomes the active one at once, while Open leaves the active sheet as it was.
    added.WorkSheets(1).Activate();
    return added;
}

void Workbooks::remove(Workbook* book) {
    // The active sheet belongs to a workbook, so it has to be cleared while that workbook still
    // exists; afterwards the pointer would dangle and even this comparison would be invalid.
    if (app_.activeSheet_ && &app_.activeSheet_->Parent() == book) app_.activeSheet_ = nullptr;
    books_.remove_if([book](const std::unique_ptr<Workbook>& p) { return p.get() == book; });
}

void Workbooks::Close() {
    app_.activeSheet_ = nullptr;
    books_.clear();
}

// --- Application -----------------------------------------------------------

Application::Application() : workbooks_(*this), startViewer_(viewer::StartViewer) {}

std::unique_ptr<Application> Application::Create() { return std::make_unique<Application>(); }

void Application::Quit() { workbooks_.Close(); }

Worksheet& Application::ActiveSheet() {
    if (!activeSheet_) throw EOleSysError("No sheet is active");
    return *activeSheet_;
}

void Application::setVisible(bool visible) {
    if (visible)
        for (const auto& book : workbooks_.books_)
            if (book->isNew() && book->writtenTo().empty()) show(*book);
    // An opened workbook is shown where the calls before left it: its active sheet
    // and cell or shape. Without one, showing would only give an empty window.
    if (visible && !visible_) {
        // The book of the active sheet comes first; failing that, the search runs from the back
        // and takes the one opened last.
        Workbook* opened = activeSheet_ && !activeSheet_->Parent().isNew() ? &activeSheet_->Parent() : nullptr;
        for (auto it = workbooks_.books_.rbegin(); !opened && it != workbooks_.books_.rend(); ++it)
            if (!(*it)->isNew()) opened = it->get();
        if (opened) showOpened(*opened);
    }
    // Reached only when nothing above threw, so after a failed start the next call tries again.
    visible_ = visible;
}

Window* Application::ActiveWindow() { return workbooks_.Count() > 0 ? &window_ : nullptr; }

namespace {

// Whether no other shape of the workbook has this name: only then can the viewer be
// sent to the shape by its name (default names such as "TextBox 1" repeat on every
// sheet). Made-up names count too, as the viewer may make up the same one.
bool uniqueShapeName(Workbook& book, const std::string& name) {
    int seen = 0;
    // Asks the reader directly instead of going through listShapes, so the shape budget is not
    // used up. The second match ends the search.
    for (std::size_t i = 0; i < book.reader().sheets().size(); ++i)
        for (const auto& group : book.reader().shapes(i).groups)
            for (const auto& shape : group->shapes)
                if (shape.name == name && ++seen > 1) return false;
    return seen == 1;
}

}  // namespace

// Picks the most exact place known: the shape by name, the cell under its corner, the chosen cell,
// then A1. If the active sheet is missing or belongs to another book, the mark is empty.
std::string Application::jumpMark(Workbook& book) {
    if (!activeSheet_ || &activeSheet_->Parent() != &book) return {};
    const Worksheet& sheet = *activeSheet_;
    if (const auto& shape = sheet.selectedShape()) {
        // A name the file does not store is ours, not the viewer's: it would not
        // find the shape by it and would stay where it is.
        if (shape->nameStored && !shape->note && !shape->name.empty() && uniqueShapeName(book, shape->name))
            return shape->name;
        if (shape->bottomRow > 0 && shape->rightColumn > 0)
            return viewer::CellJumpMark(sheet.Name(), shape->bottomRow, shape->rightColumn);
    }
    if (sheet.cellChosen_) return viewer::CellJumpMark(sheet.Name(), sheet.activeCell_.row, sheet.activeCell_.column);
    return viewer::CellJumpMark(sheet.Name(), 1, 1);
}

void Application::showOpened(Workbook& book) {
    const auto viewer = viewer::ChooseViewer(viewerSetting_);
    if (!viewer)
        throw EViewerStartError(
            "No program to show the workbook: name one in VESKARO_VIEWER or in the settings, or install the office "
            "suite (soffice) or xdg-open");
    // The system opener takes a file but no place in it.
    const std::string url = viewer->kind == viewer::ViewerChoice::Kind::SystemOpener
                                ? viewer::FileUrl(book.FullName())
                                : viewer::FileUrl(book.FullName(), jumpMark(book));
    if (!startViewer_(*viewer, url)) throw EViewerStartError("\"" + viewer->program + "\" cannot be started");
}

void Application::show(Workbook& book) {
    // The viewer is chosen before anything is made on disk, so a missing one leaves no folder
    // behind.
    const auto viewer = viewer::ChooseViewer(viewerSetting_);
    if (!viewer)
        throw EViewerStartError(
            "No program to show the workbook: name one in VESKARO_VIEWER or in the settings, or install the office "
            "suite (soffice) or xdg-open");
    const std::filesystem::path folder = freshFolder();
    // A book named "Book1" ends up as Book1.xlsx inside its own folder.
    const std::string path = (folder / (book.FullName() + ".xlsx")).string();
    try {
        book.write(path);
        if (!startViewer_(*viewer, viewer::FileUrl(path)))
            throw EViewerStartError("\"" + viewer->program + "\" cannot be started");
    } catch (...) {
        // The error code keeps a failed clean-up from throwing in place of the exception being
        // passed on.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
    // Set last, since setVisible takes a filled path to mean that the book was shown. The folder
    // stays, because the viewer reads the file from it.
    book.writtenTo_ = path;
}

}  // namespace veskaro::automation
