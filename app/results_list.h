#pragma once
// The result list control filled from the results model: one item per row, which
// knows its row; renaming a book in place tells the model; a header click sorts the
// items by the model's rules. What is copied or exported is the list as shown.
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/results_model.h"

class QTreeWidget;
class QTreeWidgetItem;

class ResultsList : public QObject {
    Q_OBJECT
public:
    ResultsList(QTreeWidget& view, ResultsModel& model);

    // A row in the model and an item at the end of the list.
    void add(const veskaro::worker::TsearchResult& result);
    // A new search: no rows.
    void clear();
    int count() const;
    // Sorts as a click on `column` does; false, with nothing changed, when there is
    // nothing to sort (fewer than two rows).
    bool sortBy(int column);
    // The selected row; none when the selection is empty.
    std::optional<ResultsModel::RowId> selectedRow() const;
    // Starts renaming the current row's book, whichever column is current.
    bool renameCurrent();

    // The texts of every row as shown, top to bottom.
    std::vector<QStringList> shownRows() const;
    // Tab-separated columns, each row ended by CR LF; a field holding a tab or a
    // line break is quoted as spreadsheets read pasted text.
    QString clipboardText() const;

    void fitColumns();
    // The list's width shared out: the hit words keep their width, the rest share.
    void shareWidths();

private:
    void edited(QTreeWidgetItem* item, int column);
    std::optional<ResultsModel::RowId> rowOf(const QTreeWidgetItem* item) const;

    QTreeWidget& view_;
    ResultsModel& model_;
};
