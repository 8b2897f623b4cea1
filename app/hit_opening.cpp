#include "app/hit_opening.h"

using namespace veskaro::automation;
using veskaro::worker::HitLocation;
using veskaro::worker::HitPlace;

namespace {

bool onTheSheet(HitPlace place) { return place == HitPlace::Cell || place == HitPlace::Shape || place == HitPlace::Note; }

// Where the first keyword that hit was found: on the sheet when it was found there,
// else in the sheet's name; none for a row that carries no places.
const HitLocation* placeOfFirstKeyword(const std::vector<HitLocation>& where) {
    if (where.empty()) return nullptr;
    const std::string& first = where.front().keyword;
    const HitLocation* named = nullptr;
    for (const HitLocation& at : where) {
        if (at.keyword != first) continue;
        if (onTheSheet(at.in)) return &at;
        if (!named) named = &at;
    }
    return named;
}

// The first cell that holds the keyword becomes the active one.
void findCell(Worksheet& sheet, const std::string& keyword, const TraceLine& trace) {
    trace("Excel Find - [" + keyword + "]");
    std::optional<Range> found;
    try {
        if (!keyword.empty()) found = sheet.cells().find(keyword);
    } catch (const EOleSysError&) {
    }
    if (found) found->Activate();
    else trace("Excel Find - Error");
}

bool sameCell(const Range& a, const Range& b) { return a.Row() == b.Row() && a.Column() == b.Column(); }

// The shape of that name whose bottom-right corner is over the recorded cell: names
// repeat, on a sheet and across sheets. The cell is selected first, so the view
// shows it where the shape cannot be jumped to by name.
void selectShape(Worksheet& sheet, const HitLocation& at, const TraceLine& trace) {
    trace("Excel Find (Shapes) - [" + at.keyword + "]");
    std::optional<Range> corner;
    if (!at.address.empty()) corner = sheet.Range(at.address);
    const Shapes shapes = sheet.shapes();
    for (int i = 1; i <= shapes.count(); ++i) {
        const auto shape = shapes.item(i);
        if (!shape || shape->Name() != at.text) continue;
        std::optional<Range> under;
        try {
            under = shape->bottomRightCell();
        } catch (const EOleSysError&) {
        }
        if (corner && !(under && sameCell(*under, *corner))) continue;
        if (under) under->Select();
        shape->Select();
        return;
    }
    // The shape is gone or renamed since the search: its cell is still near the hit.
    if (corner) corner->Select();
}

void goTo(Worksheet& sheet, const HitLocation& at, const TraceLine& trace) {
    switch (at.in) {
        case HitPlace::Cell:
        case HitPlace::Note:
            trace("Excel Find - [" + at.keyword + "]");
            sheet.Range(at.address).Activate();
            return;
        case HitPlace::Shape:
            selectShape(sheet, at, trace);
            return;
        case HitPlace::SheetName:
            findCell(sheet, at.keyword, trace);
            return;
        case HitPlace::FileName:
            return;
    }
}

// A row without places: a label that begins with "[" says the first keyword was
// found in a shape only; otherwise its cell is looked for.
void goByLabel(Application& app, Worksheet& sheet, const std::string& hitwords, const std::string& w,
               const TraceLine& trace) {
    if (hitwords.rfind('[', 0) != 0) {
        findCell(sheet, w, trace);
        return;
    }
    trace("Excel Find (Shapes) - [" + w + "]");
    if (w.empty()) throw EOleSysError("No keyword to look for in the shapes");
    const Shapes shapes = sheet.shapes();
    for (int i = 1; i <= shapes.count(); ++i) {
        const auto shape = shapes.item(i);
        if (!shape) continue;
        std::string text;
        try {
            text = shape->textFrame().characters().Text();
        } catch (const EOleSysError&) {
            text.clear();
        }
        if (!text.empty() && app.folder().contains(text, w)) {
            shape->bottomRightCell().Select();
            shape->Select();
            return;
        }
    }
}

}  // namespace

HitOpening OpenHit(Application& app, const std::string& path, const veskaro::worker::TsearchResult& facts,
                   const std::string& firstSearchWord, const TraceLine& trace) {
    HitOpening outcome;
    trace("Open Excel " + path + "[" + facts.sheet + "] ");
    Workbook* book = nullptr;
    try {
        book = &app.WorkBooks().Open(path);
    } catch (const EOleSysError&) {
        trace("Open Excel - Error " + path + "[" + facts.sheet + "] ");
        outcome.bookOpened = false;
    }

    // A file-name hit has no sheet: the workbook opens as it was saved.
    if (!facts.sheet.empty()) {
        try {
            if (!book) throw EOleSysError("The workbook is not open");
            book->WorkSheets(facts.sheet).Activate();
            Worksheet& sheet = app.ActiveSheet();
            if (const HitLocation* at = placeOfFirstKeyword(facts.where)) goTo(sheet, *at, trace);
            else goByLabel(app, sheet, facts.hitwords, firstSearchWord, trace);
        } catch (const EOleSysError&) {
            trace("Worksheet Error - [" + facts.sheet + " ]");
        }
    }

    try {
        app.setVisible(true);
        if (Window* window = app.ActiveWindow()) {
            const int state = Window::xlMaximized;
            window->setWindowState(state);
        }
    } catch (const EOleSysError&) {
        outcome.shown = false;
    }
    return outcome;
}
