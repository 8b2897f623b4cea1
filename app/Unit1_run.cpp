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
#include "team/team_index.h"
#include "ui_Unit1.h"

namespace {

std::string asFolder(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The server's folders that hold a target of the run or lie in one: a server that
// indexes many shares is worth a word on those searched, not on all of them.
std::vector<veskaro::app::TeamRootWalk> searchedRoots(const veskaro::team::TeamStats& stats,
                                                      const veskaro::team::RootMap& roots,
                                                      const std::vector<std::string>& targets) {
    std::vector<veskaro::app::TeamRootWalk> out;
    for (const veskaro::team::RootFreshness& root : stats.roots) {
        const std::string here = asFolder(roots.toClient(asFolder(root.root)));
        for (const std::string& target : targets) {
            const std::string t = asFolder(target);
            if (t.starts_with(here) || here.starts_with(t)) {
                out.push_back({root.root, root.walkCompleted});
                break;
            }
        }
    }
    return out;
}

}  // namespace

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

veskaro::team::TeamIndex* TForm1::searchTeamIndex() {
    if (std::exchange(teamLookedAt_, true)) return team_.get();
    if (settings.server.isEmpty()) return nullptr;
    if (settings.serverPasswordRefused) {
        logNotice(veskaro::app::TeamPasswordRefusedText(settings.lang));
        return nullptr;
    }
    if (!settings.serverRootsRefused.isEmpty()) {
        logNotice(veskaro::app::TeamRootsRefusedText(settings.lang, settings.serverRootsRefused));
        return nullptr;
    }
    veskaro::team::TeamSettings options;
    options.server = settings.server.toStdString();
    options.roots = veskaro::team::RootMap::Parse(settings.serverRoots.toStdString());
    veskaro::index::LocalIndex* const local = searchIndex();
    // Like the local index's, its notices come from the run's thread.
    team_ = std::make_unique<veskaro::team::TeamIndex>(
        options, local && local->usable() ? local : nullptr, [this](const std::string& notice) {
            QMetaObject::invokeMethod(this, [this, notice] { teamNotice(notice); }, Qt::QueuedConnection);
        });
    return team_.get();
}

SearchStores TForm1::searchStores() {
    SearchStores stores;
    stores.local = searchIndex();
    stores.team = searchTeamIndex();
    return stores;
}

void TForm1::indexNotice(const std::string& notice) { logNotice(veskaro::app::IndexNoticeText(settings.lang, notice)); }

void TForm1::teamNotice(const std::string& notice) { logNotice(veskaro::app::TeamNoticeText(settings.lang, notice)); }

void TForm1::logNotice(const QString& line) {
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
        if (const auto& team = session_->teamStats(); team && team->asked) {
            end.teamRoots =
                searchedRoots(*team, veskaro::team::RootMap::Parse(settings.serverRoots.toStdString()), memoList);
            // A server with folders, none of them searched, had nothing to say.
            end.teamAsked = team->roots.empty() || !end.teamRoots.empty();
        }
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
