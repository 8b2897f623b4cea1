// The main window's life: creation, languages, settings, the timer that reaps a
// finished search, closing.
#include "app/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMenuBar>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTimer>

#include "app/accessible_names.h"
#include "app/program.h"
#include "app/qt_translations.h"
#include "app/results_list.h"
#include "app/uninstall_advice.h"
#include "app/settings_store.h"
#include "automation/excel/application.h"
#include "index/local_index.h"
#include "intake/language_table.h"
#include "team/team_index.h"
#include "rules/paths.h"
#include "text/text_units.h"
#include "ui_Unit1.h"
#include "windows/About.h"
#include "windows/ProgressUnit.h"
#include "worker/file_system.h"

TSettings settings;
bool uninstalled = false;

namespace {

bool isDrag(const QEvent* event) {
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
}

}  // namespace

TForm1::TForm1(const QStringList& arguments, Prompts* prompts, veskaro::worker::ApplicationFactory createApplication)
    : ui(std::make_unique<Ui::TForm1>()),
      prompts_(prompts),
      createApplication_(std::move(createApplication)) {
    if (!prompts_) {
        ownPrompts_ = std::make_unique<DialogPrompts>();
        prompts_ = ownPrompts_.get();
    }
    if (!createApplication_) createApplication_ = [] { return veskaro::automation::Application::Create(); };
    ui->setupUi(this);
    n4_ = ui->mbFile->insertSeparator(ui->smQuit);
    n4_->setObjectName(QStringLiteral("N4"));
    n5_ = ui->mbOption->insertSeparator(ui->chkAlwaystop);
    n5_->setObjectName(QStringLiteral("N5"));
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->addAction(ui->popMnu1_toclipbrd);
    popupMenu1_->addAction(ui->popMnu1_toExcel);
    ui->ListView1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    ui->ListView1->header()->setStretchLastSection(false);
    // Header clicks sort the list; columns keep their places.
    ui->ListView1->header()->setSectionsClickable(true);
    ui->ListView1->header()->setSectionsMovable(false);
    connect(ui->ListView1->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView1ColumnClick);
    // A double-click on the empty area below the rows reaches no row and does nothing.
    connect(ui->ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    ui->ListView1->setColumnWidth(5, 50);
    ui->ListView1->installEventFilter(this);
    list_ = new ResultsList(*ui->ListView1, results_);
    setUpStatus();
    ui->btnFileselect->setIcon(QIcon(QStringLiteral(":/icons/file.png")));
    ui->btnFolderselect->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    // The client area is 560 x 439 below the menu bar.
    resize(560, 439 + menuBar()->sizeHint().height());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    ui->Splitter1->setSizes({300, 42});
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);

    connect(ui->btnFileselect, &QPushButton::clicked, this, &TForm1::btnFileselectClick);
    connect(ui->smFileselect, &QAction::triggered, this, &TForm1::btnFileselectClick);
    connect(ui->btnFolderselect, &QPushButton::clicked, this, &TForm1::btnFolderselectClick);
    connect(ui->smFolderselect, &QAction::triggered, this, &TForm1::btnFolderselectClick);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TForm1::btnSearchClick);
    connect(ui->smQuit, &QAction::triggered, this, &TForm1::smQuitClick);
    connect(ui->chkAlwaystop, &QAction::triggered, this, &TForm1::chkAlwaystopClick);
    connect(ui->chkJapanese, &QAction::triggered, this, &TForm1::chkJapaneseClick);
    connect(ui->chkEnglish, &QAction::triggered, this, &TForm1::chkEnglishClick);
    connect(ui->smUninstall, &QAction::triggered, this, &TForm1::smUninstallClick);
    connect(ui->smVerioninformation, &QAction::triggered, this, &TForm1::smVerioninformationClick);
    connect(ui->popMnu1_toclipbrd, &QAction::triggered, this, &TForm1::popMnu1_toclipbrdClick);
    connect(ui->popMnu1_toExcel, &QAction::triggered, this, &TForm1::popMnu1_toExcelClick);
    connect(ui->ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu1_->popup(ui->ListView1->viewport()->mapToGlobal(at)); });

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    timer1_->start();
    // Every key press passes the window first, whichever control has the focus.
    qApp->installEventFilter(this);

    FormCreate(arguments);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    // A search still going is stopped and waited for.
    session_.reset();
    // The team index asks the local one behind it: it goes first.
    team_.reset();
    // The index may still be writing what the last search read: that is kept for
    // the next start rather than lost. The wait is for what is queued, no more.
    if (index_) index_->flush();
    index_.reset();
}

void TForm1::FormCreate(const QStringList& arguments) {
    LoadSettings(settings);
    initLang();
    uninstalled = false;
    n5_->setVisible(false);
    ui->chkAlwaystop->setVisible(false);
    appFilename = QCoreApplication::applicationFilePath();
    packageFileList = PackageFileList();
    const std::string ext(veskaro::rules::ExtractFileExt(appFilename.toStdString()));
    // A program file without an extension (the rule on Linux) gets ".log" added, so
    // the trace file's name can never be the program's own.
    logFilename = ext.empty() ? appFilename + QStringLiteral(".log")
                              : QString::fromStdString(veskaro::text::Replace(appFilename.toStdString(), ext, ".log"));
    setAcceptDrops(true);
    searchWords.clear();
    memoList.clear();
    excelVersion = GetExcelVersion();
    if (!(excelVersion > 0)) prompts_->warning(this, lang.value(2));
    results_.resetSort();
    takeCommandLineTargets(arguments);
}

double TForm1::GetExcelVersion() {
    std::unique_ptr<veskaro::automation::Application> app;
    try {
        app = createApplication_();
        if (!app) throw veskaro::automation::EOleSysError("no application object");
    } catch (const veskaro::automation::EOleSysError&) {
        prompts_->plain(this, lang.value(7));
        return 0;
    }
    // A version that cannot be read counts as no version.
    try {
        const double version = app->Version();
        app->Quit();
        return version;
    } catch (...) {
        return 0;
    }
}

bool TForm1::passesTargetRule(const QString& path) const {
    const std::string p = path.toStdString();
    return veskaro::rules::PassesTargetRule(p, veskaro::worker::isExistingFolder(p));
}

void TForm1::takeCommandLineTargets(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        LogWrite(QStringLiteral("Parameter(%1)[%2] ").arg(i + 1).arg(arg));
        if (veskaro::worker::isExistingFolder(arg.toStdString())) {
            LogWrite(QStringLiteral(" --> Dir"));
            ui->memoFile->appendPlainText(arg);
        } else if (passesTargetRule(arg)) {
            LogWrite(QStringLiteral(" --> File"));
            ui->memoFile->appendPlainText(arg);
        }
    }
}

// --- Languages ---------------------------------------------------------------

void TForm1::initLang() {
    lang.clear();
    for (const std::string& row : veskaro::intake::LanguageTable(settings.lang)) lang << QString::fromStdString(row);
    const bool english = settings.lang == veskaro::intake::kLangEnglish;
    ui->chkJapanese->setChecked(!english);
    ui->chkEnglish->setChecked(english);
    setWindowTitle(ProgramTitle());
    ui->mbFile->setTitle(lang.value(9));
    ui->smFileselect->setText(lang.value(10));
    ui->smFolderselect->setText(lang.value(11));
    ui->smQuit->setText(lang.value(12));
    ui->mbOption->setTitle(lang.value(13));
    ui->smSearchobject->setTitle(lang.value(14));
    ui->chkText->setText(lang.value(15));
    ui->chkSheetname->setText(lang.value(16));
    ui->chkFilename->setText(lang.value(17));
    ui->smLanguage->setTitle(lang.value(18));
    ui->chkJapanese->setText(lang.value(19));
    ui->chkEnglish->setText(lang.value(20));
    ui->chkAlwaystop->setText(lang.value(21));
    ui->mbHelp->setTitle(lang.value(22));
    ui->smUninstall->setText(lang.value(23));
    ui->smVerioninformation->setText(lang.value(24));
    ui->lblFileOrFolder->setText(lang.value(25));
    ui->btnFileselect->setText(lang.value(26));
    ui->btnFolderselect->setText(lang.value(27));
    ui->lblSearchKeyword->setText(lang.value(28));
    ui->btnSearch->setText(lang.value(29));
    for (int column = 0; column < 6; ++column) ui->ListView1->headerItem()->setText(column, lang.value(30 + column));
    ui->popMnu1_toclipbrd->setText(lang.value(36));
    ui->popMnu1_toExcel->setText(lang.value(37));
    progressCaption = lang.value(38);
    NameControlsForScreenReaders(*ui, lang, english);
    if (const QString missing = UseQtTranslation(english); !missing.isEmpty())
        qWarning("%s", qPrintable(missing));
    showStatusLanguage();
}

void TForm1::chkJapaneseClick() {
    ui->chkJapanese->setChecked(true);
    ui->chkEnglish->setChecked(false);
    settings.lang = veskaro::intake::kLangJapanese;
    initLang();
}

void TForm1::chkEnglishClick() {
    ui->chkEnglish->setChecked(true);
    ui->chkJapanese->setChecked(false);
    settings.lang = veskaro::intake::kLangEnglish;
    initLang();
}

// --- Help menu -----------------------------------------------------------------

void TForm1::smUninstallClick() {
    const bool packaged = PackageInstalled(appFilename, packageFileList);
    const QString text = UninstallAdvice(appFilename, settings.lang == veskaro::intake::kLangEnglish, packaged);
    if (!prompts_->confirm(this, text)) return;
    DeleteSettings();
    uninstalled = true;
}

void TForm1::smVerioninformationClick() {
    if (aboutBox_) aboutBox_->exec();
}

void TForm1::chkAlwaystopClick() {
    // The click has already flipped the mark: it now says what the window must be.
    const bool onTop = ui->chkAlwaystop->isChecked();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    show();
}

// --- Reaping and closing -------------------------------------------------------

void TForm1::Timer1Timer() {
    if (!session_ || !session_->ended()) return;
    reapSession();
}

// Frees the session: the thread is waited for, the progress window closed (its
// close handler runs) and freed.
void TForm1::reapSession() { session_.reset(); }

void TForm1::ProgressClosed() { setEnabled(true); }

void TForm1::smQuitClick() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
    // A search still going is stopped and waited for; what it had still to tell
    // the window is dropped.
    if (session_) {
        closing_ = true;
        reapSession();
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    if (!uninstalled) SaveSettings(settings);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    auto* widget = (key || isDrag(event)) ? qobject_cast<QWidget*>(watched) : nullptr;
    const bool mine = widget && widget->window() == this;
    if (mine && widget != this && isDrag(event) && static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
        // Files dropped anywhere in the window replace the targets, as on the window
        // itself; the boxes would otherwise paste their addresses as text.
        if (event->type() == QEvent::DragEnter) dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        else if (event->type() == QEvent::DragMove) static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        else dropEvent(static_cast<QDropEvent*>(event));
        return true;
    }
    if (mine && event->type() == QEvent::KeyRelease) {
        ++keyReleases_;
    } else if (mine && event->type() == QEvent::KeyPress) {
        // Seen at the first control it reaches, before that control handles it. A key
        // a control leaves alone travels on (to its parents, or through a scroll
        // area's parts) as the same event object, and is not taken again; the next
        // press comes after a release.
        const std::pair<const QEvent*, unsigned> press{event, keyReleases_};
        if (press != lastKeyPress_) {
            lastKeyPress_ = press;
            const int pressed = static_cast<QKeyEvent*>(event)->key();
            // Renaming a book in the list: Enter ends the renaming, it starts no search.
            if (ui->ListView1->viewport()->isAncestorOf(widget)) return QMainWindow::eventFilter(watched, event);
            if (pressed == Qt::Key_F2 && watched == ui->ListView1 && list_->renameCurrent()) return true;
            FormKeyDown(pressed);
        }
    } else if (watched == ui->ListView1 && event->type() == QEvent::Resize) {
        // Only a change of the list's width shares the columns out again; a scroll
        // bar coming or going must not undo the fit to contents.
        const int width = static_cast<QResizeEvent*>(event)->size().width();
        if (width != sharedWidth_) {
            sharedWidth_ = width;
            list_->shareWidths();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
