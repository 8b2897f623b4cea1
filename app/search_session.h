#pragma once
// One search from the window: the worker thread, the feed that carries its news to
// the window's thread, and the progress window that goes with it. The window makes
// a session for every accepted search and frees it once the run has ended and told
// all it had; freeing it earlier stops the run and waits for it. The indexes
// handed in are asked first by the run, and must outlive the session.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "team/team_index.h"
#include "worker/search_request.h"
#include "worker/search_run.h"
#include "worker/search_sink.h"

class QWidget;
class SearchFeed;
class TProgressForm;
namespace veskaro::index {
class LocalIndex;
}
namespace veskaro::worker {
class TWorkerThread;
}

// What a run may ask before it reads a workbook. `local` may be null, or one that
// cannot be used: the run then reads every file. `team`, when there is one, holds
// the usable local index behind it and is asked in its place.
struct SearchStores {
    veskaro::index::LocalIndex* local = nullptr;
    veskaro::team::TeamIndex* team = nullptr;
};

class SearchSession : public QObject {
    Q_OBJECT
public:
    // The progress window is made now, hidden, its labels empty, captioned `caption`
    // and kept above `owner`; the run waits for start().
    SearchSession(QWidget* owner, const QString& caption, veskaro::worker::SearchRequest request,
                  const veskaro::worker::ApplicationFactory& createApplication, SearchStores stores = {});
    // Stops a run still going and waits for its thread; closes the progress window.
    ~SearchSession() override;
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    // Shows the progress window and starts the run.
    void start();
    // Asks the run to stop at its next step; it then ends like a completed one.
    void cancel();
    // The run's thread is done and the window has been told everything, its end
    // included: the session may be freed.
    bool ended() const;
    // Whether the user stopped it, and how long it took until it told its end.
    bool cancelled() const { return cancelled_; }
    double seconds() const { return seconds_; }
    // How many workbooks the index answered, known once the run has told its end.
    int fromIndex() const { return fromIndex_; }
    // What the team index told of this run once it has told its end; none when the
    // run did not ask it.
    const std::optional<veskaro::team::TeamStats>& teamStats() const { return teamStats_; }

    veskaro::worker::TWorkerThread* worker() const { return worker_.get(); }
    TProgressForm* progress() const;

signals:
    // On the window's thread, in the order the run told them.
    void begun();
    void openErrorLine(const QString& line);
    void resultFound(const veskaro::worker::TsearchResult& result);
    void finished(const veskaro::worker::RunSummary& summary);

private:
    void showExamining(const veskaro::worker::Examining& what);

    QPointer<TProgressForm> progress_;
    // Declared before the worker, which writes to it: it goes after the thread.
    std::unique_ptr<SearchFeed> feed_;
    std::unique_ptr<veskaro::worker::TWorkerThread> worker_;
    veskaro::index::LocalIndex* index_ = nullptr;  // null unless the run asks it
    veskaro::team::TeamIndex* team_ = nullptr;     // likewise
    int fromIndex_ = 0;
    std::optional<veskaro::team::TeamStats> teamStats_;
    bool told_ = false;  // the run's end has reached the window
    bool cancelled_ = false;
    QElapsedTimer clock_;
    double seconds_ = 0;
};
