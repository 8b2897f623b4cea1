#include "automation/excel/application.h"

#include "automation/open/open_book.h"

namespace veskaro::automation {

// --- Cells, shapes ---------------------------------------------------------

std::optional<Range> Cells::find(const std::string& what) const {
    if (sheet_.kind() == SheetKind::Chartsheet) throw EOleSysError("A chart sheet has no cells");
    Workbook& book = sheet_.Parent();
    auto hit = book.findIndex().find(book.reader(), sheet_.index(), what);
    if (!hit) throw EOleSysError("Cells cannot be read: " + hit.error().describe());
    if (!hit.value()) return std::nullopt;
    return Range(sheet_, *hit.value());
}

TextFrame Shape::textFrame() const {
    if (!entry_.hasTextFrame) throw EOleSysError("The shape \"" + entry_.name + "\" has no text frame");
    return TextFrame(entry_.text);
}

Shapes::Shapes(std::vector<ShapeEntry> entries) : entries_(std::move(entries)) {
    shapes_.reserve(entries_.size());
    for (const auto& e : entries_) shapes_.emplace_back(e);
}

Shape* Shapes::item(int index) {
    if (index < 1 || index > count()) throw EOleSysError("Shape index " + std::to_string(index) + " is out of range");
    return &shapes_[static_cast<std::size_t>(index - 1)];
}

// --- Sheets ----------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::size_t index) : book_(book), index_(index) {}

const std::string& Worksheet::Name() const { return book_.reader().sheets()[index_].name; }

SheetKind Worksheet::kind() const { return book_.reader().sheets()[index_].kind; }

Shapes& Worksheet::shapes() {
    if (!shapes_) {
        auto read = book_.reader().shapes(index_);
        shapes_ = std::make_unique<Shapes>(read ? std::move(read.value()) : std::vector<ShapeEntry>{});
    }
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
    books_.remove_if([book](const std::unique_ptr<Workbook>& p) { return p.get() == book; });
}

// --- Application -----------------------------------------------------------

Application::Application() : workbooks_(*this) {}

std::unique_ptr<Application> Application::Create() { return std::make_unique<Application>(); }

void Application::Quit() { workbooks_.Close(); }

}  // namespace veskaro::automation
