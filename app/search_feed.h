#pragma once
// What a search run tells the main window, carried to the window's thread without
// making the run wait: results and lines are queued in order and handed over in
// batches, what is examined only as the latest value. A feed belongs to one run;
// what arrives after the window has moved on to another run is ignored. The window
// shows what came at most some twenty-five times a second: a person cannot read
// faster, and repainting for every workbook of a large folder would cost the search
// a good part of a core.
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "worker/search_sink.h"

class TForm1;

class SearchFeed : public veskaro::worker::SearchSink {
public:
    SearchFeed(TForm1& form, unsigned run);

    void begin() override;
    void examining(const veskaro::worker::Examining& what) override;
    void progress(int percent) override;
    void openError(const veskaro::worker::Unsearched& what) override;
    bool result(const veskaro::worker::TsearchResult& result) override;
    void finished(const veskaro::worker::RunSummary& summary) override;

private:
    struct Channel {
        QPointer<TForm1> form;
        unsigned run = 0;
        std::mutex mutex;
        std::vector<std::function<void(TForm1&)>> ops;
        std::optional<veskaro::worker::Examining> examining;  // the latest, not yet shown
        bool handOverPosted = false;
        // Window's thread only: when it last showed what had come.
        std::chrono::steady_clock::time_point lastShown;
    };
    // Queues `op` (none: only labels changed) and posts one hand-over unless one
    // is already on its way.
    void push(std::function<void(TForm1&)> op);
    static void handOver(const std::shared_ptr<Channel>& channel);
    static void show(const std::shared_ptr<Channel>& channel);

    std::shared_ptr<Channel> channel_;
};
