// The main window's side of a search run: what the run shows, on this thread, and
// the list it leaves behind, copied or exported.
#include <QApplication>
#include <QClipboard>

#include "app/Unit1.h"
#include "app/list_export.h"
#include "app/results_list.h"
#include "app/status_line.h"
#include "app/status_texts.h"
#include "automation/excel/application.h"
#include "index/local_index.h"
#include "ui_Unit1.h"

void TForm1::clearLog() { ui->memoLog->clear(); }

void TForm1::appendLog(const QString& line) { ui->memoLog->appendPlainText(line); }

void TForm1::runBegun() {
    clearLog();
    showPendingNotices();
}

void TForm1::showPendingNotices() {
    logAwaitsRun_ = false;
    for (const QString& line : std::exchange(pendingNotices_, {})) appendLog(line);
}

veskaro::index::LocalIndex* TForm1::searchIndex() {
    if (!settings.index) return nullptr;
    if (!index_) {
        veskaro::index::IndexSettings options;
        options.folder = settings.indexDir.toStdString();
        options.maxBytes = static_cast<std::uint64_t>(settings.indexMaxMiB) << 20;
        // The index outlives no window (the destructor frees it), so `this` is there
        // for every notice; the queued call reaches it on its own thread.
        index_ = std::make_unique<veskaro::index::LocalIndex>(options, [this](const std::string& notice) {
            QMetaObject::invokeMethod(this, [this, notice] { indexNotice(notice); }, Qt::QueuedConnection);
        });
    }
    return index_.get();
}

void TForm1::indexNotice(const std::string& notice) {
    const QString line = veskaro::app::IndexNoticeText(settings.lang, notice);
    if (logAwaitsRun_) pendingNotices_ << line;
    else appendLog(line);
}

void TForm1::AddResultRow(const veskaro::worker::TsearchResult& result) { list_->add(result); }

void TForm1::runFinished(const veskaro::worker::RunSummary& summary) {
    showPendingNotices();
    if (!summary.failure.empty()) appendLog(QString::fromStdString("<Search Error> " + summary.failure));
    if (list_->count() > 0) {
        list_->fitColumns();
        ui->ListView1->viewport()->update();
        ui->ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
        popupAttached_ = true;
    }
    veskaro::app::RunEnd end;
    end.rows = list_->count();
    end.keywords = searchWords;
    if (session_) {
        end.cancelled = session_->cancelled();
        end.seconds = session_->seconds();
        end.fromIndex = session_->fromIndex() > 0;
    }
    status_->runEnded(std::move(end));
    ui->pnlSearchContainer->setEnabled(true);
    restoreFocusAfterSearch();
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

void TForm1::popMnu1_toclipbrdClick() {
    if (list_->count() == 0) return;
    const WaitCursor hourglass;
    QApplication::clipboard()->setText(list_->clipboardText());
}

void TForm1::popMnu1_toExcelClick() {
    using namespace veskaro::automation;
    if (list_->count() == 0) return;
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
        ExportRows(*app, list_->shownRows());
    } catch (const EViewerStartError&) {
        // Nothing could show the workbook: to the user the spreadsheet program did
        // not start.
        prompts_->plain(this, lang.value(7));
    } catch (const std::exception& e) {
        prompts_->error(this, QString::fromStdString(e.what()));
    }
}
