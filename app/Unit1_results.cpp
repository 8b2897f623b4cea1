// The result list's commands: sorting by a column and opening a hit; and what the
// status bar and the tooltips say of its rows.
#include <QHeaderView>

#include "app/Unit1.h"
#include "app/hit_opening.h"
#include "app/results_list.h"
#include "app/status_line.h"
#include "automation/excel/application.h"
#include "ui_Unit1.h"

void TForm1::ListView1ColumnClick(int column) {
    if (list_->count() < 2 || column < 0 || column >= ResultsModel::kColumns) return;
    LogWrite(QStringLiteral("ListView1.ColumnClick [%1] %2").arg(column).arg(ui->ListView1->headerItem()->text(column)));
    list_->sortBy(column);
}

void TForm1::setUpStatus() {
    status_ = new StatusLine(*ui->StatusBar1);
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm1::showSelectedRow);
}

void TForm1::showStatusLanguage() {
    status_->setLanguage(settings.lang);
    list_->setLanguage(settings.lang);
}

void TForm1::showSelectedRow() {
    const auto row = list_->selectedRow();
    status_->rowSelected(row ? &results_.facts(*row) : nullptr);
}

QString TForm1::LeftStr(const QString& Str, std::uint16_t Size) const { return Str.left(Size); }

void TForm1::ListView1DblClick() {
    using namespace veskaro::automation;
    const auto row = list_->selectedRow();
    if (!row) return;
    LogWrite(QStringLiteral("ListView1.DblClick"));

    // Every double-click has an application object of its own.
    std::unique_ptr<Application> ExcelApp;
    try {
        ExcelApp = createApplication_();
    } catch (const EOleSysError&) {
    }
    if (!ExcelApp) {
        prompts_->plain(this, lang.value(7));
        return;
    }
    ExcelApp->setViewerSetting(settings.viewer.toStdString());
    // The workbook is read again as the search read it.
    ExcelApp->setOpenOptions(OpenOptions{settings.legacyCodePage});
    // The viewer cannot show a hidden sheet and shows another without a word.
    const auto& facts = results_.facts(*row);
    if (facts.sheetHidden && !facts.sheet.empty()) status_->hiddenSheetOpening(facts.sheet);
    const HitOpening opened =
        OpenHit(*ExcelApp, results_.openPath(*row), facts,
                searchWords.empty() ? std::string() : searchWords.front(),
                [this](const std::string& line) { LogWrite(QString::fromStdString(line)); });
    const auto& texts = results_.texts(*row);
    if (!opened.bookOpened) prompts_->plain(this, QString::fromStdString(texts[4] + texts[0]) + lang.value(8));
    // Nothing could show the workbook.
    if (!opened.shown) prompts_->plain(this, lang.value(7));
}
