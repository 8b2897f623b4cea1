// The main window's side of a search run: what the run shows, on this thread, and
// the list it leaves behind.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include "app/Unit1.h"
#include "ui_Unit1.h"
#include "windows/ProgressUnit.h"

void TForm1::showProgressLabel(veskaro::worker::ProgressLabel which, const std::string& text) {
    if (!progress) return;
    using veskaro::worker::ProgressLabel;
    QLabel* label = which == ProgressLabel::Book  ? progress->lblBook()
                    : which == ProgressLabel::Dir ? progress->lblDir()
                                                  : progress->lblSheet();
    progress->setLabelText(label, QString::fromStdString(text));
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
