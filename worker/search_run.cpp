#include "worker/search_run.h"

#include <algorithm>

#include "automation/stored/book_recording.h"
#include "rules/paths.h"
#include "rules/result_text.h"
#include "worker/file_system.h"
#include "worker/thread_id.h"

namespace veskaro::worker {

using automation::EOleSysError;

namespace {

// Outcomes waiting for an earlier workbook, per examining thread: enough to keep
// every thread busy behind one slow workbook, few enough to hold little memory.
constexpr std::size_t kOutstandingPerExaminer = 8;

}  // namespace

int ProgressPercent(std::int32_t done, std::int32_t total) {
    if (total <= 0) return done > 0 ? 100 : 0;
    const std::int64_t percent = static_cast<std::int64_t>(done) * 100 / total;
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

SearchRun::SearchRun(const SearchRequest& request, SearchSink& sink, ApplicationFactory createApplication,
                     StopTest terminated, std::uint64_t threadId)
    : request_(request),
      sink_(sink),
      createApplication_(std::move(createApplication)),
      terminated_(std::move(terminated)),
      tracePrefix_("[ThreadID:" + std::to_string(threadId)),
      tracing_(sink.tracing()) {
    if (!createApplication_) createApplication_ = [] { return automation::Application::Create(); };
    if (!terminated_) terminated_ = [] { return false; };
}

SearchRun::~SearchRun() {
    // An unexpected failure may leave examiners running: they stop at their next step.
    sinkSaidStop_ = true;
    pool_.reset();
}

void SearchRun::trace(const std::string& rest) {
    if (tracing_) sink_.trace(tracePrefix_ + rest);
}

bool SearchRun::stopped() const { return terminated_() || sinkSaidStop_.load(std::memory_order_relaxed); }

// --- The run ---------------------------------------------------------------

void SearchRun::RunSearch() {
    resultCount = doneCount = totalCount = 0;
    sink_.begin();
    // Only a search that opens workbooks has anything to ask a store: file names are
    // matched without opening anything.
    if (store_ && !(request_.chkText || request_.chkSheetname)) store_ = nullptr;
    if (store_) store_->begin(request_, tracing_);
    const std::vector<std::string>& targets = request_.memoList;
    trace("] form1.memoList.Count = " + std::to_string(targets.size()));
    sink_.examining({"EXCEL Book Searching .. ", "", ""});

    for (std::size_t i = 0; i < targets.size() && !stopped(); ++i) {
        const std::string& entry = targets[i];
        if (isExistingFolder(entry)) {
            trace("] " + entry + " is folder");
            totalCount += CountBooks(entry);
        } else {
            trace("] " + entry + " is file");
            totalCount += 1;
        }
    }

    if (StartExcel()) {
        for (std::size_t i = 0; i < targets.size() && !stopped(); ++i) {
            const std::string& entry = targets[i];
            if (isExistingFolder(entry)) {
                std::vector<std::string> books;
                SearchFolder(entry, store_ ? &books : nullptr);
                if (store_ && !stopped()) store_->walked(entry, std::move(books));
            } else {
                std::optional<std::string> line;
                if (tracing_)
                    line = tracePrefix_ + "] " + entry + " serching .. " + std::to_string(i) + "/" +
                           std::to_string(totalCount);
                SearchBook(entry, std::move(line));
            }
        }
        finishExamining();
        QuitExcel();
    }
    if (store_) store_->end(!stopped());
}

int SearchRun::CountBooks(const std::string& folder) {
    const std::string base = rules::WithTrailingSeparator(folder);
    trace("] " + base);
    int count = 0;
    try {
        for (const FolderEntry& e : listFolder(base)) {
            if (stopped()) break;
            if (e.enter) count += CountBooks(base + e.name);
            else if (rules::ExtensionHasXls(e.name)) ++count;
        }
    } catch (...) {
        count = 0;  // a failed walk counts nothing for this folder
    }
    trace("] Files Count = " + std::to_string(count));
    return count;
}

void SearchRun::SearchFolder(const std::string& folder, std::vector<std::string>* books) {
    const std::string base = rules::WithTrailingSeparator(folder);
    std::string problem;
    const std::vector<FolderEntry> entries = listFolder(base, &problem);
    if (!problem.empty()) reportWalkProblem(folder, problem);
    for (const FolderEntry& e : entries) {
        if (stopped()) break;
        if (e.enter) {
            SearchFolder(base + e.name, books);
        } else if (rules::ExtensionHasXls(e.name)) {
            if (books) books->push_back(base + e.name);
            SearchBook(base + e.name);
        }
    }
}

bool SearchRun::StartExcel() {
    trace("] > Excel Start");
    const std::size_t count = ExaminerCount(request_.jobs);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            auto app = createApplication_();
            if (!app) throw EOleSysError("no application object");
            app->setVisible(false);
            app->setDisplayAlerts(false);
            app->setFindHints(request_.searchWords);
            app->setOpenOptions(automation::OpenOptions{request_.legacyCodePage});
            examiners_.push_back(std::make_unique<Examiner>(std::move(app)));
        }
    } catch (const EOleSysError&) {
        trace("] > Excel Start Error");
        examiners_.clear();
        return false;
    }
    trace("] > Excel Start Complete");
    for (auto& e : examiners_) e->ExcelApp->setVisible(false);
    // One examiner works on the run's own thread: no hand-over at all.
    if (examiners_.size() > 1) {
        pool_ = std::make_unique<OrderedExaminers>(
            examiners_.size(), examiners_.size() * kOutstandingPerExaminer,
            [this](std::size_t thread, const BookJob& job) { return examineOn(thread, job); });
    }
    return true;
}

void SearchRun::QuitExcel() {
    trace("] > Excel Quit");
    pool_.reset();
    std::exception_ptr failure;
    for (auto& e : examiners_) {
        try {
            e->ExcelApp->Quit();
            e->ExcelApp->setVisible(true);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    examiners_.clear();
    if (failure) std::rethrow_exception(failure);
}

// --- Workbooks, in the order of the walk -----------------------------------

namespace {

// What the examination of a workbook the store shows to give nothing would give.
BookOutcome nothingFound(const std::string& path) {
    BookOutcome outcome;
    outcome.path = path;
    outcome.started = outcome.complete = true;
    return outcome;
}

}  // namespace

OrderedExaminers::Examined SearchRun::examineOn(std::size_t examiner, const BookJob& job) {
    if (job.recall.kind == Recall::Kind::NothingToFind && !stopped()) return {nothingFound(job.path), {}};
    ExamineOptions options;
    options.stopped = [this] { return stopped(); };
    options.labels = &sink_;
    options.tracing = tracing_;
    if (tracing_) options.tracePrefix = "[ThreadID:" + std::to_string(CurrentThreadId());
    if (job.recall.kind == Recall::Kind::Stored) options.source = job.recall.source.get();
    else if (store_ && job.identity && store_->remembers())
        return examineRemembering(*examiners_[examiner], job, options);
    return {ExamineBook(request_, job.path, *examiners_[examiner], options), {}};
}

OrderedExaminers::Examined SearchRun::examineRemembering(Examiner& examiner, const BookJob& job,
                                                         ExamineOptions& options) {
    auto recorder = std::make_shared<automation::stored::RecordingSource>();
    options.source = recorder.get();
    BookOutcome outcome = ExamineBook(request_, job.path, examiner, options);
    // A workbook cut short by a stop, or ended by a failure the engine did not
    // expect, is not what its file holds: only whole examinations are kept.
    if (!outcome.complete || stopped()) return {std::move(outcome), {}};
    // A workbook that never opened has no record; one that opened and still ended
    // as an open error met a failure its record does not hold.
    const bool unexpected = outcome.openError;
    // The record is finished and handed over once the rows are on their way: keeping
    // a workbook must not hold back its rows.
    auto keep = [this, recorder, path = job.path, identity = *job.identity, unexpected] {
        const automation::ShapeBudget budget;
        auto record = recorder->finish({budget.maxShapes, budget.maxBytes});
        // A file changed while it was read is kept under neither identity.
        if (IdentityOf(path) != identity) return;
        if (!record || (unexpected && record->outline.opens())) {
            store_->unkept(path, identity);
            return;
        }
        store_->remember(path, identity, std::move(*record));
    };
    return {std::move(outcome), std::move(keep)};
}

BookJob SearchRun::jobFor(const std::string& path) {
    BookJob job;
    job.path = path;
    if (!store_ || path.empty()) return job;
    job.identity = IdentityOf(path);
    if (!job.identity) {
        store_->gone(path);
        return job;
    }
    job.recall = store_->recall(path, *job.identity);
    return job;
}

void SearchRun::SearchBook(const std::string& path, std::optional<std::string> traceFirst) {
    BookJob job = jobFor(path);
    if (!pool_) {
        if (traceFirst) sink_.trace(*traceFirst);
        OrderedExaminers::Examined examined = examineOn(0, job);
        record(std::move(examined.outcome));
        if (examined.after) examined.after();
        return;
    }
    firstLines_.push_back(std::move(traceFirst));
    while (!pool_->hasRoom()) record(*pool_->next(true));
    if (job.recall.kind == Recall::Kind::NothingToFind && !stopped()) pool_->submitReady(nothingFound(job.path));
    else pool_->submit(std::move(job));
    while (auto outcome = pool_->next(false)) record(std::move(*outcome));
}

void SearchRun::reportWalkProblem(const std::string& folder, const std::string& problem) {
    // Said where the walk met it: after every workbook before it.
    finishExamining();
    if (dropping_) return;
    sink_.openError({folder, problem, Unsearched::Kind::Target});
}

void SearchRun::finishExamining() {
    if (!pool_) return;
    while (auto outcome = pool_->next(true)) record(std::move(*outcome));
}

void SearchRun::record(BookOutcome outcome) {
    if (pool_ && !firstLines_.empty()) {
        std::optional<std::string> first = std::move(firstLines_.front());
        firstLines_.pop_front();
        if (first && !dropping_) sink_.trace(*first);
    }
    if (dropping_) return;
    if (!outcome.started) {
        dropping_ = true;
        return;
    }
    ++doneCount;
    for (const std::string& line : outcome.trace) sink_.trace(line);
    reportUnsearched(outcome);
    for (BookHit& hit : outcome.hits) {
        if (sinkSaidStop_) break;
        AddResult(outcome.path, std::move(hit));
    }
    reportProgress();
    // The workbook that was being examined when the stop came keeps what it found;
    // those examined ahead of the walk are not recorded, as a single examiner would
    // not have reached them.
    if (!outcome.complete || stopped()) dropping_ = true;
}

void SearchRun::reportUnsearched(const BookOutcome& outcome) {
    using Kind = Unsearched::Kind;
    if (outcome.openError) {
        const std::string why = outcome.problems.empty() ? "the workbook cannot be opened" : outcome.problems.front();
        sink_.openError({outcome.path, why, outcome.noFile ? Kind::Target : Kind::Book});
    } else if (!outcome.unreadable.empty()) {
        std::string why = "searched in part: " + outcome.unreadable.front();
        if (outcome.unreadable.size() > 1)
            why += " (and " + std::to_string(outcome.unreadable.size() - 1) + " more parts)";
        sink_.openError({outcome.path, why, Kind::Partly});
    }
}

void SearchRun::reportProgress() {
    const int percent = ProgressPercent(doneCount, totalCount);
    trace("] > Progress : " + std::to_string(percent) + "% (" + std::to_string(doneCount) + "/" +
          std::to_string(totalCount) + ")");
    sink_.progress(percent);
}

// --- Recording -------------------------------------------------------------

void SearchRun::AddResult(const std::string& path, BookHit hit) {
    ++resultCount;
    const std::optional<FileFacts> facts = fileFacts(path);
    TsearchResult result;
    result.book = rules::FileNamePart(path);
    result.sheet = std::move(hit.sheet);
    result.sheetHidden = hit.sheetHidden;
    result.hitwords = std::move(hit.hitwords);
    // A file-name hit for a named file that does not exist has no size or time.
    result.size = facts ? rules::LowSize32(facts->size) : 0;
    result.update = facts && facts->created ? rules::TimeText(*facts->created) : std::string{};
    result.path = rules::FolderPart(path);
    result.fullPath = path;
    result.fileSize = facts ? facts->size : 0;
    if (facts) result.created = facts->created;
    result.where = std::move(hit.where);
    if (!sink_.result(result)) sinkSaidStop_ = true;
}

}  // namespace veskaro::worker
