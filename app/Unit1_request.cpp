// The search request: targets by dialog, drop or typing, the keywords, the check
// of the request and the search command.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

#include "app/Unit1.h"
#include "app/results_list.h"
#include "app/status_line.h"
#include "intake/accept_request.h"
#include "intake/language_table.h"
#include "text/text_units.h"
#include "ui_Unit1.h"
#include "windows/ProgressUnit.h"

void TForm1::btnFileselectClick() { SelectFiles(); }

void TForm1::btnFolderselectClick() { SelectFolder(); }

void TForm1::SelectFiles() {
    const QStringList files = prompts_->chooseFiles(this);
    if (files.isEmpty()) return;
    ui->memoFile->setPlainText(files.join(QLatin1Char('\n')));
}

void TForm1::SelectFolder() {
    const QString folder = prompts_->chooseFolder(this, lang.value(11));
    if (folder.isEmpty()) return;
    ui->memoFile->setPlainText(folder);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->memoFile->clear();
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (passesTargetRule(path)) ui->memoFile->appendPlainText(path);
    }
    event->acceptProposedAction();
    QApplication::restoreOverrideCursor();
}

QString TForm1::memoText() const {
    // The box's plain text would turn no-break spaces into blanks, and a path that
    // holds one would then name nothing.
    QString text = ui->memoFile->document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

void TForm1::FormKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (memoText().isEmpty()) return;
    if (veskaro::text::Trim(ui->edtSearchword->text().toStdString()).empty()) return;
    btnSearchClick();
}

bool TForm1::ValidateRequest() {
    veskaro::intake::RawRequest raw;
    raw.targetText = memoText().toStdString();
    raw.keywordText = ui->edtSearchword->text().toStdString();
    raw.text = ui->chkText->isChecked();
    raw.sheetNames = ui->chkSheetname->isChecked();
    raw.fileNames = ui->chkFilename->isChecked();
    raw.excelVersion = excelVersion;
    veskaro::intake::Acceptance acceptance = veskaro::intake::AcceptRequest(raw);
    for (const int row : acceptance.refusals) prompts_->warning(this, lang.value(row));
    searchWords = std::move(acceptance.request.searchWords);
    if (acceptance.accepted()) memoList = std::move(acceptance.request.memoList);
    return acceptance.accepted();
}

void TForm1::btnSearchClick() {
    // One search at a time: a finished one still held is freed first; while one
    // runs, a further command (Enter does not look at the panel) is ignored.
    if (closing_ || (session_ && !session_->ended())) return;
    reapSession();

    // Disabling the panel takes the keyboard from the control inside it that has it.
    focusBeforeSearch_ = focusWidget();
    ui->pnlSearchContainer->setEnabled(false);
    if (!ValidateRequest()) {
        ui->pnlSearchContainer->setEnabled(true);
        restoreFocusAfterSearch();
        return;
    }
    list_->clear();
    status_->clear();
    ui->ListView1->setContextMenuPolicy(Qt::NoContextMenu);
    popupAttached_ = false;

    logAwaitsRun_ = true;
    session_ =
        std::make_unique<SearchSession>(this, progressCaption, buildRequest(), createApplication_, searchStores());
    TProgressForm* progress = session_->progress();
    progress->setOnCancelRequested([this](TProgressForm* sender) { CancelSearch(sender); });
    progress->NameForScreenReaders(settings.lang == veskaro::intake::kLangEnglish);
    connect(progress, &TProgressForm::closed, this, &TForm1::ProgressClosed);
    connect(session_.get(), &SearchSession::begun, this, &TForm1::runBegun);
    connect(session_.get(), &SearchSession::openErrorLine, this, &TForm1::appendLog);
    connect(session_.get(), &SearchSession::resultFound, this, &TForm1::AddResultRow);
    connect(session_.get(), &SearchSession::finished, this, &TForm1::runFinished);
    session_->start();
}

veskaro::worker::SearchRequest TForm1::buildRequest() const {
    veskaro::worker::SearchRequest request;
    request.memoList = memoList;
    request.searchWords = searchWords;
    request.keywordBoxText = ui->edtSearchword->text().toStdString();
    request.chkText = ui->chkText->isChecked();
    request.chkSheetname = ui->chkSheetname->isChecked();
    request.chkFilename = ui->chkFilename->isChecked();
    request.excelVersion = excelVersion;
    request.legacyCodePage = settings.legacyCodePage;
    return request;
}

void TForm1::restoreFocusAfterSearch() {
    // When the window is not active (the progress window is), the control gets the
    // keyboard as soon as it is.
    if (focusBeforeSearch_ && focusBeforeSearch_->isEnabled()) focusBeforeSearch_->setFocus(Qt::OtherFocusReason);
    focusBeforeSearch_ = nullptr;
}

void TForm1::CancelSearch(TProgressForm*) {
    if (session_) session_->cancel();
}
