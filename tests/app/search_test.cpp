// A search from the window: the rows and the error list it leaves, cancelling it,
// the timer that frees a finished one, and closing the window while one runs.
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/qt_test_main.h"
#include "tests/support/hostile_books.h"
#include "tests/support/temp_dir.h"
#include "windows/ProgressUnit.h"

using namespace apptest;

namespace {

// Enough that a search of them lasts well beyond the window's first showing of a row.
constexpr int kManyBooks = 300;

QString sizeText(const QString& path) { return QStringLiteral("%1").arg(QFileInfo(path).size(), 12); }

// The time the list shows: when the file was made, or its last status change
// where the file system does not keep the former.
QString timeText(const QString& path) {
    const QFileInfo info(path);
    const QDateTime t = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    return t.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

int rows(const TForm1& form) { return ui(form).ListView1->topLevelItemCount(); }

// Calls `act` once, as the first result row is added, while the search still runs.
template <class F>
void onFirstRow(TForm1& form, F act) {
    auto fired = std::make_shared<bool>(false);
    QObject::connect(ui(form).ListView1->model(), &QAbstractItemModel::rowsInserted, &form, [fired, act] {
        if (*fired) return;
        *fired = true;
        act();
    });
}

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConfigHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;

    QString file(const QString& name) const { return root_ + QLatin1Char('/') + name; }

    // a.xlsx has the keyword in a cell, d/box.xlsx in a text box; c-none.xlsx has
    // it nowhere and b-broken.xlsx is no workbook at all.
    bool writeMixedFolder() const {
        QFile broken(file("b-broken.xlsx"));
        QFile notes(file("notes.txt"));
        return writeBook(file("a.xlsx"), "S", "Grand total") && writeBook(file("c-none.xlsx"), "S", "nothing to see") &&
               QDir().mkpath(file("d")) && writeTextBoxBook(file("d/box.xlsx"), "S", "total due") &&
               broken.open(QIODevice::WriteOnly) && broken.write("PK\x03\x04 cut short") > 0 &&
               notes.open(QIODevice::WriteOnly) && notes.write("total") > 0;
    }

private slots:
    void init() {
        home_ = std::make_unique<ConfigHome>();
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path() + QStringLiteral("/root");
        QVERIFY(QDir().mkpath(root_));
    }
    void cleanup() {
        dir_.reset();
        home_.reset();
    }

    void searchFillsTheListAndTheErrorList() {
        QVERIFY(writeMixedFolder());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();  // keep the progress window to look at
        search(form, root_, QStringLiteral("total"));
        QVERIFY(form.worker());
        QVERIFY(!ui(form).pnlSearchContainer->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);

        QTreeWidget* list = ui(form).ListView1;
        QCOMPARE(list->columnCount(), 6);
        QCOMPARE(rows(form), 2);
        QCOMPARE(rowTexts(form, 0), (QStringList{"a.xlsx", "S ", sizeText(file("a.xlsx")), timeText(file("a.xlsx")),
                                                 root_ + "/", "total "}));
        QCOMPARE(rowTexts(form, 1), (QStringList{"box.xlsx", "S ", sizeText(file("d/box.xlsx")),
                                                 timeText(file("d/box.xlsx")), root_ + "/d/", "[total] "}));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(list->topLevelItem(row)->text(2).size(), 12);
            QCOMPARE(list->topLevelItem(row)->textAlignment(2), int(Qt::AlignRight | Qt::AlignVCenter));
        }
        QCOMPARE(list->headerItem()->textAlignment(2), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(ui(form).memoLog->toPlainText(), "<Open Error> " + file("b-broken.xlsx"));
        QCOMPARE(int(form.results().size()), 2);

        QVERIFY(form.popupAttached());
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(ui(form).pnlSearchContainer->isEnabled());
        QVERIFY(form.progress());
        QCOMPARE(form.progress()->Label1()->text(), QStringLiteral("100％"));
        QCOMPARE(form.progress()->ProgressBar1()->value(), 100);
        QCOMPARE(form.progress()->windowTitle(), QStringLiteral("処理中"));
        QCOMPARE(prompts.calls, QStringList{});
    }

    // A blank line of the target box is passed over without a word; a typed path
    // that names nothing is still said.
    void blankTargetLinesAreNotErrors() {
        QVERIFY(writeBook(file("a.xlsx"), "S", "Grand total"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        const QString missing = file("missing.xlsx");
        search(form, "\n" + file("a.xlsx") + "\n\n" + missing, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(rows(form), 1);
        QCOMPARE(ui(form).memoLog->toPlainText(), "<Open Error> " + missing + " (No such file or directory)");
    }

    // A workbook named to look like two memo lines is named in one, escaped.
    void oddNameIsOneMemoLine() {
        const QString name = QStringLiteral("b.xlsx\n<Open Error> c\t.xlsx");
        QFile broken(file(name));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a workbook");
        broken.close();
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(ui(form).memoLog->toPlainText(), "<Open Error> " + root_ + "/b.xlsx\\n<Open Error> c\\t.xlsx");
    }

    // Every case a search cannot search in full is named once in the error memo, and
    // the ordinary workbook beside them is found.
    void hostileFolderNamesEachCaseOnceInTheErrorMemo() {
        veskaro::fixtures::TempDir dir;
        // Root walks into any folder: the locked one is only there for other users.
        veskaro::fixtures::HostileFolder folder(dir, "plainly here", ::geteuid() != 0);
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        const QString targets = QString::fromStdString(folder.root().string() + "\n" + folder.missingTarget().string());
        search(form, targets, QStringLiteral("plainly"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(rows(form), 1);
        QCOMPARE(rowTexts(form, 0).front(), QStringLiteral("ordinary.xlsx"));
        const QStringList memo = ui(form).memoLog->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(memo.size(), int(folder.reported().size()));
        for (const auto& path : folder.reported()) {
            const QString line = "<Open Error> " + QString::fromStdString(path.string());
            QCOMPARE(memo.filter(QRegularExpression("^" + QRegularExpression::escape(line) + "( \\(.*\\))?$")).size(), 1);
        }
        QCOMPARE(prompts.calls, QStringList{});
    }

    void popupCopiesTheRowsAsTabSeparatedLines() {
        QVERIFY(writeMixedFolder());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QApplication::clipboard()->clear();
        ui(form).popMnu1_toclipbrd->trigger();
        const QString expected = rowTexts(form, 0).join('\t') + "\r\n" + rowTexts(form, 1).join('\t') + "\r\n";
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QVERIFY(ui(form).popMnu1_toExcel->isEnabled());
    }

    // Renaming a row's book in place: Enter ends the renaming and starts no search,
    // only the book name can be renamed, and the copy takes the new name.
    void renamingABookInPlace() {
        QVERIFY(writeBook(file("a.xlsx"), "S", "total"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        search(form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        form.Timer1Timer();
        QVERIFY(!form.worker());
        form.activateWindow();
        QTreeWidget* list = ui(form).ListView1;
        QTreeWidgetItem* item = list->topLevelItem(0);
        QVERIFY(item);
        auto editor = [list]() -> QLineEdit* {
            for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) return e;
            return nullptr;
        };

        // F2 renames the book whichever column of the row was clicked.
        list->setFocus();
        list->setCurrentItem(item, 3);
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* name = editor();
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("a.xlsx"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("renamed.xlsx"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!form.worker());
        QVERIFY(!form.progress());
        QTRY_COMPARE(item->text(0), QStringLiteral("renamed.xlsx"));  // the editor hands it over queued
        QCOMPARE(rows(form), 1);
        QVERIFY(!editor());

        ui(form).popMnu1_toclipbrd->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("renamed.xlsx\tS \t")));

        for (int column = 1; column < 6; ++column) {
            list->editItem(item, column);
            QVERIFY2(!editor(), qPrintable(QString::number(column)));
        }
    }

    void searchWithoutHitsClearsTheListAndDetachesThePopup() {
        QVERIFY(writeMixedFolder());
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();  // the finished search stays held
        search(form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(rows(form), 2);
        QVERIFY(form.popupAttached());

        // The finished search is still held (the timer has not ticked): the new
        // command frees it first, and the new one has a session of its own.
        const QPointer<SearchSession> first = form.session();
        const QPointer<TProgressForm> firstProgress = form.progress();
        QVERIFY(first);
        search(form, root_, QStringLiteral("absent"));
        QVERIFY(first.isNull());
        QVERIFY(firstProgress.isNull());
        QVERIFY(form.worker());
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QCOMPARE(rows(form), 0);
        QVERIFY(!form.popupAttached());
        QCOMPARE(ui(form).ListView1->contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(ui(form).memoLog->toPlainText(), "<Open Error> " + file("b-broken.xlsx"));
    }

    void cancelKeepsTheRowsFoundSoFar() {
        QVERIFY(writeManyBooks(root_, kManyBooks, QStringLiteral("total")));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();
        QString captionAfterCancel;
        bool buttonEnabledAfterCancel = true;
        onFirstRow(form, [&] {
            form.progress()->CancelButton()->click();
            captionAfterCancel = form.progress()->windowTitle();
            buttonEnabledAfterCancel = form.progress()->CancelButton()->isEnabled();
        });
        search(form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);

        QCOMPARE(captionAfterCancel, QStringLiteral("キャンセル中..."));
        QVERIFY(!buttonEnabledAfterCancel);
        QVERIFY2(rows(form) >= 1 && rows(form) < kManyBooks, qPrintable(QString::number(rows(form))));
        QCOMPARE(rowTexts(form, 0).first(), QStringLiteral("book-000.xlsx"));
        QVERIFY(form.progress()->ProgressBar1()->value() < 100);
        QVERIFY(form.progress()->windowTitle() == QStringLiteral("キャンセル中..."));
        QVERIFY(!form.progress()->CancelButton()->isEnabled());
        QVERIFY(ui(form).pnlSearchContainer->isEnabled());
        QVERIFY(form.popupAttached());
    }

    void timerFreesAFinishedSearch() {
        QVERIFY(writeBook(file("a.xlsx"), "S", "total"));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        search(form, root_, QStringLiteral("total"));
        const QPointer<SearchSession> session = form.session();
        const QPointer<TProgressForm> progress = form.progress();
        QVERIFY(session);
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        QTRY_VERIFY_WITH_TIMEOUT(!form.session(), 1500);
        QVERIFY(session.isNull());
        QVERIFY(!form.worker() && !form.progress());
        QVERIFY(progress.isNull());
        QCOMPARE(rows(form), 1);
        qDebug("freed %lld ms after the search ended", sinceEnd.elapsed());
    }

    void timerTickLeavesARunningSearchAlone() {
        QVERIFY(writeManyBooks(root_, kManyBooks, QStringLiteral("total")));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.Timer1()->stop();
        search(form, root_, QStringLiteral("total"));
        QVERIFY(form.worker() && form.worker()->IsRunning());
        form.Timer1Timer();
        QVERIFY(form.worker());
        QVERIFY(form.progress());
        QTRY_VERIFY_WITH_TIMEOUT(idle(form), kSearchTimeoutMs);
        QVERIFY(form.worker() && form.progress());
        const QPointer<TProgressForm> progress = form.progress();
        form.Timer1Timer();
        QVERIFY(!form.worker());
        QVERIFY(!form.progress());
        QVERIFY(progress.isNull());
    }

    void closingDuringASearchCancelsWaitsThenCloses() {
        QVERIFY(writeManyBooks(root_, kManyBooks, QStringLiteral("total")));
        FakePrompts prompts;
        TForm1 form({}, &prompts);
        form.show();
        QPointer<TProgressForm> progress;
        bool closed = false;
        // Closed from the event loop just after the first row, not from inside the
        // worker's call.
        onFirstRow(form, [&] {
            progress = form.progress();
            QTimer::singleShot(0, &form, [&] { closed = form.close(); });
        });
        search(form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(closed, kSearchTimeoutMs);
        QVERIFY(!form.worker());
        QVERIFY(!form.progress());
        QVERIFY(progress.isNull());
        QVERIFY(!form.isVisible());
        QVERIFY2(rows(form) >= 1 && rows(form) < kManyBooks, qPrintable(QString::number(rows(form))));
        QCOMPARE(home_->storedLang(), QStringLiteral("1"));
    }

    // The worker may be waiting for this thread to carry out one of its calls while
    // the window is destroyed: the window must keep serving it until it has ended.
    void destroyingTheWindowDuringASearch() {
        QVERIFY(writeManyBooks(root_, kManyBooks, QStringLiteral("total")));
        FakePrompts prompts;
        auto* form = new TForm1({}, &prompts);
        bool destroyed = false;
        onFirstRow(*form, [&] {
            QTimer::singleShot(0, qApp, [&] {
                delete form;
                destroyed = true;
            });
        });
        search(*form, root_, QStringLiteral("total"));
        QTRY_VERIFY_WITH_TIMEOUT(destroyed, kSearchTimeoutMs);
    }
};

VESKARO_QTEST_MAIN(SearchTest)
#include "search_test.moc"
