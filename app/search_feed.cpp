#include "app/search_feed.h"

#include <QMetaObject>
#include <QTimer>

#include "app/Unit1.h"

using veskaro::worker::Examining;
using veskaro::worker::RunSummary;
using veskaro::worker::TsearchResult;
using veskaro::worker::Unsearched;

SearchFeed::SearchFeed(TForm1& form, unsigned run) : channel_(std::make_shared<Channel>()) {
    channel_->form = &form;
    channel_->run = run;
}

void SearchFeed::push(std::function<void(TForm1&)> op) {
    bool post = false;
    {
        std::lock_guard lock(channel_->mutex);
        if (op) channel_->ops.push_back(std::move(op));
        post = !channel_->handOverPosted;
        channel_->handOverPosted = true;
    }
    if (!post) return;
    // The channel, not the feed, travels with the event: the feed may be gone when
    // it is served. With the window gone, Qt drops the event.
    TForm1* form = channel_->form.data();
    if (!form) return;
    QMetaObject::invokeMethod(form, [channel = channel_] { handOver(channel); }, Qt::QueuedConnection);
}

namespace {

constexpr auto kShowEvery = std::chrono::milliseconds(40);

}  // namespace

void SearchFeed::handOver(const std::shared_ptr<Channel>& channel) {
    TForm1* form = channel->form.data();
    if (!form) return;
    const auto since = std::chrono::steady_clock::now() - channel->lastShown;
    if (since >= kShowEvery) {
        show(channel);
        return;
    }
    // Too soon after the last showing: the hand-over stays posted, so the run sends
    // no more, and what comes meanwhile is shown together.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kShowEvery - since);
    QTimer::singleShot(wait, form, [channel] { show(channel); });
}

void SearchFeed::show(const std::shared_ptr<Channel>& channel) {
    channel->lastShown = std::chrono::steady_clock::now();
    std::vector<std::function<void(TForm1&)>> ops;
    std::optional<Examining> examining;
    {
        std::lock_guard lock(channel->mutex);
        ops.swap(channel->ops);
        examining.swap(channel->examining);
        channel->handOverPosted = false;
    }
    TForm1* form = channel->form.data();
    if (!form || form->currentRun() != channel->run) return;
    if (examining) form->showExamining(*examining);
    for (auto& op : ops) op(*form);
}

void SearchFeed::begin() {
    push([](TForm1& form) { form.clearLog(); });
}

void SearchFeed::examining(const Examining& what) {
    {
        std::lock_guard lock(channel_->mutex);
        channel_->examining = what;
    }
    push({});
}

void SearchFeed::progress(int percent) {
    push([percent](TForm1& form) { form.showProgress(percent); });
}

void SearchFeed::openError(const Unsearched& what) {
    push([line = what.memoLine()](TForm1& form) { form.appendLog(line); });
}

bool SearchFeed::result(const TsearchResult& result) {
    push([result](TForm1& form) { form.AddResultRow(result); });
    return true;
}

void SearchFeed::finished(const RunSummary& summary) {
    push([summary](TForm1& form) { form.runFinished(summary); });
}
