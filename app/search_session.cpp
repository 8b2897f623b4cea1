#include "app/search_session.h"

#include <QLabel>

#include "app/search_feed.h"
#include "index/local_index.h"
#include "windows/ProgressUnit.h"
#include "worker/worker_thread.h"

using veskaro::worker::Examining;

SearchSession::SearchSession(QWidget* owner, const QString& caption, veskaro::worker::SearchRequest request,
                             const veskaro::worker::ApplicationFactory& createApplication,
                             SearchStores stores)
    : progress_(new TProgressForm(owner)), feed_(std::make_unique<SearchFeed>()) {
    // A search of file names alone opens no workbook, and the run leaves the indexes
    // unasked; their figures would then be the last run's.
    if (request.chkText || request.chkSheetname) {
        if (stores.local && stores.local->usable()) index_ = stores.local;
        team_ = stores.team;
    }
    progress_->setLabelText(progress_->Label1(), QString());
    progress_->setLabelText(progress_->lblDir(), QString());
    progress_->setLabelText(progress_->lblBook(), QString());
    progress_->setLabelText(progress_->lblSheet(), QString());
    progress_->setWindowTitle(caption);

    connect(feed_.get(), &SearchFeed::examiningShown, this, &SearchSession::showExamining);
    connect(feed_.get(), &SearchFeed::progressShown, this, [this](int percent) {
        if (progress_) progress_->UpdateProgress(percent);
    });
    connect(feed_.get(), &SearchFeed::begun, this, &SearchSession::begun);
    connect(feed_.get(), &SearchFeed::openErrorLine, this, &SearchSession::openErrorLine);
    connect(feed_.get(), &SearchFeed::resultFound, this, &SearchSession::resultFound);
    connect(feed_.get(), &SearchFeed::runFinished, this, [this](const veskaro::worker::RunSummary& summary) {
        told_ = true;
        seconds_ = static_cast<double>(clock_.elapsed()) / 1000.0;
        // The run told the index its end before it told the window.
        if (index_) fromIndex_ = index_->stats().fromIndex;
        if (team_) teamStats_ = team_->stats();
        emit finished(summary);
    });
    worker_ = std::make_unique<veskaro::worker::TWorkerThread>(true, std::move(request), *feed_, createApplication);
    if (team_) worker_->setStore(team_);
    else if (index_) worker_->setStore(index_);
}

SearchSession::~SearchSession() {
    // The run never waits for this thread, so it ends at its next step.
    worker_->Terminate();
    worker_->WaitFor();
    worker_.reset();
    feed_.reset();
    if (progress_) {
        progress_->Close();
        delete progress_.data();
    }
}

void SearchSession::start() {
    progress_->Show();
    clock_.start();
    worker_->Start();
}

void SearchSession::cancel() {
    cancelled_ = true;
    worker_->Terminate();
}

TProgressForm* SearchSession::progress() const { return progress_.data(); }

bool SearchSession::ended() const { return told_ && !worker_->IsRunning(); }

// The three labels are set from one value, so they always name one workbook.
void SearchSession::showExamining(const Examining& what) {
    if (!progress_) return;
    progress_->setLabelText(progress_->lblDir(), QString::fromStdString(what.folder));
    progress_->setLabelText(progress_->lblBook(), QString::fromStdString(what.book));
    progress_->setLabelText(progress_->lblSheet(), QString::fromStdString(what.sheet));
}
