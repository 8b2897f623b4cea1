#pragma once
// What a search run tells the window, carried to the window's thread without making
// the run wait: news is queued in order and handed over in batches, what is examined
// only as its latest value, and told there as signals. A feed belongs to one run;
// news still on its way when the feed is freed is dropped with it. The news is shown
// at most some twenty-five times a second: a person cannot read faster, and
// repainting for every workbook of a large folder would cost the search a good part
// of a core.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "worker/search_sink.h"

// Made and freed on the window's thread; the sink's calls come from the run's threads.
class SearchFeed : public QObject, public veskaro::worker::SearchSink {
    Q_OBJECT
public:
    explicit SearchFeed(QObject* parent = nullptr);

    void begin() override;
    void examining(const veskaro::worker::Examining& what) override;
    void progress(int percent) override;
    void openError(const veskaro::worker::Unsearched& what) override;
    bool result(const veskaro::worker::TsearchResult& result) override;
    void finished(const veskaro::worker::RunSummary& summary) override;

signals:
    // All emitted on the window's thread, in the order the run told them; what is
    // examined before the rest of its batch.
    void begun();
    void examiningShown(const veskaro::worker::Examining& what);
    void progressShown(int percent);
    void openErrorLine(const QString& line);
    void resultFound(const veskaro::worker::TsearchResult& result);
    void runFinished(const veskaro::worker::RunSummary& summary);

private:
    using News = std::function<void(SearchFeed&)>;
    // Queues `news` (none: only labels changed) and posts one hand-over unless one
    // is already on its way.
    void push(News news);
    void handOver();
    void show();

    std::mutex mutex_;
    std::vector<News> news_;
    std::optional<veskaro::worker::Examining> examining_;  // the latest, not yet shown
    bool handOverPosted_ = false;
    // Window's thread only: when it last showed what had come.
    std::chrono::steady_clock::time_point lastShown_;
};
