#include "automation/excel/application.h"

#include "automation/open/open_book.h"

namespace veskaro::automation {

// --- Cells, shapes ---------------------------------------------------------

std::optional<Range> Cells::find(const std::string& what) const {
    if (sheet_.kind() == SheetKind::Chartsheet) throw EOleSysError("A chart sheet has no cells");
    Workbook& book = sheet_.Parent();
    auto hit = book.findIndex().find(book.reader(), sheet_.index(), what);
    if (!hit) {
        book.noteUnreadable(hit.error());
        throw EOleSysError("Cells cannot be read: " + hit.error().describe());
    }
    if (!hit.value()) return std::nullopt;
    return Range(sheet_, *hit.value());
}

void Range::Activate() const {
    ActivePlace place;
    place.book = &sheet_->Parent();
    place.sheet = sheet_;
    place.cell = at_;
    place.book->app().activate(place);
}

Range Shape::bottomRightCell() const {
    if (!sheet_ || entry_->bottomRow == 0 || entry_->rightColumn == 0)
        throw EOleSysError("The shape \"" + entry_->name + "\" has no cell under it");
    return Range(*sheet_, CellPosition{entry_->bottomRow, entry_->rightColumn});
}

void Shape::Select() const {
    if (!sheet_) throw EOleSysError("The shape \"" + entry_->name + "\" is on no sheet");
    Application& app = sheet_->Parent().app();
    ActivePlace place = app.activePlace();
    if (place.sheet != sheet_) place = ActivePlace{&sheet_->Parent(), sheet_, std::nullopt, nullptr};
    place.shape = entry_;
    app.activate(place);
}

TextFrame Shape::textFrame() const {
    if (!entry_->hasTextFrame) throw EOleSysError("The shape \"" + entry_->name + "\" has no text frame");
    return TextFrame(entry_->text);
}

Shapes::Shapes(std::vector<SharedShapeGroup> groups, Worksheet* sheet) : groups_(std::move(groups)), sheet_(sheet) {
    for (const auto& g : groups_) count_ += g->shapes.size();
}

std::optional<Shape> Shapes::item(int index) const {
    if (index < 1 || static_cast<std::size_t>(index) > count_)
        throw EOleSysError("Shape index " + std::to_string(index) + " is out of range");
    auto at = static_cast<std::size_t>(index - 1);
    for (const auto& g : groups_) {
        if (at < g->shapes.size()) return Shape(g->shapes[at], sheet_);
        at -= g->shapes.size();
    }
    return std::nullopt;
}

// --- Sheets ----------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::size_t index) : book_(book), index_(index) {}

const std::string& Worksheet::Name() const { return book_.reader().sheets()[index_].name; }

SheetKind Worksheet::kind() const { return book_.reader().sheets()[index_].kind; }

void Worksheet::Activate() { book_.app().activate(ActivePlace{&book_, this, std::nullopt, nullptr}); }

Shapes Worksheet::shapes() {
    if (!shapes_) shapes_ = book_.listShapes(*this);
    return *shapes_;
}

int Sheets::count() const { return static_cast<int>(book_.reader().sheets().size()); }

Worksheet& Sheets::item(int index) {
    if (index < 1 || index > count()) throw EOleSysError("Sheet index " + std::to_string(index) + " is out of range");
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
      findIndex_(folder, findHints),
      sheets_(*this) {}

void Workbook::Close() { owner_.remove(this); }

Application& Workbook::app() const { return owner_.app_; }

Worksheet& Workbook::WorkSheets(const std::string& name) {
    const auto& entries = reader_->sheets();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A chart sheet is a sheet, but no worksheet.
        if (entries[i].name == name && entries[i].kind != SheetKind::Chartsheet)
            return sheets_.item(static_cast<int>(i + 1));
    }
    throw EOleSysError("The workbook has no worksheet named \"" + name + "\"");
}

void Workbook::noteUnreadable(const ReadError& error) {
    for (const auto& known : unreadable_)
        if (known.part == error.part) return;
    unreadable_.push_back(error);
}

Shapes Workbook::listShapes(Worksheet& sheet) {
    // The search is done with the sheet it asked about before.
    if (shapesHeldBy_ && shapesHeldBy_ != &sheet) shapesHeldBy_->shapes_.reset();
    shapesHeldBy_ = &sheet;
    if (shapeBudgetSpent_) return Shapes();
    SheetShapes read = reader_->shapes(sheet.index());
    for (const auto& error : read.unreadable) noteUnreadable(error);
    std::uint64_t count = 0, bytes = 0;
    for (const auto& g : read.groups) {
        count += g->shapes.size();
        bytes += g->bytes;
    }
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
    std::unique_ptr<BookReader> reader = probed.take(fileName);
    if (!reader) {
        OpenedBook opened = openBook(fileName);
        if (!opened.reader) {
            throw EOleSysError("Cannot open \"" + fileName + "\": " + describe(opened.problem) + " (" +
                               opened.error.describe() + ")");
        }
        reader = std::move(opened.reader);
    }
    books_.push_back(std::make_unique<Workbook>(*this, fileName, std::move(reader), app_.folder(), app_.findHints()));
    return *books_.back();
}

void Workbooks::remove(Workbook* book) {
    if (app_.activePlace().book == book) app_.activate({});
    books_.remove_if([book](const std::unique_ptr<Workbook>& p) { return p.get() == book; });
}

// --- Application -----------------------------------------------------------

Application::Application() : workbooks_(*this) {}

std::unique_ptr<Application> Application::Create() { return std::make_unique<Application>(); }

void Application::Quit() { workbooks_.Close(); }

void Application::activate(ActivePlace place) { active_ = place; }

namespace {

// Whether no other shape or note of the workbook has this name: only then can the
// viewer be sent to the shape by its name.
bool uniqueShapeName(Workbook& book, const std::string& name) {
    int seen = 0;
    for (std::size_t i = 0; i < book.reader().sheets().size(); ++i) {
        for (const auto& group : book.reader().shapes(i).groups)
            for (const auto& shape : group->shapes)
                if (shape.name == name && ++seen > 1) return false;
    }
    return seen == 1;
}

}  // namespace

std::string Application::viewerJumpMark() {
    const ActivePlace& place = active_;
    if (!place.book || !place.sheet) return {};
    const std::string& sheet = place.sheet->Name();
    if (place.shape) {
        if (!place.shape->note && !place.shape->name.empty() && uniqueShapeName(*place.book, place.shape->name))
            return place.shape->name;
        if (place.shape->bottomRow > 0 && place.shape->rightColumn > 0)
            return CellJumpMark(sheet, place.shape->bottomRow, place.shape->rightColumn);
    }
    if (place.cell) return CellJumpMark(sheet, place.cell->row, place.cell->column);
    return CellJumpMark(sheet, 1, 1);
}

void Application::setVisible(bool visible) {
    const bool shown = visible && !visible_;
    visible_ = visible;
    // An application without a workbook would show an empty window: nothing to hand on.
    if (!shown || !active_.book) return;
    if (!viewerStart_ || !viewerStart_(active_.book->FullName(), viewerJumpMark())) throw EOleSysError("No viewer could be started for \"" + active_.book->FullName() + "\"");
}

}  // namespace veskaro::automation
