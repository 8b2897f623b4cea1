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

class QFont;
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

    // The language of the rows' tooltips.
    void setLanguage(int lang) { lang_ = lang; }
    int language() const { return lang_; }
    // A row's tooltip over `column`: the column's whole text when the list cut it,
    // then where the row's keywords were found, each cell's text whole; rich text
    // that shows the row's texts as they are. Empty: no tooltip.
    QString toolTip(const QTreeWidgetItem& item, int column, bool cutInColumn) const;
    // The height every row gets: the font's whole line with its descenders, and
    // the glyphs other fonts lend it (the Japanese ones stand taller).
    static int RowHeight(const QFont& font);

    void fitColumns();
    // The list's width shared out: the hit words keep their width, the rest share.
    void shareWidths();

private:
    void edited(QTreeWidgetItem* item, int column);
    std::optional<ResultsModel::RowId> rowOf(const QTreeWidgetItem* item) const;

    QTreeWidget& view_;
    ResultsModel& model_;
    int lang_ = 0;
};
