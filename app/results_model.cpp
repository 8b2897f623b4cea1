/*
 * Rows are only appended and never reordered, so a RowId holds until clear(); sorting callers turn
 * the signs with columnClicked() first, then compare ids.
 */
#include "app/results_model.h"

#include "app/collation.h"

ResultsModel::RowId ResultsModel::add(veskaro::worker::TsearchResult result) {
    Row row;
    // Must come before the move below empties `result`.
    row.texts = veskaro::worker::RowTexts(result);
    row.facts = std::move(result);
    rows_.push_back(std::move(row));
    return rows_.size() - 1;
}

void ResultsModel::rename(RowId row, const std::string& book) {
    Row& r = rows_.at(row);
    r.texts[0] = book;
    r.renamed = book != r.facts.book;
}

std::string ResultsModel::openPath(RowId row) const {
    const Row& r = rows_.at(row);
    // No separator is put in between, so the folder has to end with one.
    if (r.renamed || r.facts.fullPath.empty()) return r.facts.path + r.texts[0];
    return r.facts.fullPath;
}

void ResultsModel::resetSort() {
    sortDirection_.fill(1);
    lastSortColumn_ = 0;
}

void ResultsModel::columnClicked(int column) {
    if (column < 0 || column >= kColumns) return;
    // From the start state, clicking 2 turns column 0 to -1 and sorts 2 ascending; clicking 2
    // again makes it -1, descending.
    int& previous = sortDirection_[static_cast<std::size_t>(lastSortColumn_)];
    previous = -previous;
    lastSortColumn_ = column;
}

int ResultsModel::CompareByColumn(RowId a, RowId b, int column) const {
    // Each comparison would be traced here; the trace sink discards it.
    const auto c = static_cast<std::size_t>(column);
    const int result = veskaro::app::DefaultCollator().compare(rows_.at(a).texts[c], rows_.at(b).texts[c]);
    return sortDirection_[c] < 0 ? -result : result;
}
