#pragma once
// The main window: the search request, the result list and the error list, the
// menus, and the host of the search worker.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/prompts.h"
#include "app/results_model.h"
#include "app/search_session.h"
#include "app/settings_store.h"
#include "worker/search_request.h"
#include "worker/search_run.h"
#include "worker/worker_thread.h"

namespace Ui {
class TForm1;
}
class QAction;
class QLabel;
class QMenu;
class QTimer;
class ResultsList;
class StatusLine;
class TAboutBox;
class TProgressForm;
namespace veskaro::index {
class LocalIndex;
}
namespace veskaro::team {
class TeamIndex;
}

// State of the program that outlives any one search.
extern TSettings settings;
extern bool uninstalled;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` are the command-line arguments after the program name. Tests hand
    // in their own prompts and engine factory.
    explicit TForm1(const QStringList& arguments, Prompts* prompts = nullptr,
                    veskaro::worker::ApplicationFactory createApplication = {});
    ~TForm1() override;

    // The search that runs or has ended and is not yet freed, with its worker and
    // progress window; none while idle.
    SearchSession* session() const { return session_.get(); }
    veskaro::worker::TWorkerThread* worker() const { return session_ ? session_->worker() : nullptr; }
    TProgressForm* progress() const { return session_ ? session_->progress() : nullptr; }
    // The rows of the last search, with the list's sort state.
    const ResultsModel& results() const { return results_; }
    // The status bar's line: the run's end, the selected row's places.
    const StatusLine& statusLine() const { return *status_; }
    // The local index every search of this window asks: made at the first search
    // unless the setting turns it off, and kept until the window goes.
    veskaro::index::LocalIndex* localIndex() const { return index_.get(); }
    // The team index the searches ask in front of the local one: made at the first
    // search when the settings name a server they do not refuse, and kept, with its
    // connection, until the window goes.
    veskaro::team::TeamIndex* teamIndex() const { return team_.get(); }

    // Fields of the window, read by the search and the About window.
    std::vector<std::string> searchWords;
    std::vector<std::string> memoList;
    QString logFilename;
    QString appFilename;
    // The package manager's list of the package's files: Help → Uninstall names the
    // removal command when it lists appFilename.
    QString packageFileList;
    double excelVersion = 0;
    QStringList lang;
    QString progressCaption;

    void setAboutBox(TAboutBox* about) { aboutBox_ = about; }
    void initLang();
    void LogWrite(const QString&) {}
    Ui::TForm1* form() const { return ui.get(); }
    QTimer* Timer1() const { return timer1_; }
    QMenu* PopupMenu1() const { return popupMenu1_; }
    bool popupAttached() const { return popupAttached_; }
    QAction* N4() const { return n4_; }
    QAction* N5() const { return n5_; }

    // --- What a run shows, on this window's thread (told by its session).
    void clearLog();
    void appendLog(const QString& line);
    // Records one result: a row of the model and of the list, at the end.
    void AddResultRow(const veskaro::worker::TsearchResult& result);
    void runFinished(const veskaro::worker::RunSummary& summary);

    // The first `Size` UTF-16 code units of `Str`, or all of it when shorter.
    QString LeftStr(const QString& Str, std::uint16_t Size) const;

public slots:
    void btnFileselectClick();
    void btnFolderselectClick();
    void btnSearchClick();
    void smQuitClick();
    void chkAlwaystopClick();
    void chkJapaneseClick();
    void chkEnglishClick();
    void smUninstallClick();
    void smVerioninformationClick();
    void popMnu1_toclipbrdClick();
    void popMnu1_toExcelClick();
    void ListView1ColumnClick(int column);
    void ListView1DblClick();
    void Timer1Timer();
    void CancelSearch(TProgressForm* sender);
    void ProgressClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void FormClose();
    double GetExcelVersion();
    void SelectFiles();
    void SelectFolder();
    bool ValidateRequest();
    void FormKeyDown(int key);
    void takeCommandLineTargets(const QStringList& arguments);
    bool passesTargetRule(const QString& path) const;
    void reapSession();
    // The window's indexes, made now when they are wanted and not there yet.
    SearchStores searchStores();
    veskaro::index::LocalIndex* searchIndex();
    veskaro::team::TeamIndex* searchTeamIndex();
    // On this window's thread, whichever thread of the index said it.
    void indexNotice(const std::string& notice);
    void teamNotice(const std::string& notice);
    void logNotice(const QString& line);
    void runBegun();
    void showPendingNotices();
    // The target box's text as typed: no-break spaces kept, line breaks as "\n".
    QString memoText() const;
    void restoreFocusAfterSearch();
    // The status bar and the list's tooltips: made once, then told the language.
    void setUpStatus();
    void showStatusLanguage();
    void showSelectedRow();

    veskaro::worker::SearchRequest buildRequest() const;

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<Prompts> ownPrompts_;
    Prompts* prompts_;
    veskaro::worker::ApplicationFactory createApplication_;
    ResultsModel results_;
    ResultsList* list_ = nullptr;  // owned by the list control
    StatusLine* status_ = nullptr;  // owned by the status bar
    // Declared before the session, whose run uses it: it goes after the run's thread.
    std::unique_ptr<veskaro::index::LocalIndex> index_;
    // Declared after the local index, which it asks: it goes first.
    std::unique_ptr<veskaro::team::TeamIndex> team_;
    // The team index's settings were looked at, and what refuses them said, once.
    bool teamLookedAt_ = false;
    std::unique_ptr<SearchSession> session_;
    // From the search command until its run has cleared the error list: what the
    // index says meanwhile waits, so the clearing does not take it away unread.
    bool logAwaitsRun_ = false;
    QStringList pendingNotices_;
    TAboutBox* aboutBox_ = nullptr;
    QTimer* timer1_ = nullptr;
    QMenu* popupMenu1_ = nullptr;
    QAction* n4_ = nullptr;
    QAction* n5_ = nullptr;
    bool popupAttached_ = false;
    int sharedWidth_ = -1;  // the list width the columns were last shared out for
    std::pair<const QEvent*, unsigned> lastKeyPress_{nullptr, 0};
    unsigned keyReleases_ = 0;
    bool closing_ = false;
    // The control that had the keyboard before the search panel was disabled.
    QPointer<QWidget> focusBeforeSearch_;
};
