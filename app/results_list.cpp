#include "app/results_list.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

#include "app/status_texts.h"
#include "rules/escaped_text.h"

namespace {

// The item's row in the model, beside its texts.
constexpr int kRowRole = Qt::UserRole;

// Room above and below a row's text, as the style keeps around a focused item.
constexpr int kRowMargin = 2;

// Only the book name may be renamed in place: the other columns say where the hit
// is and why. Rows are as tall as their text, and a row's tooltip says where its
// keywords are.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QTreeWidget& view, const ResultsList& list) : QStyledItemDelegate(&view), view_(view), list_(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), ResultsList::RowHeight(option.font)));
        return size;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QTreeWidgetItem* item = view_.topLevelItem(index.row());
        const QString tip = item ? list_.toolTip(*item, index.column(), cutInColumn(option, index)) : QString();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(event->globalPos(), tip, view, view->visualRect(index));
        return true;
    }

private:
    // The style elides a text wider than its rect less a focus margin each side.
    bool cutInColumn(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QStyle* style = view_.style();
        const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, &view_);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 1;
        return shown.fontMetrics.horizontalAdvance(shown.text) > rect.width() - 2 * margin;
    }

    QTreeWidget& view_;
    const ResultsList& list_;
};

}  // namespace

ResultsList::ResultsList(QTreeWidget& view, ResultsModel& model) : QObject(&view), view_(view), model_(model) {
    view_.setItemDelegate(new RowDelegate(view_, *this));
    connect(&view_, &QTreeWidget::itemChanged, this, &ResultsList::edited);
}

void ResultsList::add(const veskaro::worker::TsearchResult& result) {
    const ResultsModel::RowId row = model_.add(result);
    auto* item = new QTreeWidgetItem;
    // The delegate keeps renaming to the book name.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    const auto& texts = model_.texts(row);
    for (int column = 0; column < ResultsModel::kColumns; ++column)
        item->setText(column, QString::fromStdString(texts[static_cast<std::size_t>(column)]));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kRowRole, QVariant::fromValue<qulonglong>(row));
    // Filled before it joins the list, so only a renaming reports a change.
    view_.addTopLevelItem(item);
}

void ResultsList::clear() {
    view_.clear();
    model_.clear();
}

int ResultsList::count() const { return view_.topLevelItemCount(); }

bool ResultsList::sortBy(int column) {
    if (count() < 2 || column < 0 || column >= ResultsModel::kColumns) return false;
    model_.columnClicked(column);
    QTreeWidgetItem* current = view_.currentItem();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(static_cast<std::size_t>(count()));
    while (count() > 0) items.push_back(view_.takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [this, column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return model_.CompareByColumn(*rowOf(a), *rowOf(b), column) < 0;
    });
    for (QTreeWidgetItem* item : items) view_.addTopLevelItem(item);
    if (current) view_.setCurrentItem(current);
    view_.viewport()->update();
    return true;
}

std::optional<ResultsModel::RowId> ResultsList::selectedRow() const {
    const QTreeWidgetItem* item = view_.currentItem();
    if (!item || !item->isSelected()) return std::nullopt;
    return rowOf(item);
}

bool ResultsList::renameCurrent() {
    QTreeWidgetItem* item = view_.currentItem();
    if (!item) return false;
    view_.editItem(item, 0);
    return true;
}

std::vector<QStringList> ResultsList::shownRows() const {
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(count()));
    for (int row = 0; row < count(); ++row) {
        const QTreeWidgetItem* item = view_.topLevelItem(row);
        QStringList texts;
        for (int column = 0; column < view_.columnCount(); ++column) texts << item->text(column);
        rows.push_back(texts);
    }
    return rows;
}

QString ResultsList::clipboardText() const {
    QString text;
    for (const QStringList& row : shownRows()) {
        QStringList cells;
        for (const QString& field : row)
            cells << QString::fromStdString(veskaro::rules::ClipboardCell(field.toStdString()));
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

QString ResultsList::toolTip(const QTreeWidgetItem& item, int column, bool cutInColumn) const {
    QStringList lines;
    if (cutInColumn) lines << item.text(column);
    if (const auto row = rowOf(&item)) lines += veskaro::app::WhereLines(lang_, model_.facts(*row));
    if (lines.isEmpty()) return {};
    // Rich text, escaped: a cell's own markup or line breaks show as they are.
    QStringList escaped;
    int widest = 0;
    const QFontMetrics metrics(QToolTip::font());
    for (const QString& line : lines) {
        escaped << line.toHtmlEscaped();
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // A tooltip left to itself wraps a long text into a narrow column; some seventy
    // characters a line read better.
    const int wrapAt = metrics.averageCharWidth() * 70;
    const QString width = widest > wrapAt ? QStringLiteral(" width='%1'").arg(wrapAt) : QString();
    return QStringLiteral("<table%1><tr><td style='white-space:pre-wrap'>").arg(width) +
           escaped.join(QStringLiteral("<br>")) + QStringLiteral("</td></tr></table>");
}

int ResultsList::RowHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    // Other fonts stand in for the glyphs this one lacks; their ascent and descent
    // can pass its own, and a row cut to its own would clip underscores.
    const QRect ink = metrics.boundingRect(QStringLiteral("Ág_|請求書あ"));
    return std::max(metrics.height(), ink.height()) + 2 * kRowMargin;
}

void ResultsList::fitColumns() {
    for (int column = 0; column < view_.columnCount(); ++column) view_.resizeColumnToContents(column);
}

void ResultsList::shareWidths() {
    // The list's own width: its viewport is laid out only after the list's resize.
    const int client = view_.contentsRect().width() -
                       (view_.verticalScrollBar()->isVisible() ? view_.verticalScrollBar()->width() : 0);
    const int free = client - view_.columnWidth(5);
    if (free <= 0) return;
    const int share = free / 5;
    view_.setColumnWidth(0, share + free % 5);
    for (int column = 1; column < 5; ++column) view_.setColumnWidth(column, share);
}

void ResultsList::edited(QTreeWidgetItem* item, int column) {
    if (column != 0) return;
    const auto row = rowOf(item);
    if (!row) return;
    // A name that is not UTF-8 is shown with U+FFFD: its shown text left as it was
    // is the found file, whose bytes only the model still has.
    const std::string& found = model_.facts(*row).book;
    const QString shown = item->text(0);
    model_.rename(*row, shown == QString::fromStdString(found) ? found : shown.toStdString());
}

std::optional<ResultsModel::RowId> ResultsList::rowOf(const QTreeWidgetItem* item) const {
    const QVariant row = item->data(0, kRowRole);
    if (!row.isValid()) return std::nullopt;
    const auto id = static_cast<ResultsModel::RowId>(row.toULongLong());
    if (id >= model_.size()) return std::nullopt;
    return id;
}
