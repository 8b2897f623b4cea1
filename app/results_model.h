#pragma once
// The results of the last search as the window keeps them: each row's facts as the
// run found them, its texts as the list shows them (a book may be renamed in
// place), and the list's sort state, which outlives every search.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "worker/search_result.h"

class ResultsModel {
public:
    // A row's place in the order found; it stays the row's name whatever the sort.
    using RowId = std::size_t;
    static constexpr int kColumns = 6;

    // A new search: the rows go, the sort state stays.
    void clear() { rows_.clear(); }
    RowId add(veskaro::worker::TsearchResult result);
    std::size_t size() const { return rows_.size(); }

    const veskaro::worker::TsearchResult& facts(RowId row) const { return rows_.at(row).facts; }
    // The texts of the row's six columns, the book as renamed.
    const std::array<std::string, kColumns>& texts(RowId row) const { return rows_.at(row).texts; }
    // The book renamed in place; a name the same as the found one is no renaming.
    void rename(RowId row, const std::string& book);
    bool renamed(RowId row) const { return rows_.at(row).renamed; }
    // The workbook a double-click opens: the renamed name in the found folder, else
    // the file the run examined.
    std::string openPath(RowId row) const;

    // --- Sort state.
    // Every sign ascending, the last column clicked the first: as the window starts.
    void resetSort();
    // A click on `column`: the sign turned round is that of the column clicked the
    // time before, so a column sorts with its current sign and the next click on
    // any column turns that sign round.
    void columnClicked(int column);
    int lastSortColumn() const { return lastSortColumn_; }
    const std::array<int, kColumns>& sortDirection() const { return sortDirection_; }
    // Two rows by the text of one column in the locale's order, letter case ignored,
    // with that column's sign: negative when `a` goes first.
    int CompareByColumn(RowId a, RowId b, int column) const;

private:
    struct Row {
        veskaro::worker::TsearchResult facts;
        std::array<std::string, kColumns> texts;
        bool renamed = false;
    };
    std::vector<Row> rows_;
    std::array<int, kColumns> sortDirection_{1, 1, 1, 1, 1, 1};
    int lastSortColumn_ = 0;
};
