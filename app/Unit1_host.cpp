// The main window as the worker's host. The worker runs on its own thread; every
// change it makes to a control is carried out on the window's thread, and the
// worker waits until it is done.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QThread>

#include "app/Unit1.h"
#include "ui_Unit1.h"
#include "windows/ProgressUnit.h"

// Gives the worker its access to the window's controls: each host method wraps its work in a
// lambda and passes it to onUi, which runs it at once on the window's thread or queues it there
// and blocks. Because the caller blocks, the lambdas can capture locals by reference and fill in a
// result. Once stopping_ is set, a call from another thread returns without running its lambda, so
// keywordBoxText gives an empty string and listRowCount 0. The clipboard command is a menu slot
// and touches the list directly.
template <class F>
void TForm1::onUi(F&& f) {
    // A blocking queued call to the caller's own thread would deadlock, so here the work runs
    // directly.
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    if (stopping_) return;  // the window is stopping the worker: nothing more to show
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

std::string TForm1::keywordBoxText() {
    std::string text;
    onUi([&] { text = ui->edtSearchword->text().toStdString(); });
    return text;
}

void TForm1::setBookLabel(const std::string& text) {
    onUi([&] {
        // Tested when the lambda runs on the window's thread, not when the worker makes the call.
        if (progress) progress->setLabelText(progress->lblBook(), QString::fromStdString(text));
    });
}

void TForm1::setDirLabel(const std::string& text) {
    onUi([&] {
        if (progress) progress->setLabelText(progress->lblDir(), QString::fromStdString(text));
    });
}

void TForm1::setSheetLabel(const std::string& text) {
    onUi([&] {
        if (progress) progress->setLabelText(progress->lblSheet(), QString::fromStdString(text));
    });
}

void TForm1::updateProgress(int percent) {
    onUi([&] {
        if (progress) progress->UpdateProgress(percent);
    });
}

void TForm1::clearLog() {
    onUi([&] { ui->memoLog->clear(); });
}

void TForm1::appendLog(const std::string& line) {
    onUi([&] { ui->memoLog->appendPlainText(QString::fromStdString(line)); });
}

int TForm1::listRowCount() {
    int rows = 0;
    onUi([&] { rows = ui->ListView1->topLevelItemCount(); });
    return rows;
}

void TForm1::addRow(const std::string& caption, const std::array<std::string, 5>& subItems) {
    onUi([&] {
        // Passing the list as parent appends the row at the end and makes the list its owner.
        auto* item = new QTreeWidgetItem(ui->ListView1);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setText(0, QString::fromStdString(caption));
        // Column 0 holds the caption, so subItems[0] goes to column 1 and subItems[4] to column 5.
        for (int k = 0; k < 5; ++k) item->setText(k + 1, QString::fromStdString(subItems[static_cast<std::size_t>(k)]));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    });
}

void TForm1::fitColumns() {
    onUi([&] {
        for (int column = 0; column < ui->ListView1->columnCount(); ++column)
            ui->ListView1->resizeColumnToContents(column);
    });
}

void TForm1::refreshList() {
    onUi([&] { ui->ListView1->viewport()->update(); });
}

void TForm1::attachPopupMenu() {
    onUi([&] {
        // With this policy a right-click emits customContextMenuRequested, which the constructor
        // connects to the popup menu; btnSearchClick turns it off again.
        ui->ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
        popupAttached_ = true;
    });
}

void TForm1::enableSearchPanel() {
    onUi([&] { ui->pnlSearchContainer->setEnabled(true); });
}

void TForm1::popMnu1_toclipbrdClick() {
    QTreeWidget* list = ui->ListView1;
    // An empty list leaves the clipboard's present content alone.
    if (list->topLevelItemCount() == 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        text += item->text(0);
        // The tab goes before each later column, so six columns give five tabs and none trailing.
        for (int column = 1; column < list->columnCount(); ++column) text += QLatin1Char('\t') + item->text(column);
        text += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
    QApplication::restoreOverrideCursor();
}
