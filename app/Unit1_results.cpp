// The result list: sorting by a column, and the text helper the list's commands use.
#include <QHeaderView>
#include <algorithm>

#include "app/Unit1.h"
#include "app/collation.h"
#include "ui_Unit1.h"

int CompareByColumn(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2, int column) {
    // Each comparison would be traced here; the trace sink discards it.
    const int result = veskaro::app::DefaultCollator().compare(Item1->text(column).toStdString(),
                                                                 Item2->text(column).toStdString());
    return sortDirection[static_cast<std::size_t>(column)] < 0 ? -result : result;
}

void TForm1::ListView1ColumnClick(int column) {
    QTreeWidget* list = ui->ListView1;
    if (list->topLevelItemCount() < 2 || column < 0 || column >= 6) return;
    LogWrite(QStringLiteral("ListView1.ColumnClick [%1] %2").arg(column).arg(list->headerItem()->text(column)));
    // The sign flipped is that of the column clicked the time before: a column sorts
    // with its current sign, which the next click on any column turns round.
    sortDirection[static_cast<std::size_t>(lastSortColumn)] = -sortDirection[static_cast<std::size_t>(lastSortColumn)];
    lastSortColumn = column;

    QTreeWidgetItem* current = list->currentItem();
    std::vector<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<std::size_t>(list->topLevelItemCount()));
    while (list->topLevelItemCount() > 0) rows.push_back(list->takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareByColumn(a, b, column) < 0;
    });
    for (QTreeWidgetItem* row : rows) list->addTopLevelItem(row);
    if (current) list->setCurrentItem(current);
    list->viewport()->update();
}

QString TForm1::LeftStr(const QString& Str, std::uint16_t Size) const { return Str.left(Size); }

namespace {

// The sheet's name as the row shows it, without the blank after it or any control
// character at either end.
std::string sheetNameOf(const QString& shown) {
    qsizetype from = 0, to = shown.size();
    auto trimmable = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (from < to && trimmable(shown[from])) ++from;
    while (to > from && trimmable(shown[to - 1])) --to;
    return shown.mid(from, to - from).toStdString();
}

}  // namespace

void TForm1::ListView1DblClick() {
    using namespace veskaro::automation;
    QTreeWidget* list = ui->ListView1;
    QTreeWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) return;
    LogWrite(QStringLiteral("ListView1.DblClick"));

    // Every double-click has an application object of its own.
    std::unique_ptr<Application> ExcelApp;
    try {
        ExcelApp = createApplication_ ? createApplication_() : Application::Create();
    } catch (const EOleSysError&) {
    }
    if (!ExcelApp) {
        prompts_->plain(this, lang.value(7));
        return;
    }
    ExcelApp->setViewerSetting(settings.viewer.toStdString());

    const QString label = item->text(1);
    const QString hitwords = item->text(5);
    const std::string w = searchWords.empty() ? std::string() : searchWords.front();
    const QString path = item->text(4) + item->text(0);
    LogWrite(QStringLiteral("Open Excel ") + path + QStringLiteral("[") + label + QStringLiteral("] "));
    Workbook* book = nullptr;
    try {
        book = &ExcelApp->WorkBooks().Open(path.toStdString());
    } catch (const EOleSysError&) {
        LogWrite(QStringLiteral("Open Excel - Error ") + path + QStringLiteral("[") + label + QStringLiteral("] "));
        prompts_->plain(this, item->text(4) + item->text(0) + lang.value(8));
    }

    if (!label.isEmpty()) {
        try {
            if (!book) throw EOleSysError("The workbook is not open");
            book->WorkSheets(sheetNameOf(label)).Activate();
            Worksheet* ActiveSheet = &ExcelApp->ActiveSheet();
            if (LeftStr(hitwords, 1) != QStringLiteral("[")) {
                LogWrite(QStringLiteral("Excel Find - [") + QString::fromStdString(w) + QStringLiteral("]"));
                std::optional<Range> found;
                try {
                    if (!w.empty()) found = ActiveSheet->cells().find(w);
                } catch (const EOleSysError&) {
                }
                if (found) found->Activate();
                else LogWrite(QStringLiteral("Excel Find - Error"));
            } else {
                LogWrite(QStringLiteral("Excel Find (Shapes) - [") + QString::fromStdString(w) + QStringLiteral("]"));
                if (w.empty()) throw EOleSysError("No keyword to look for in the shapes");
                const int n = ActiveSheet->shapes().count();
                for (int i = 1; i <= n; ++i) {
                    const auto shape = ActiveSheet->shapes().item(i);
                    if (!shape) continue;
                    std::string text;
                    try {
                        text = shape->textFrame().characters().Text();
                    } catch (const EOleSysError&) {
                        text.clear();
                    }
                    if (!text.empty() && ExcelApp->folder().contains(text, w)) {
                        shape->bottomRightCell().Select();
                        shape->Select();
                        break;
                    }
                }
            }
        } catch (const EOleSysError&) {
            LogWrite(QStringLiteral("Worksheet Error - [") + label + QStringLiteral("]"));
        }
    }

    try {
        ExcelApp->setVisible(true);
        if (Window* window = ExcelApp->ActiveWindow()) {
            const int state = Window::xlMaximized;
            window->setWindowState(state);
        }
    } catch (const EOleSysError&) {
        // Nothing could show the workbook.
        prompts_->plain(this, lang.value(7));
    }
}
