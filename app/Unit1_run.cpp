// The main window's side of a search run: what the run shows, on this thread, and
// the list it leaves behind, copied or exported.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include "app/Unit1.h"
#include "automation/excel/application.h"
#include "ui_Unit1.h"
#include "windows/ProgressUnit.h"

void TForm1::showExamining(const veskaro::worker::Examining& what) {
    if (!progress) return;
    progress->setLabelText(progress->lblDir(), QString::fromStdString(what.folder));
    progress->setLabelText(progress->lblBook(), QString::fromStdString(what.book));
    progress->setLabelText(progress->lblSheet(), QString::fromStdString(what.sheet));
}

void TForm1::showProgress(int percent) {
    if (progress) progress->UpdateProgress(percent);
}

void TForm1::clearLog() {
    ::searchResults.clear();
    ui->memoLog->clear();
}

void TForm1::appendLog(const std::string& line) { ui->memoLog->appendPlainText(QString::fromStdString(line)); }

void TForm1::AddResultRow(const veskaro::worker::TsearchResult& result) {
    ::searchResults.push_back(result);
    auto* item = new QTreeWidgetItem(ui->ListView1);
    // The list's delegate keeps renaming to the book name.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    const auto texts = veskaro::worker::RowTexts(result);
    for (int column = 0; column < 6; ++column)
        item->setText(column, QString::fromStdString(texts[static_cast<std::size_t>(column)]));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void TForm1::runFinished(const veskaro::worker::RunSummary& summary) {
    if (!summary.failure.empty()) appendLog("<Search Error> " + summary.failure);
    if (ui->ListView1->topLevelItemCount() > 0) {
        fitColumns();
        ui->ListView1->viewport()->update();
        ui->ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
        popupAttached_ = true;
    }
    ui->pnlSearchContainer->setEnabled(true);
    restoreFocusAfterSearch();
}

void TForm1::fitColumns() {
    for (int column = 0; column < ui->ListView1->columnCount(); ++column) ui->ListView1->resizeColumnToContents(column);
}

void TForm1::popMnu1_toclipbrdClick() {
    QTreeWidget* list = ui->ListView1;
    if (list->topLevelItemCount() == 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        text += item->text(0);
        for (int column = 1; column < list->columnCount(); ++column) text += QLatin1Char('\t') + item->text(column);
        text += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
    QApplication::restoreOverrideCursor();
}

namespace {

// The hourglass for as long as a command runs, however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void TForm1::popMnu1_toExcelClick() {
    using namespace veskaro::automation;
    const QTreeWidget* list = ui->ListView1;
    if (list->topLevelItemCount() == 0) return;
    const WaitCursor hourglass;
    std::unique_ptr<Application> app;
    try {
        app = createApplication_();
        if (!app) throw EOleSysError("no application object");
    } catch (const EOleSysError&) {
        prompts_->plain(this, lang.value(7));
        return;
    }
    app->setViewerSetting(settings.viewer.toStdString());
    try {
        app->WorkBooks().Add().WorkSheets(1).Activate();
        Worksheet& sheet = app->ActiveSheet();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            for (int j = 0; j < list->columnCount(); ++j) {
                const int r = i + 1, c = j + 1;
                Range cell = sheet.Range(sheet.Cells(r, c).Address());
                sheet.setCells(r, c, item->text(j).toStdString());
                // The size and the time stamp keep the sheet's own format.
                if (c != 3 && c != 4) cell.setNumberFormatLocal("@");
            }
        }
        app->Cells().Select();
        app->Selection().Font().setSize(9);
        app->Selection().Columns().AutoFit();
        sheet.Range(sheet.Cells(1, 1).Address()).Select();
        app->setVisible(true);
    } catch (const EViewerStartError&) {
        // Nothing could show the workbook: to the user the spreadsheet program did
        // not start.
        prompts_->plain(this, lang.value(7));
    } catch (const std::exception& e) {
        prompts_->error(this, QString::fromStdString(e.what()));
    }
}
