#include "app/search_feed.h"

#include <QMetaObject>
#include <QTimer>

#include "rules/escaped_text.h"

using veskaro::worker::Examining;
using veskaro::worker::RunSummary;
using veskaro::worker::TsearchResult;
using veskaro::worker::Unsearched;

namespace {

constexpr auto kShowEvery = std::chrono::milliseconds(40);

}  // namespace

SearchFeed::SearchFeed(QObject* parent) : QObject(parent) {}

void SearchFeed::push(News news) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        if (news) news_.push_back(std::move(news));
        post = !handOverPosted_;
        handOverPosted_ = true;
    }
    // Posted to this object: freeing the feed drops a hand-over still on its way.
    if (post) QMetaObject::invokeMethod(this, [this] { handOver(); }, Qt::QueuedConnection);
}

void SearchFeed::handOver() {
    const auto since = std::chrono::steady_clock::now() - lastShown_;
    if (since >= kShowEvery) {
        show();
        return;
    }
    // Too soon after the last showing: the hand-over stays posted, so the run sends
    // no more, and what comes meanwhile is shown together.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kShowEvery - since);
    QTimer::singleShot(wait, this, [this] { show(); });
}

void SearchFeed::show() {
    lastShown_ = std::chrono::steady_clock::now();
    std::vector<News> news;
    std::optional<Examining> examining;
    {
        std::lock_guard lock(mutex_);
        news.swap(news_);
        examining.swap(examining_);
        handOverPosted_ = false;
    }
    if (examining) emit examiningShown(*examining);
    for (auto& told : news) told(*this);
}

void SearchFeed::begin() {
    push([](SearchFeed& feed) { emit feed.begun(); });
}

void SearchFeed::examining(const Examining& what) {
    {
        std::lock_guard lock(mutex_);
        examining_ = what;
    }
    push({});
}

void SearchFeed::progress(int percent) {
    push([percent](SearchFeed& feed) { emit feed.progressShown(percent); });
}

void SearchFeed::openError(const Unsearched& what) {
    // A name with a line break would make up a second memo line.
    const QString line = QString::fromStdString(veskaro::rules::EscapedForTerminal(what.memoLine()));
    push([line](SearchFeed& feed) { emit feed.openErrorLine(line); });
}

bool SearchFeed::result(const TsearchResult& result) {
    push([result](SearchFeed& feed) { emit feed.resultFound(result); });
    return true;
}

void SearchFeed::finished(const RunSummary& summary) {
    push([summary](SearchFeed& feed) { emit feed.runFinished(summary); });
}
